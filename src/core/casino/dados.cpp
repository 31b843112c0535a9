/*
 * Rolls two dice per seat and lets the seats bid in turn on how many of all the dice show a face,
 * each bid higher than the last, until one seat doubts. The doubt counts the dice and ends the
 * game with one loser. The turn kept in the state is an index into the seats, not a seat number.
 */
#include "core/casino/dados.h"

#include <fmt/printf.h>

namespace vesko {

std::vector<Json> Dados::_setup() {
    Json dice = Json::object();
    for (int s : seats()) {
        const int64_t a = rng().range(1, 6);
        const int64_t b = rng().range(1, 6);
        dice[std::to_string(s)] = {a, b};
    }
    _state["dice"] = std::move(dice);
    _state["bid"] = nullptr;
    _state["turn"] = 0;
    return {};
}

int Dados::waiting_for() const {
    // Before start there are no seats, and the remainder below would divide by zero.
    if (!_running()) return -1;
    return seats()[_state["turn"].get<std::size_t>() % seats().size()];
}

std::vector<Action> Dados::legal_actions() const {
    if (!_running()) return {};
    std::vector<Action> out;
    const Json& bid = _state["bid"];
    int q0 = 0, f0 = 0;
    if (!bid.is_null()) {
        out.push_back(_choose("dudo"));
        q0 = bid["q"].get<int>();
        f0 = bid["face"].get<int>();
    }
    const int max_q = 2 * int(seats().size());
    // A bid must raise the count, or keep it and raise the face. With two seats and a standing bid
    // of 2 dice of face 5, that leaves 2 of 6, six faces each for 3 and 4, and the doubt: 14
    // actions.
    for (int q = 1; q <= max_q; ++q)
        for (int f = 1; f <= 6; ++f)
            if (q > q0 || (q == q0 && f > f0)) out.push_back(_choose(record("bid", q, "face", f)));
    return out;
}

std::vector<Json> Dados::_apply(const Action& action) {
    const Json& v = *action.value;
    if (v == "dudo") return _doubt();
    const int seat = waiting_for();
    const int q = v["bid"].get<int>(), f = v["face"].get<int>();
    _state["bid"] = record("q", q, "face", f, "seat", seat);
    _state["turn"] = int((_state["turn"].get<std::size_t>() + 1) % seats().size());
    return {_step(record("seat", seat, "bid", q, "face", f))};
}

std::vector<Json> Dados::_doubt() {
    // Read before _finish, after which waiting_for gives -1.
    const int doubter = waiting_for();
    const Json bid = _state["bid"];
    const int q = bid["q"].get<int>(), face = bid["face"].get<int>(), bidder = bid["seat"].get<int>();
    int count = 0;
    for (const Json& pair : _state["dice"])
        for (const Json& die : pair) count += die.get<int>() == face;
    // The penalty may flip the outcome, but the steps show the real count.
    bool bidder_right = count >= q;
    // Only the side that would win is tested, so at most one random number is drawn.
    if (bidder_right) {
        if (_luck_hit(bidder)) bidder_right = false;
    } else if (_luck_hit(doubter)) {
        bidder_right = true;
    }
    const int loser = bidder_right ? doubter : bidder;
    std::vector<int> winners;
    for (int s : seats())
        if (s != loser) winners.push_back(s);
    std::vector<Json> events;
    events.push_back(_step(record("seat", doubter, "doubt", true, "count", count, "dice", _state["dice"])));
    events.push_back(_finish(std::move(winners), {loser},
                             fmt::sprintf("Había %d de %d. %s pierde la apuesta.", count, face,
                                          fmt::sprintf("El asiento %d", loser))));
    return events;
}

}  // namespace vesko
