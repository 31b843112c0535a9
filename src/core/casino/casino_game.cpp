/*
 * Runs the life cycle around the rules each game supplies: start resets the state and calls
 * _setup, apply lets only a listed action reach _apply, and _finish fixes the result and closes
 * the game. The list of legal actions is cached, so start, apply and set_value each drop it.
 */
#include "core/casino/casino_game.h"

#include <algorithm>
#include <cstdio>

namespace vesko {

std::vector<Json> CasinoGame::start(Rng& rng, std::vector<int> seats, Stake stake) {
    _rng = &rng;
    _seats = std::move(seats);
    _stake = std::move(stake);
    _state = Json::object();
    _result = CasinoResult{};
    _done = false;
    auto events = _setup();
    _legal.reset();
    return events;
}

const std::vector<Action>& CasinoGame::legal() const {
    if (!_legal) _legal = legal_actions();
    return *_legal;
}

std::vector<Json> CasinoGame::apply(const Action& action) {
    const auto& open = legal();
    if (!_running() || std::find(open.begin(), open.end(), action) == open.end()) {
        std::fprintf(stderr, "Acción de casino ilegal: %s\n", dump(action.to_json()).c_str());
        return {};
    }
    auto events = _apply(action);
    // Dropped after _apply rather than before, because the action passed in may be a reference
    // into this very list.
    _legal.reset();
    return events;
}

Json CasinoGame::peek(std::string_view key, const Json& def) const {
    const auto it = _state.find(key);
    return it == _state.end() ? def : *it;
}

void CasinoGame::set_value(std::string_view key, Json value) {
    _state[std::string(key)] = std::move(value);
    _legal.reset();
}

Json CasinoGame::_step(Json record) const {
    record["t"] = "casino_step";
    record["kind"] = _kind;
    return record;
}

bool CasinoGame::_luck_hit(int seat) {
    // Both tests come before the draw, so a seat without the penalty leaves the generator's
    // sequence untouched.
    if (!(_stake.luck_penalty > 0.0) || _stake.luck_seat != seat) return false;
    return _rng->real() < _stake.luck_penalty;
}

Json CasinoGame::_finish(std::vector<int> winners, std::vector<int> losers, std::string text, int win_cards,
                         int lose_souls) {
    _result.payout.clear();
    for (int w : winners) _result.payout[w] = {0, win_cards};
    // Written after the winners, so a seat in both lists would keep only the loss.
    for (int l : losers) _result.payout[l] = {-lose_souls, 0};
    _result.winners = std::move(winners);
    _result.losers = std::move(losers);
    _result.text = std::move(text);
    _done = true;
    return record("t", "casino_step", "kind", _kind, "final", true, "msg", _result.text, "winners",
                  _result.winners, "losers", _result.losers);
}

}  // namespace vesko
