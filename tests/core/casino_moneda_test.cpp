// Coin call: the toss, the call and the luck real that every call of a leader draws.
#include <gtest/gtest.h>

#include "support/casino_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

TEST(Moneda, OneRawDrawTossesTheCoinEvenIsCara) {
    // Twenty seeds are tried so that the parity rule is checked on many different raw draws rather
    // than on one lucky match.
    for (int64_t seed = 1; seed <= 20; ++seed) {
        Rng rng(seed);
        const Rng before = rng;
        auto g = started("moneda", rng, {3, 5});
        const DrawLog draws(before, rng);
        ASSERT_EQ(draws.count(), 1u);
        EXPECT_EQ(g->peek("coin"), draws.raw()[0] % 2 == 0 ? "cara" : "cruz");
        EXPECT_EQ(g->waiting_for(), 3);
    }
}

// The rows cover both coins with both calls. Seat 3 comes first and is the caller, so it wins
// exactly when call and coin agree.
TEST(Moneda, TheCallerWinsOnTheRightCallAndTheOtherSeatOtherwise) {
    const struct {
        const char* coin;
        const char* call;
        int winner;
        const char* text;
    } cases[] = {
        {"cara", "cara", 3, "La moneda cae en cara. El Diablo sonríe: el asiento 3 se lleva el botín."},
        {"cara", "cruz", 5, "La moneda cae en cara. El Diablo sonríe: el asiento 5 se lleva el botín."},
        {"cruz", "cruz", 3, "La moneda cae en cruz. El Diablo sonríe: el asiento 3 se lleva el botín."},
        {"cruz", "cara", 5, "La moneda cae en cruz. El Diablo sonríe: el asiento 5 se lleva el botín."},
    };
    for (const auto& c : cases) {
        Rng rng(1);
        auto g = started("moneda", rng, {3, 5});
        // Overwrites the tossed coin after the start, so the seed plays no part.
        g->set_value("coin", c.coin);
        const auto steps = g->apply(Action::choose(c.call));
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "moneda", "call", c.call, "coin", c.coin));
        EXPECT_EQ(steps[1]["msg"], c.text);
        EXPECT_EQ(g->result().winners, std::vector<int>{c.winner});
        EXPECT_EQ(g->result().losers, std::vector<int>{c.winner == 3 ? 5 : 3});
    }
}

// Calls "cara" on a coin showing `coin`; returns the draws the call took and the winner.
std::pair<std::size_t, int> call_cara(int64_t seed, const char* coin, const Stake& stake) {
    Rng rng(seed);
    auto g = started("moneda", rng, {3, 5}, stake);
    g->set_value("coin", coin);
    // Copied after the toss, so the toss is not among the draws returned.
    const Rng before = rng;
    const auto steps = g->apply(Action::choose("cara"));
    EXPECT_EQ(steps.at(0)["coin"], coin) << "the real coin is shown";
    return {DrawLog(before, rng).count(), g->result().winners.at(0)};
}

TEST(Moneda, ALeadingCallerDrawsTheLuckRealOnEveryCall) {
    // The setup on the copied generator uses up the toss, and the next real is the one the call
    // will draw. Below 0.1 the penalty strikes, from 0.1 on it does not.
    const int64_t low = seed_where([](Rng r) {
        started("moneda", r, {3, 5});
        return r.real() < 0.1;
    });
    const int64_t high = seed_where([](Rng r) {
        started("moneda", r, {3, 5});
        return r.real() >= 0.1;
    });
    EXPECT_EQ(call_cara(low, "cara", unlucky(3)), std::make_pair(std::size_t(1), 5)) << "a hit turns the win";
    EXPECT_EQ(call_cara(high, "cara", unlucky(3)), std::make_pair(std::size_t(1), 3));
    // The call is already lost, so the low real changes nothing for the winner, but it is still
    // drawn. The dice game differs here: it draws nothing for a side that is losing anyway.
    // Skipping this draw would shift every later draw of the match.
    EXPECT_EQ(call_cara(low, "cruz", unlucky(3)), std::make_pair(std::size_t(1), 5))
        << "a wrong call draws too";
    EXPECT_EQ(call_cara(low, "cara", unlucky(5)), std::make_pair(std::size_t(0), 3)) << "only for the caller";
    // Seat 3 is the marked seat and calls, but the amount is 0.0, so no real is drawn and the
    // right call wins.
    EXPECT_EQ(call_cara(low, "cara", Stake{"parte", 0.0, 3}), std::make_pair(std::size_t(0), 3));
}

}  // namespace
