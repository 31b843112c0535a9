// What the two halves of the bot share: the decision at hand and the small
// readers of the view both need. Private to src/ai/.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/bot.h"

namespace vesko::bot {

// One decision: the seat's view and actions, the style without its suffix.
struct Decision {
    const View& view;
    const std::vector<Action>& actions;
    std::string_view style;
    bool no_pacts = false;
    BotDraws& draws;

    bool aggressive() const { return style == "agresivo"; }
    bool prudent() const { return style == "prudente"; }
    // The bot's own entry of the view, or nullptr outside the players.
    const ViewPlayer* me() const;
    int souls() const;
    const Json& pending() const { return view.pending; }
};

// The texts of a list, skipping anything else; [] for a non-list.
std::vector<std::string> texts(const Json& list);
// The whole numbers of a list, skipping anything else; [] for a non-list.
std::vector<int> ints(const Json& list);

// The first action of a type, optionally also with this card.
std::optional<Action> first_of(const std::vector<Action>& actions, std::string_view type,
                               std::optional<std::string_view> card = std::nullopt);
// The "choose" action of a text option.
inline Action choice(std::string_view v) {
    return Action::choose(Json(std::string(v)));
}
// The "choose" action with this value, when it is offered.
std::optional<Action> offered(const std::vector<Action>& actions, const Json& value);

// The casino half: phase "decide", "skill" and "sabotage".
std::optional<Action> casino_decide(const Decision& d);
std::optional<Action> casino_skill(const Decision& d);
std::optional<Action> casino_sabotage(const Decision& d);

}  // namespace vesko::bot
