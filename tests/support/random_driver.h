// The generic random-legal driver every rules test suite calls: it plays a match
// with random legal actions (from a generator of its own) and checks the
// invariants of the rules engine after every step.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/avatar.h"
#include "core/card.h"
#include "core/game.h"
#include "core/senses.h"
#include "support/view_check.h"

namespace vesko {
// gtest prints a card by its id.
inline void PrintTo(Card c, std::ostream* os) {
    *os << c.id();
}
}  // namespace vesko

namespace vesko::testing {

// Cards from their ids (an unknown id fails the test that builds it).
inline std::vector<Card> cards(std::initializer_list<std::string_view> list) {
    std::vector<Card> out;
    for (auto id : list) {
        auto c = Card::of(id);
        EXPECT_TRUE(c) << "no card " << id;
        if (c) out.push_back(*c);
    }
    return out;
}

struct DriveResult {
    std::vector<Action> actions;
    uint64_t signature = 0;  // FNV-1a of every event's JSON, in order
    int steps = 0;
    std::set<std::string> offered;  // the types of every action offered on the way
};

inline uint64_t fnv1a(uint64_t h, std::string_view s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

inline uint64_t log_signature(const Game& g) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const Event& e : g.log) h = fnv1a(h, dump(*e));
    return h;
}

// Cards in piles and hands, and those a pending Bola de Cristal is looking at.
inline std::size_t cards_in_play(const Game& g) {
    std::size_t k = g.deck.size() + g.discard.size();
    for (const Player& p : g.players) k += p.hand.size();
    if (g.pending.value("kind", "") == "bola") k += g.pending["cards"].size();
    return k;
}

// Invariants that hold whenever the match waits for a decision.
inline void check_invariants(const Game& g, std::size_t deck_size) {
    expect_view_secrecy(g);
    ASSERT_EQ(cards_in_play(g), deck_size) << "cards appeared or vanished";
    for (int s = 0; s < g.n; ++s) {
        const Player& p = g.players[s];
        ASSERT_GE(p.souls, 0);
        ASSERT_LE(p.souls, p.max_souls);
        if (p.gulag_wait) {
            ASSERT_EQ(p.souls, 0) << "a seat at the gulag holds no souls until it bets";
        }
        if (!p.alive) {
            ASSERT_TRUE(p.hand.empty());
        }
    }
    const auto legal = g.legal_actions();
    if (g.is_over()) {
        ASSERT_EQ(g.waiting_for, -1);
        ASSERT_TRUE(legal.empty());
        return;
    }
    ASSERT_GE(g.waiting_for, 0);
    ASSERT_LT(g.waiting_for, g.n);
    ASSERT_FALSE(legal.empty()) << "a waiting match offers no action";
    if (g.pending.empty()) {
        ASSERT_EQ(g.waiting_for, g.current);
        ASSERT_EQ(legal[0], Action::pass()) << "a free turn's list begins with pass";
    } else {
        ASSERT_EQ(g.pending.value("player", -1), g.waiting_for) << "the decider is the seat awaited";
    }
    for (std::size_t i = 0; i < legal.size(); ++i)
        for (std::size_t j = i + 1; j < legal.size(); ++j)
            ASSERT_FALSE(legal[i] == legal[j]) << "duplicate action";
    // What each seat sees is checked by expect_view_secrecy above.
}

// Plays up to `max_steps` random legal actions, checking invariants after each.
inline DriveResult drive(Game& g, uint64_t driver_seed, int max_steps = 4000) {
    DriveResult r;
    Rng pick{int64_t(driver_seed)};
    const std::size_t deck_size = cards_in_play(g);
    check_invariants(g, deck_size);
    while (!g.is_over() && r.steps < max_steps) {
        const auto legal = g.legal_actions();
        for (const Action& o : legal) r.offered.insert(o.type);
        const Action a = legal[pick.index(legal.size())];
        const auto res = g.apply(a);
        EXPECT_TRUE(res.accepted);
        r.actions.push_back(a);
        ++r.steps;
        check_invariants(g, deck_size);
        if (::testing::Test::HasFatalFailure()) break;
    }
    r.signature = log_signature(g);
    return r;
}

}  // namespace vesko::testing
