// The words of the match screen's decision dialogs, apart from any screen:
// the questions asked for each differing action field, the button texts and
// tooltips built from legal actions and pending decisions, the titles and
// explanations of pending decisions and the text of the pact confirmation.
// Seat names come from the caller, so these functions know no screen.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/action.h"
#include "core/card_text.h"
#include "core/json.h"

namespace vesko {

// The name a text shows for a seat.
using SeatName = std::function<QString(int)>;

// One button of a decision dialog: its text, the value it answers and its tooltip.
struct DialogOption {
    QString text;
    Json value;
    QString tip;
    bool operator==(const DialogOption&) const = default;
};

class MatchLabels {
  public:
    // The order in which differing action fields are asked.
    static constexpr std::array<std::string_view, 11> FIELDS = {"target", "foe", "part", "new", "game", "die",
                                                                "value",  "dir", "with", "as",  "meta"};
    static const TextTable<std::string_view, 11> FIELD_TITLE;
    static const TextTable<std::string_view, 9> CHOICES;
    static const TextTable<std::string_view, 9> CHOICE_TIP;

    // A field of an action: the action's own, else its `extra` record's; nothing when neither has it.
    static std::optional<Json> field(const Action& a, std::string_view name);
    // `type`, `card` and `value` as texts (empty when absent) joined with colons.
    static std::string group_key(const Action& a);
    // The button text and tooltip of a group, from its first action and the pending decision ({} for none).
    static QString group_label(const Action& a, const Json& pending);
    static QString group_tip(const Action& a, const Json& pending);
    // The button text of one value of a field (nothing = absent). `card` is the
    // card of the first remaining action; `dice` the viewer's two dice, null when unknown.
    static QString value_label(std::string_view field, const std::optional<Json>& v, const std::string& card,
                               const SeatName& seat_name, const Json& dice = Json());
    // The tooltip of one value of a field: the card for `with`, the game's rule for `game`.
    static QString value_tip(std::string_view field, const std::optional<Json>& v);
    // The title of a pending decision; `name` gives display names.
    static QString pending_title(const Json& pending, const SeatName& name);
    // What a pending decision means, shown under its title; empty for kinds without one.
    static QString pending_explanation(const Json& pending);
    // The explanation of the confirmation of pact `card` played as `a`.
    static QString pact_text(const std::string& card, const Action& a, const SeatName& name);

    // Display texts of the vocabulary, with the id itself when it has none.
    static QString card_name(std::string_view id);
    static QString card_tip(std::string_view id);  // "%s: %s" with name and rules text
    static QString sense_name(std::string_view id);
    static QString game_name(std::string_view id);
    static QString game_rule(std::string_view id);
    // A value as text: a text as it stands, anything else as compact JSON.
    static QString text_form(const Json& v);
};

}  // namespace vesko
