// An action: one legal move, compared by value. Its JSON form carries only the
// keys that are set, so an extra or a missing key makes another action.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"

namespace vesko {

struct Action {
    Action() = default;
    explicit Action(std::string t) : type(std::move(t)) {}

    std::string type;  // pass, play, casino, ability, react, decline, choose, side
    std::optional<std::string> card;
    std::optional<int> target;
    std::optional<std::string> part;
    std::optional<std::string> with;
    std::optional<std::string> meta;
    std::optional<Json> extra;  // record
    std::optional<Json> value;  // text, number or record
    std::optional<std::string> game;
    std::optional<Json> bet;  // roulette bet record

    static Action pass() { return Action("pass"); }
    static Action decline() { return Action("decline"); }
    static Action choose(Json v) {
        Action a("choose");
        a.value = std::move(v);
        return a;
    }

    bool operator==(const Action&) const = default;

    Json to_json() const;
    // Nothing for a non-record, a missing or non-text `type`, a key outside the
    // action's keys, or a key of the wrong type. Whole reals become integers.
    static std::optional<Action> from_json(const Json& j);
};

inline void to_json(Json& j, const Action& a) {
    j = a.to_json();
}

}  // namespace vesko
