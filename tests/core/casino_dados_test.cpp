// Liar's dice: bids, the doubt and the luck penalty at the doubt.
#include <gtest/gtest.h>

#include "core/casino/dados.h"
#include "support/casino_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

// The same shape serves as the move to apply and as the expected entry in the legal list.
Json bid(int q, int face) {
    return record("bid", q, "face", face);
}

std::vector<Json> values(const CasinoGame& g) {
    std::vector<Json> out;
    for (const Action& a : g.legal_actions()) out.push_back(*a.value);
    return out;
}

// The seats are given out of numeric order on purpose: draws 0 and 1 belong to seat 4, the first
// in the list, and not to seat 1.
TEST(Dados, SetUpRollsTwoDicePerSeatInSeatOrder) {
    Rng rng(11);
    // DrawLog works out the draws made between two states of the generator, so the copy has to be
    // taken before the game starts.
    const Rng before = rng;
    auto g = started("dados", rng, {4, 1, 2});
    const DrawLog draws(before, rng);
    ASSERT_EQ(draws.count(), 6u);
    const Json& dice = g->state()["dice"];
    EXPECT_EQ(dice["4"], Json({draws.range(0, 1, 6), draws.range(1, 1, 6)}));
    EXPECT_EQ(dice["1"], Json({draws.range(2, 1, 6), draws.range(3, 1, 6)}));
    EXPECT_EQ(dice["2"], Json({draws.range(4, 1, 6), draws.range(5, 1, 6)}));
    EXPECT_TRUE(g->peek("bid").is_null());
    // The turn is a position in the seat list, not a seat number: it is 0 here although no seat 0
    // plays.
    EXPECT_EQ(g->peek("turn"), 0);
}

TEST(Dados, TwoSeatsOpenWithTwentyFourBidsAndTheTopBidLeavesOnlyTheDoubt) {
    Rng rng(2);
    auto g = started("dados", rng, {0, 1});
    auto legal = values(*g);
    // Two seats hold 4 dice, so quantities 1 to 4 times 6 faces make 24 bids.
    ASSERT_EQ(legal.size(), 24u);
    EXPECT_EQ(legal.front(), bid(1, 1));
    EXPECT_EQ(legal[1], bid(1, 2)) << "faces are the inner loop";
    EXPECT_EQ(legal.back(), bid(4, 6));
    // There is no bid to doubt yet, so the doubt is not on offer.
    EXPECT_EQ(std::count(legal.begin(), legal.end(), Json("dudo")), 0);

    const auto steps = g->apply(Action::choose(bid(2, 3)));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "dados", "seat", 0, "bid", 2, "face", 3));
    EXPECT_EQ(g->peek("bid"), record("q", 2, "face", 3, "seat", 0));
    EXPECT_EQ(g->waiting_for(), 1);
    legal = values(*g);
    ASSERT_EQ(legal.size(), 1u + 3u + 12u) << "dudo, faces 4-6 of two, all of three and four";
    EXPECT_EQ(legal[0], "dudo");
    EXPECT_EQ(legal[1], bid(2, 4));

    g->apply(Action::choose(bid(4, 6)));
    EXPECT_EQ(values(*g), std::vector<Json>{"dudo"});
    EXPECT_EQ(g->waiting_for(), 0) << "the turn wraps to the first seat";
}

TEST(Dados, TheBidRangeGrowsWithTheSeats) {
    Rng rng(2);
    auto g = started("dados", rng, {0, 1, 2, 3, 4, 5});
    // Six seats hold 12 dice, and 12 quantities times 6 faces make 72.
    EXPECT_EQ(values(*g).size(), 72u);
    EXPECT_EQ(values(*g).back(), bid(12, 6));
}

struct DoubtCase {
    int q, face;
    const char* text;
    int loser;  // 0: the bidder (seat 7), 1: the doubter (seat 8)
    int count;
};

TEST(Dados, TheDoubtCountsTheBidFaceAndTheWrongSideLoses) {
    // Seats 7 (bids), 8 (doubts) and 9 (wins either way). Dice: three fives, two ones, no wild face.
    const Json dice = {{"7", {5, 1}}, {"8", {5, 5}}, {"9", {1, 2}}};
    // A bid stands when the count reaches it: 3 fives against a count of 3 beats the doubter, 4
    // fives loses. If ones were wild, the fives would count 5 and the second row would turn round.
    const DoubtCase cases[] = {
        {3, 5, "Había 3 de 5. El asiento 8 pierde la apuesta.", 1, 3},
        {4, 5, "Había 3 de 5. El asiento 7 pierde la apuesta.", 0, 3},
        {1, 2, "Había 1 de 2. El asiento 8 pierde la apuesta.", 1, 1},
        {3, 1, "Había 2 de 1. El asiento 7 pierde la apuesta.", 0, 2},
        {1, 6, "Había 0 de 6. El asiento 7 pierde la apuesta.", 0, 0},
    };
    for (const DoubtCase& c : cases) {
        Rng rng(4);
        auto g = started("dados", rng, {7, 8, 9});
        // Replaces the dice that were rolled at the start, so the seed has no influence on the
        // outcome.
        g->set_value("dice", dice);
        g->apply(Action::choose(bid(c.q, c.face)));
        // Taken after the bid, so only draws made by the doubt itself are counted.
        const Rng before = rng;
        const auto steps = g->apply(Action::choose("dudo"));
        EXPECT_EQ(DrawLog(before, rng).count(), 0u) << "no law, no draw";
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "dados", "seat", 8, "doubt", true, "count",
                                   c.count, "dice", dice));
        EXPECT_EQ(steps[1]["msg"], c.text);
        const int loser = c.loser == 0 ? 7 : 8;
        EXPECT_EQ(g->result().losers, std::vector<int>{loser});
        EXPECT_EQ(g->result().winners, (loser == 7 ? std::vector<int>{8, 9} : std::vector<int>{7, 9}));
        EXPECT_EQ(g->result().payout.at(9), (Payout{0, 1}));
        EXPECT_EQ(g->result().payout.at(loser), (Payout{-1, 0}));
    }
}

// Plays seats 0 and 1 to a doubt of "3 fives" by seat 1 against seat 0 with the dice given.
struct Doubt {
    std::vector<Json> steps;
    std::size_t draws;
    int loser;
};

Doubt doubt_with(int64_t seed, const Stake& stake, int fives) {
    Rng rng(seed);
    auto g = started("dados", rng, {0, 1}, stake);
    // The dice hold exactly the number of fives asked for, from 1 to 3: 3 gives 5,5 and 5,4; 2
    // gives 5,2 and 5,4; 1 gives 5,2 and 3,4. Against the fixed bid of 3, only the first makes the
    // bidder right.
    g->set_value("dice", {{"0", {5, fives > 2 ? 5 : 2}}, {"1", {fives > 1 ? 5 : 3, 4}}});
    g->apply(Action::choose(bid(3, 5)));
    const Rng before = rng;
    Doubt d;
    d.steps = g->apply(Action::choose("dudo"));
    d.draws = DrawLog(before, rng).count();
    d.loser = g->result().losers.at(0);
    return d;
}

TEST(Dados, TheLuckPenaltyTurnsTheLeadersRightBidIntoALossButShowsTheRealCount) {
    // The lambdas take the generator by value, run the setup on that copy and then look at the
    // next real, which is the one the doubt will draw. This holds only while the setup takes the
    // same draws with and without a stake.
    const int64_t low = seed_where([](Rng r) {
        started("dados", r, {0, 1});
        return r.real() < 0.1;
    });
    const int64_t high = seed_where([](Rng r) {
        started("dados", r, {0, 1});
        return r.real() >= 0.1;
    });
    // The bidder (seat 0) leads and is right: a low real makes it lose.
    Doubt d = doubt_with(low, unlucky(0), 3);
    EXPECT_EQ(d.draws, 1u);
    EXPECT_EQ(d.loser, 0);
    EXPECT_EQ(d.steps[0]["count"], 3);
    EXPECT_EQ(d.steps[1]["msg"], "Había 3 de 5. El asiento 0 pierde la apuesta.");
    d = doubt_with(high, unlucky(0), 3);
    EXPECT_EQ(d.draws, 1u);
    EXPECT_EQ(d.loser, 1);

    // The doubter (seat 1) leads and is right: a low real makes the bidder right.
    d = doubt_with(low, unlucky(1), 2);
    EXPECT_EQ(d.draws, 1u);
    EXPECT_EQ(d.loser, 1);
    EXPECT_EQ(d.steps[0]["count"], 2);

    // The side the count goes against is never asked: nothing is drawn.
    EXPECT_EQ(doubt_with(low, unlucky(1), 3).draws, 0u);
    EXPECT_EQ(doubt_with(low, unlucky(0), 2).draws, 0u);
    EXPECT_EQ(doubt_with(low, unlucky(-1), 2).draws, 0u);
}

}  // namespace
