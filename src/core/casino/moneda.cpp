/*
 * Plays a single coin call between two seats. The coin is drawn at set-up, before the call, so
 * _apply only compares the two, asks for the luck penalty and finishes. One action ends the game
 * and yields a step event followed by the final one.
 */
#include "core/casino/moneda.h"

#include <fmt/printf.h>

namespace vesko {

std::vector<Json> Moneda::_setup() {
    _state["coin"] = rng().raw() % 2 == 0 ? "cara" : "cruz";
    return {};
}

int Moneda::waiting_for() const {
    // -1 means no seat has to decide; legal_actions is empty in the same state.
    return _running() ? seats()[0] : -1;
}

std::vector<Action> Moneda::legal_actions() const {
    if (!_running()) return {};
    return {_choose("cara"), _choose("cruz")};
}

std::vector<Json> Moneda::_apply(const Action& action) {
    const Json call = *action.value;
    const Json coin = _state["coin"];
    bool caller_wins = coin == call;
    // Asked whatever the call, so a wrong call draws the same real as a right one.
    if (_luck_hit(seats()[0])) caller_wins = false;
    const int winner = caller_wins ? seats()[0] : seats()[1];
    const int loser = caller_wins ? seats()[1] : seats()[0];
    std::vector<Json> events;
    events.push_back(_step(record("call", call, "coin", coin)));
    events.push_back(
        _finish({winner}, {loser},
                fmt::sprintf("La moneda cae en %s. El Diablo sonríe: el asiento %d se lleva el botín.",
                             coin.get<std::string>(), winner)));
    return events;
}

}  // namespace vesko
