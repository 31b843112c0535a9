// Roulette: the wheel, the 45 bets, what each wins and the luck penalty at set-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/casino/ruleta.h"
#include "support/casino_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

// Sorting a copy and matching each place to its index catches a missing pocket and a repeated one
// alike, since either would shift a value off its index. Zero has its own colour, so the red count
// runs over 1 to 36 only, and 18 reds leave 18 others.
TEST(Ruleta, TheWheelHoldsEveryPocketOnceAndHalfTheNumbersAreRed) {
    std::array<int, 37> sorted = Ruleta::WHEEL;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 37; ++i) EXPECT_EQ(sorted[i], i);
    EXPECT_EQ(Ruleta::color_of(0), "diablo");
    int red = 0;
    for (int p = 1; p <= 36; ++p) red += Ruleta::color_of(p) == "rojo";
    EXPECT_EQ(red, 18);
    EXPECT_EQ(Ruleta::color_of(1), "rojo");
    EXPECT_EQ(Ruleta::color_of(2), "negro");
    EXPECT_EQ(Ruleta::color_of(17), "negro");
}

// The cases pin the order around zero as 3, 26, 0, 32. Whole turns must cancel: 37 steps from 0
// return to 0, and -38 is one full turn back plus one more step, which lands on 26.
TEST(Ruleta, MoveWrapsBothWaysAlongTheWheel) {
    const struct {
        int pocket, steps, to;
    } cases[] = {
        {0, -1, 26}, {26, 1, 0}, {0, 1, 32}, {32, -2, 26}, {0, 37, 0}, {0, -38, 26}, {5, 0, 5}, {3, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ruleta::move(c.pocket, c.steps), c.to) << c.pocket << " " << c.steps;
}

TEST(Ruleta, WinsAndMultipliersOfEachKindOfBet) {
    // Pockets sit on the edges of each range, where an off-by-one would show: 12 and 13 split the
    // first two dozens, 24 and 25 the last two, 18 and 19 the halves.
    const struct {
        Json bet;
        int pocket;
        bool wins;
    } cases[] = {
        {record("num", 17), 17, true},         {record("num", 17), 18, false},
        {record("docena", 3), 25, true},       {record("docena", 3), 36, true},
        {record("docena", 3), 24, false},      {record("docena", 1), 12, true},
        {record("docena", 2), 13, true},       {record("mitad", "falta"), 18, true},
        {record("mitad", "falta"), 19, false}, {record("mitad", "pasa"), 19, true},
        {record("mitad", "pasa"), 1, false},   {record("paridad", "par"), 2, true},
        {record("paridad", "par"), 3, false},  {record("paridad", "impar"), 35, true},
        {record("color", "rojo"), 36, true},   {record("color", "rojo"), 35, false},
        {record("color", "negro"), 35, true},  {record("color", "negro"), 32, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ruleta::wins(c.bet, c.pocket), c.wins) << c.bet << " on " << c.pocket;
    EXPECT_EQ(Ruleta::mult_of(record("num", 5)), Ruleta::MULT_NUM);
    EXPECT_EQ(Ruleta::mult_of(record("docena", 2)), 2);
    EXPECT_EQ(Ruleta::mult_of(record("color", "rojo")), 1);
}

TEST(Ruleta, FortyFiveBetsInBoardOrderAndEveryOneLosesOnZero) {
    Rng rng(1);
    auto g = started("ruleta", rng, {0});
    const auto legal = g->legal_actions();
    ASSERT_EQ(legal.size(), 45u);
    // The order is six even bets, three dozens, then the numbers, 6 + 3 + 36 = 45, so number n
    // sits at index n + 8: 1 at 9 and 36 at 44.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(*legal[i].value, Ruleta::SIMPLE()[i]);
    EXPECT_EQ(*legal[0].value, record("mitad", "falta"));
    EXPECT_EQ(*legal[5].value, record("mitad", "pasa"));
    EXPECT_EQ(*legal[6].value, record("docena", 1));
    EXPECT_EQ(*legal[8].value, record("docena", 3));
    EXPECT_EQ(*legal[9].value, record("num", 1));
    EXPECT_EQ(*legal[44].value, record("num", 36));
    for (const Action& a : legal) {
        EXPECT_FALSE(Ruleta::wins(*a.value, 0));
        Rng r(1);
        // Each bet gets a fresh game, so the result read below comes from that bet alone. Seat 6
        // in a one-seat game shows that payouts are keyed by seat number, not by position.
        auto zero = started("ruleta", r, {6}, Stake{"parte"});
        zero->set_value("slot", 0);
        const auto steps = zero->apply(a);
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0]["color"], "diablo");
        EXPECT_EQ(steps[1]["msg"], "¡Casilla del Diablo! Pierdes la parte sin rescate.");
        EXPECT_EQ(zero->result().payout.at(6), (Payout{-1, 0}));
        EXPECT_FALSE(steps[1].contains("mult"));
    }
}

TEST(Ruleta, ABetPaysItsMultiplierAndANumberIsAPleno) {
    const struct {
        Json bet;
        int slot;
        const char* text;
        int cards;  // -1: lost
        bool pleno;
    } cases[] = {
        {record("num", 17), 17, "Cae el 17 negro. ¡Pleno!", 2, true},
        {record("docena", 3), 25, "Cae el 25 rojo. Cobras x2.", 2, false},
        {record("color", "rojo"), 1, "Cae el 1 rojo. Cobras x1.", 1, false},
        {record("mitad", "falta"), 18, "Cae el 18 rojo. Cobras x1.", 1, false},
        {record("docena", 3), 24, "Cae el 24 negro. La banca se lo queda.", -1, false},
        {record("num", 17), 0, "¡Casilla del Diablo! El Diablo se queda tu alma.", -1, false},
    };
    for (const auto& c : cases) {
        Rng rng(1);
        auto g = started("ruleta", rng, {3}, Stake{"alma"});
        // The slot is replaced after set-up has drawn it and before the bet is applied, so the
        // outcome depends on the table and not on the seed.
        g->set_value("slot", c.slot);
        const auto steps = g->apply(Action::choose(c.bet));
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "ruleta", "bet", c.bet, "slot", c.slot,
                                   "color", Ruleta::color_of(c.slot)));
        EXPECT_EQ(steps[1]["msg"], c.text);
        const CasinoResult& r = g->result();
        if (c.cards < 0) {
            EXPECT_EQ(r.losers, std::vector<int>{3});
            EXPECT_FALSE(r.mult || r.pleno);
            EXPECT_FALSE(steps[1].contains("mult"));
        } else {
            EXPECT_EQ(r.winners, std::vector<int>{3});
            // A win leaves the first payout field at 0 and puts the multiplier in the second. A
            // number and a dozen both give 2 here, so only the pleno flag tells them apart.
            EXPECT_EQ(r.payout.at(3), (Payout{0, c.cards}));
            EXPECT_EQ(r.mult, c.cards);
            EXPECT_EQ(r.pleno, c.pleno);
            EXPECT_EQ(steps[1]["mult"], c.cards);
        }
    }
}

TEST(Ruleta, SetUpDrawsThePocketAndALeaderMaySeeItTurnToZero) {
    for (int64_t seed = 1; seed <= 30; ++seed) {
        Rng rng(seed);
        // Set-up advances the generator, so its starting state is copied first; the log works out
        // the draws from the states before and after.
        const Rng before = rng;
        auto g = started("ruleta", rng, {2}, unlucky(4));
        const DrawLog plain(before, rng);
        ASSERT_EQ(plain.count(), 1u) << "no draw for a seat that does not lead";
        // A raw draw of 40 would give pocket 40 % 37 = 3, not the pocket found at index 3 of the
        // wheel.
        EXPECT_EQ(g->peek("slot"), plain.raw()[0] % 37) << "the pocket number itself, not a wheel place";

        // The same seed repeats the first draw, so the plain game's pocket is what the leader
        // would have had without the penalty.
        Rng rng2(seed);
        auto h = started("ruleta", rng2, {2}, unlucky(2));
        const DrawLog lead(before, rng2);
        ASSERT_EQ(lead.count(), 2u);
        // The second draw decides the penalty: below 0.1 the pocket becomes 0, otherwise the first
        // draw stands.
        EXPECT_EQ(h->peek("slot"), lead.real(1) < 0.1 ? 0 : plain.raw()[0] % 37);
    }
    // Thirty seeds need not include a penalty that changes the pocket, so this looks for one. It
    // makes the two draws in set-up's order and skips pockets already at 0, so that the zero
    // expected below can come only from the penalty.
    const int64_t low = seed_where([](Rng r) {
        const uint32_t slot = r.raw() % 37;
        return slot != 0 && r.real() < 0.1;
    });
    Rng rng(low);
    EXPECT_EQ(started("ruleta", rng, {2}, unlucky(2))->peek("slot"), 0);
}

}  // namespace
