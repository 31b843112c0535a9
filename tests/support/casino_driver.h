// Test helpers for the casino games: a record of the draws a game took from the
// generator, a plain casino context, and the generic random-legal driver that
// plays one game and checks the invariants every casino game keeps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/casino/casino.h"
#include "core/casino/casino_context.h"
#include "core/casino/casino_game.h"
#include "core/rng.h"

namespace vesko::testing {

// The raw numbers a generator gave between two of its states. Every draw
// (raw, range, real, index) takes exactly one raw number, so the list tells how
// many draws were made; at(k) is the generator as it stood before draw k, so a
// test reads draw k as whatever kind the rules say it is.
class DrawLog {
  public:
    // Replays `before` until it equals `after`; fails the test past `max` draws.
    DrawLog(const Rng& before, const Rng& after, std::size_t max = 10000) : _start(before) {
        Rng r = before;
        while (!(r == after)) {
            if (_raw.size() >= max) {
                ADD_FAILURE() << "the generator moved by more than " << max << " draws, or not forward";
                return;
            }
            _raw.push_back(r.raw());
        }
    }
    std::size_t count() const { return _raw.size(); }
    const std::vector<uint32_t>& raw() const { return _raw; }
    Rng at(std::size_t k) const {
        Rng r = _start;
        for (std::size_t i = 0; i < k; ++i) r.raw();
        return r;
    }
    double real(std::size_t k) const { return at(k).real(); }
    int64_t range(std::size_t k, int64_t a, int64_t b) const { return at(k).range(a, b); }

  private:
    Rng _start;
    std::vector<uint32_t> _raw;
};

// A casino context held in plain fields.
class TableContext : public CasinoContext {
  public:
    int mult() const override { return _mult; }
    void scale_mult(int factor) override { _mult *= factor; }
    bool fantasma(int seat) const override { return _fantasma.count(seat) > 0; }
    void add_fantasma(int seat) override { _fantasma.insert(seat); }

  private:
    int _mult = 1;
    std::set<int> _fantasma;
};

// A stake with the luck penalty of mala_racha against `leader`.
inline Stake unlucky(int leader, std::string kind = "parte") {
    return Stake{std::move(kind), 0.1, leader};
}

// A game of `id` started on `rng` (the factory must know the id).
inline std::unique_ptr<CasinoGame> started(std::string_view id, Rng& rng, std::vector<int> seats,
                                           Stake stake = {}) {
    auto g = Casino::create(id);
    if (g) g->start(rng, std::move(seats), std::move(stake));
    return g;
}

// The first seed from `from` on whose generator `ok` holds (the predicate gets a copy to draw from).
template <class Pred>
int64_t seed_where(Pred ok, int64_t from = 1) {
    for (int64_t seed = from;; ++seed) {
        Rng r(seed);
        if (ok(r)) return seed;
    }
}

struct CasinoRun {
    std::vector<Action> actions;
    std::vector<Json> events;  // set-up events first
    int illegal_probes = 0;
};

// Everything a game can observe from outside, to show that a refused action changed nothing.
struct CasinoSnapshot {
    Json state;
    bool done;
    int waiting;
    Rng rng;
    bool operator==(const CasinoSnapshot&) const = default;
};

inline CasinoSnapshot snapshot(const CasinoGame& g) {
    return {g.state(), g.is_done(), g.waiting_for(), g.rng()};
}

// The payout and lists of a finished game agree with each other and with its final step.
inline void check_result(const CasinoGame& g, const Json& final_step) {
    const CasinoResult& r = g.result();
    ASSERT_EQ(final_step["winners"], Json(r.winners));
    ASSERT_EQ(final_step["losers"], Json(r.losers));
    ASSERT_EQ(final_step["msg"], r.text);
    ASSERT_FALSE(r.text.empty());
    std::set<int> seen;
    for (int s : r.winners) {
        ASSERT_TRUE(std::count(g.seats().begin(), g.seats().end(), s)) << "winner outside the game";
        ASSERT_TRUE(seen.insert(s).second) << "seat listed twice";
        ASSERT_TRUE(r.payout.count(s));
        ASSERT_EQ(r.payout.at(s).souls, 0);
        ASSERT_GE(r.payout.at(s).cards, 0);
        ASSERT_LE(r.payout.at(s).cards, 3);
    }
    for (int s : r.losers) {
        ASSERT_TRUE(std::count(g.seats().begin(), g.seats().end(), s)) << "loser outside the game";
        ASSERT_TRUE(seen.insert(s).second) << "seat listed twice";
        ASSERT_TRUE(r.payout.count(s));
        ASSERT_EQ(r.payout.at(s), (Payout{-1, 0}));
    }
    ASSERT_EQ(r.payout.size(), seen.size()) << "a payout for a seat in neither list";
    ASSERT_EQ(r.mult.has_value(), g.kind() == "ruleta" && !r.winners.empty());
}

// Checks the steps of one call: casino steps of this game, and only a final step,
// the last of the game, carrying msg.
inline void check_steps(const CasinoGame& g, const std::vector<Json>& events) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Json& e = events[i];
        ASSERT_EQ(e["t"], "casino_step");
        ASSERT_EQ(e["kind"], g.kind());
        const bool last = i + 1 == events.size();
        const bool final_step = e.value("final", false);
        ASSERT_EQ(e.contains("msg"), final_step) << dump(e);
        if (final_step) {
            ASSERT_TRUE(last && g.is_done()) << "a final step before the end";
            check_result(g, e);
        }
    }
    if (g.is_done()) {
        ASSERT_FALSE(events.empty());
        ASSERT_TRUE(events.back().value("final", false)) << "the game ended without its final step";
    }
}

// Starts the game and plays random legal actions drawn from `pick` until it is
// done, at most `max_steps` of them, checking the invariants after each one and
// probing each decision with two illegal actions that must change nothing.
// Fills `run` as it goes (gtest's fatal checks need a function returning void).
inline void drive_casino(CasinoGame& g, Rng& match_rng, std::vector<int> seats, Stake stake, Rng& pick,
                         CasinoRun& run, int max_steps = 200) {
    run.events = g.start(match_rng, seats, stake);
    check_steps(g, run.events);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(g.seats(), seats);
    while (!g.is_done() && int(run.actions.size()) < max_steps) {
        const auto legal = g.legal_actions();
        ASSERT_FALSE(legal.empty()) << "a running game offers nothing";
        ASSERT_TRUE(std::count(seats.begin(), seats.end(), g.waiting_for())) << "waits for a seat outside";
        for (std::size_t i = 0; i < legal.size(); ++i) {
            ASSERT_EQ(legal[i].type, "choose");
            ASSERT_TRUE(legal[i].value.has_value());
            for (std::size_t j = i + 1; j < legal.size(); ++j)
                ASSERT_FALSE(legal[i] == legal[j]) << "duplicate";
        }
        ASSERT_TRUE(g.result().winners.empty() && g.result().losers.empty() && g.result().payout.empty() &&
                    g.result().text.empty())
            << "a result before the end";
        const CasinoSnapshot before = snapshot(g);
        Action with_extra = legal[pick.index(legal.size())];
        with_extra.card = "dobleonada";
        for (const Action& bad : {Action::choose("nada"), with_extra}) {
            EXPECT_TRUE(g.apply(bad).empty());
            ++run.illegal_probes;
            ASSERT_TRUE(snapshot(g) == before) << "a refused action changed the game";
        }
        const Action a = legal[pick.index(legal.size())];
        const auto events = g.apply(a);
        ASSERT_FALSE(events.empty()) << "a legal action gave no step";
        check_steps(g, events);
        if (::testing::Test::HasFatalFailure()) return;
        run.actions.push_back(a);
        run.events.insert(run.events.end(), events.begin(), events.end());
    }
    ASSERT_TRUE(g.is_done()) << g.kind() << " did not end in " << max_steps << " decisions";
    EXPECT_EQ(g.waiting_for(), -1);
    EXPECT_TRUE(g.legal_actions().empty());
    if (!run.actions.empty()) {
        const CasinoSnapshot end = snapshot(g);
        const std::string text = g.result().text;
        EXPECT_TRUE(g.apply(run.actions.back()).empty()) << "an action after the end";
        ++run.illegal_probes;
        EXPECT_TRUE(snapshot(g) == end);
        EXPECT_EQ(g.result().text, text);
    }
}

}  // namespace vesko::testing
