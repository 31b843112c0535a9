// A view: what one seat may know of a match, built fresh by Game::view.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/card.h"
#include "core/json.h"
#include "core/sense_ids.h"

namespace vesko {

// An event of the match log: built once, then shared read-only by the log,
// the views, the screens, the server and the statistics.
using Event = std::shared_ptr<const Json>;

struct ViewPact {
    std::string id;
    std::string part;
    int partner = -1;
    int target = -1;
    bool won = false;
    std::string skill;  // "" none, "?" hidden from a blind viewer
    bool operator==(const ViewPact&) const = default;
};

struct ViewPlayer {
    std::string char_id;  // key "char"
    bool ab_used = false;
    bool mirage = false;
    int uses = 0;
    bool weak = false;
    std::vector<int> leash;
    int souls = 0;  // -1 when hidden from a blind viewer
    int max_souls = 0;
    std::array<PartState, N_PARTS> parts{};
    int hand_count = 0;
    std::vector<Card> hand;  // [] unless the viewer may see it
    bool alive = true;
    int marks = 0;
    bool skip = false;
    std::vector<ViewPact> pacts;
    std::string souls_hint;  // only when souls are hidden; "" otherwise
    bool operator==(const ViewPlayer&) const = default;
};

struct View {
    int me = -1;
    int round = 1;
    int current = 0;
    int waiting_for = 0;
    int pa = 0;
    std::vector<ViewPlayer> players;
    std::vector<Card> hand;
    int marks_sulfur = -1;
    std::string law;     // text of the current law, "" none
    std::string law_id;  // "" none
    std::vector<std::string> secret;
    Json pending = Json::object();
    std::array<bool, N_PARTS> senses{true, true, true, true, true};
    std::vector<Event> log_tail;
    bool over = false;
    int winner = -1;
    int deck_count = 0;
    int discard_count = 0;

    bool operator==(const View& o) const;
};

inline constexpr int LOG_TAIL = 12;

void to_json(Json& j, const ViewPlayer& p);
void to_json(Json& j, const View& v);
// Nothing when the record lacks a key or holds a value of the wrong kind.
std::optional<View> view_from_json(const Json& j);

}  // namespace vesko
