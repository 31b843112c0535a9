// Builders of the actions the rules tests play, in their record form's keys.
#pragma once

#include <string>
#include <string_view>

#include "core/action.h"
#include "core/card.h"
#include "core/json.h"

namespace vesko::testing {

// Pact card `card` played on `target` (-1 none) with `extra` (null none); it names the card's sense.
inline Action pact_play(std::string_view card, int target = -1, Json extra = Json()) {
    Action a("play");
    a.card = std::string(card);
    a.part = std::string(Cards::def(card)->part);
    if (target >= 0) a.target = target;
    if (!extra.is_null()) a.extra = std::move(extra);
    return a;
}

// A casino bet in `game`, against `target` or the house (-1).
inline Action bet(std::string game, int target = -1) {
    Action a("casino");
    a.game = std::move(game);
    if (target >= 0) a.target = target;
    return a;
}

// Answering a decision with `card`, its meta card and `extra` ("" and null: none).
inline Action react(std::string card, std::string meta = "", Json extra = Json()) {
    Action a("react");
    a.card = std::move(card);
    if (!meta.empty()) a.meta = std::move(meta);
    if (!extra.is_null()) a.extra = std::move(extra);
    return a;
}

// A roulette side bet of sense `part` on `bet`.
inline Action side(std::string part, Json bet) {
    Action a("side");
    a.part = std::move(part);
    a.bet = std::move(bet);
    return a;
}

}  // namespace vesko::testing
