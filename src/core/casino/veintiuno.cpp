/*
 * Plays one hand from a deck shuffled once at set-up and kept in the state. Two cards go to each
 * side, and a dealt 21 finishes at once; otherwise the player draws one card per action until
 * standing or reaching 21 or more. _resolve then plays the dealer, compares the totals and builds
 * the final event.
 */
#include "core/casino/veintiuno.h"

#include <fmt/printf.h>

namespace vesko {

int Veintiuno::total(const std::vector<int>& cards) {
    int t = 0, high_aces = 0;
    for (int r : cards) {
        if (r == 1) {
            t += 11;
            ++high_aces;
        } else {
            t += r > 10 ? 10 : r;
        }
    }
    // Aces drop from 11 to 1 one at a time, and only while needed: A, A, 9 starts at 31 and stops
    // at 21 with one ace still high.
    for (; t > 21 && high_aces > 0; --high_aces) t -= 10;
    return t;
}

std::vector<Json> Veintiuno::_setup() {
    std::vector<int> deck;
    deck.reserve(52);
    for (int k = 0; k < 4; ++k)
        for (int r = 1; r <= 13; ++r) deck.push_back(r);
    // Its own shuffle (raw modulo), not Rng::shuffle: replays depend on this exact order of draws.
    for (std::size_t i = deck.size() - 1; i >= 1; --i) std::swap(deck[i], deck[rng().raw() % (i + 1)]);
    _state["deck"] = deck;
    _state["player"] = Json::array();
    _state["dealer"] = Json::array();
    _deal("player");
    _deal("player");
    _deal("dealer");
    _deal("dealer");
    if (_total_of("player") == 21) return {_resolve()};
    return {};
}

int Veintiuno::waiting_for() const {
    return _running() ? seats()[0] : -1;
}

std::vector<Action> Veintiuno::legal_actions() const {
    if (!_running()) return {};
    return {_choose("pedir"), _choose("plantarse")};
}

bool Veintiuno::_deal(const char* hand) {
    Json& deck = _state["deck"];
    if (deck.empty()) return false;
    _state[hand].push_back(deck.back());
    deck.erase(deck.size() - 1);
    return true;
}

int Veintiuno::_total_of(const char* hand) const {
    return total(_state[hand].get<std::vector<int>>());
}

std::vector<Json> Veintiuno::_apply(const Action& action) {
    if (*action.value == "plantarse") return {_resolve()};
    _deal("player");
    const int p = _total_of("player");
    std::vector<Json> events;
    events.push_back(_step(record("drew", _state["player"].back(), "total", p)));
    // Reaching 21 ends the hand just as going over does, without waiting for "plantarse".
    if (p >= 21) events.push_back(_resolve());
    return events;
}

Json Veintiuno::_resolve() {
    const int p = _total_of("player");
    // A player over 21 has already lost, so the dealer draws nothing.
    if (p <= 21) {
        // The condition does the drawing: _deal runs only below 17, and its false on an empty deck
        // ends the loop.
        while (_total_of("dealer") < 17 && _deal("dealer")) {
        }
        // These draws ignore the dealer's total: standing on 18 with extra at 1, a 5 takes him to
        // 23 and he loses.
        const int extra = _state.value("extra", 0);
        for (int i = 0; i < extra && _deal("dealer"); ++i) {
        }
    }
    const int d = _total_of("dealer");
    const std::string info = fmt::sprintf("Tú %d, Tallador %d.", p, d);
    const int seat = seats()[0];
    Json final_step;
    // Tested before the totals are compared, or a 24 against 20 would count as a win.
    if (p > 21) {
        final_step = _finish({}, {seat}, fmt::sprintf("Te pasas con %d. La banca gana.", p));
    } else if (d > 21 || p > d) {
        final_step = _finish({seat}, {}, fmt::sprintf("%s Ganas, mortal.", info));
    } else if (p == d) {
        const char* tie =
            stake().kind == "alma" ? "Empate: nadie cobra." : "Empate: recuperas tu parte, sin premio.";
        final_step = _finish({}, {}, fmt::sprintf("%s %s", info, tie));
    } else {
        final_step = _finish({}, {seat}, fmt::sprintf("%s El Tallador gana.", info));
    }
    final_step["hand"] = _state["player"];
    final_step["dealer_hand"] = _state["dealer"];
    return final_step;
}

}  // namespace vesko
