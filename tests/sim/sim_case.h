// Helpers of the simulator tests: a bare position to set up by hand, and the
// count of generator draws between two states.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "core/rng.h"
#include "sim/sim.h"

namespace vesko {
// Cards print by their id in test messages.
inline void PrintTo(Sim::Card c, std::ostream* os) {
    *os << Sim::id(c);
}
}  // namespace vesko

namespace vesko::sim_case {

using C = Sim::Card;

// A position with empty hands, deck and discard pile, so a test places every card itself.
inline Sim blank(int n, Sim::Options opts = {}, int64_t seed = 1) {
    Sim sim(n, seed, std::move(opts));
    auto& st = sim.edit();
    for (auto& s : st.seats) s.hand.clear();
    st.deck.clear();
    st.discard.clear();
    return sim;
}

// How many draws lead from `from` to `to` (each draw is one raw number), or -1.
inline int draws_between(Rng from, const Rng& to) {
    for (int k = 0; k <= 64; ++k) {
        if (from == to) return k;
        from.raw();
    }
    return -1;
}

inline std::vector<C> full_deck() {
    std::vector<C> cards;
    for (const auto& [card, copies] : Sim::DECK) cards.insert(cards.end(), copies, card);
    return cards;
}

// Every card of the match, wherever it is, sorted.
inline std::vector<C> all_cards(const Sim::State& st) {
    std::vector<C> cards = st.deck;
    cards.insert(cards.end(), st.discard.begin(), st.discard.end());
    for (const auto& s : st.seats) cards.insert(cards.end(), s.hand.begin(), s.hand.end());
    std::sort(cards.begin(), cards.end());
    return cards;
}

}  // namespace vesko::sim_case
