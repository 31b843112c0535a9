// Twenty-one: totals, the shuffle and deal, naturals, busts, the dealer's rule and ties.
#include <gtest/gtest.h>

#include "core/casino/veintiuno.h"
#include "support/casino_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

// Faces count 10 and an ace 11, less 10 for an ace while the total is above 21: {1, 6, 10} goes
// from 27 to 17, and four aces with a ten go from 54 through four drops to 14.
TEST(Veintiuno, TotalsCountAcesElevenUntilTheyWouldBust) {
    const struct {
        std::vector<int> hand;
        int total;
    } cases[] = {
        {{1, 13}, 21},     {{1, 1}, 12},           {{1, 1, 1}, 13}, {{1, 6}, 17},
        {{1, 6, 10}, 17},  {{1, 1, 9}, 21},        {{11, 12}, 20},  {{10, 6, 5}, 21},
        {{13, 12, 2}, 22}, {{1, 1, 1, 1, 10}, 14}, {{}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Veintiuno::total(c.hand), c.total) << Json(c.hand);
}

// Replays the set-up from the raw numbers it drew, which pins the method as well as the result:
// another way to turn a number into an index, or another dealing order, would change what a given
// seed deals.
TEST(Veintiuno, SetUpShufflesWithRawModuloAndDealsPlayerThenDealerFromTheTop) {
    Rng rng(21);
    // Copied before started() draws, since DrawLog works from the generator before and after the
    // set-up.
    const Rng before = rng;
    auto g = started("veintiuno", rng, {2});
    const DrawLog draws(before, rng);
    // Shuffling 52 cards takes one draw for each position from 51 down to 1. The loop below reads
    // that many, so the count is asserted first.
    ASSERT_EQ(draws.count(), 51u);
    std::vector<int> deck;
    for (int k = 0; k < 4; ++k)
        for (int r = 1; r <= 13; ++r) deck.push_back(r);
    // The first draw picks a partner for position 51 as raw % 52, the next one for position 50 as
    // raw % 51, and so on; position 0 needs none.
    for (std::size_t i = 51, k = 0; i >= 1; --i, ++k) std::swap(deck[i], deck[draws.raw()[k] % (i + 1)]);
    // The top is the end of the vector, and the player gets both cards before the dealer gets his.
    const std::vector<int> player = {deck[51], deck[50]}, dealer = {deck[49], deck[48]};
    deck.resize(48);
    ASSERT_NE(Veintiuno::total(player), 21) << "the seed must not deal a natural";
    EXPECT_EQ(g->peek("player"), Json(player));
    EXPECT_EQ(g->peek("dealer"), Json(dealer));
    EXPECT_EQ(g->peek("deck"), Json(deck));
    EXPECT_FALSE(g->peek("extra").is_number()) << "absent until a skill writes it";
    EXPECT_EQ(g->waiting_for(), 2);
}

TEST(Veintiuno, AnAceAndAKingEndTheGameInsideStart) {
    std::vector<Json> events;
    std::unique_ptr<CasinoGame> g;
    // Ace and king come together in about 1 deal of 83, so the limit leaves plenty of room. The
    // loop stops as soon as g is set, so events still holds those of the game that was kept.
    for (int64_t seed = 1; seed < 100000 && !g; ++seed) {
        Rng rng(seed);
        auto probe = Casino::create("veintiuno");
        events = probe->start(rng, {0}, {});
        const Json hand = probe->peek("player");
        if (hand == Json({1, 13}) || hand == Json({13, 1})) g = std::move(probe);
    }
    ASSERT_TRUE(g) << "no seed deals an ace and a king";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0]["final"].get<bool>());
    EXPECT_EQ(events[0]["hand"], g->peek("player"));
    EXPECT_EQ(events[0]["dealer_hand"], g->peek("dealer"));
    // The dealer's hand is played out even against a natural, so it ends at 17 or more.
    EXPECT_GE(Veintiuno::total(events[0]["dealer_hand"].get<std::vector<int>>()), 17);
    EXPECT_TRUE(g->is_done());
    EXPECT_EQ(g->waiting_for(), -1);
    EXPECT_TRUE(g->legal_actions().empty());
}

// A game whose hands and deck top (last entry) are set as given.
std::unique_ptr<CasinoGame> dealt(Rng& rng, std::vector<int> player, std::vector<int> dealer,
                                  std::vector<int> top, Stake stake = {}) {
    // The seeded deal is overwritten below, but it must not be a natural, or the game would be
    // over before the cards are set.
    auto g = started("veintiuno", rng, {4}, std::move(stake));
    std::vector<int> deck(20, 10);  // tens below whatever the test stacks on top
    // Cards are drawn from the end, so the reversed copy lets a test list them in drawing order:
    // {4, 13} gives the 4 first.
    deck.insert(deck.end(), top.rbegin(), top.rend());
    g->set_value("deck", deck);
    g->set_value("player", player);
    g->set_value("dealer", dealer);
    return g;
}

// 16 and 5 make 21, and the same call then settles against the dealer, so two events come back:
// the draw and the final one.
TEST(Veintiuno, DrawingToTwentyOneEndsAtOnceWithoutStanding) {
    Rng rng(1);
    auto g = dealt(rng, {10, 6}, {10, 7}, {5});
    const auto steps = g->apply(Action::choose("pedir"));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "veintiuno", "drew", 5, "total", 21));
    EXPECT_EQ(steps[1]["msg"], "Tú 21, Tallador 17. Ganas, mortal.");
    EXPECT_EQ(steps[1]["hand"], Json({10, 6, 5}));
    EXPECT_TRUE(g->is_done());
}

// A bust settles before the dealer's turn: his hand stays at 5, although a standing player would
// make him draw up to 17.
TEST(Veintiuno, ABustLosesAndTheDealerDrawsNothing) {
    Rng rng(1);
    auto g = dealt(rng, {10, 6}, {2, 3}, {13, 9});
    g->set_value("extra", 1);  // a Banca Sudorosa played before the bust draws nothing either
    const auto steps = g->apply(Action::choose("pedir"));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]["total"], 26);
    EXPECT_EQ(steps[1]["msg"], "Te pasas con 26. La banca gana.");
    EXPECT_EQ(steps[1]["dealer_hand"], Json({2, 3}));
    EXPECT_EQ(g->result().losers, std::vector<int>{4});
    EXPECT_TRUE(g->result().winners.empty());
}

TEST(Veintiuno, BelowTwentyOneTheGameGoesOnWithOneStep) {
    Rng rng(1);
    auto g = dealt(rng, {2, 3}, {10, 7}, {4});
    const auto steps = g->apply(Action::choose("pedir"));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]["total"], 9);
    // Only the final event carries a msg, so its absence shows that nothing was settled.
    EXPECT_FALSE(steps[0].contains("msg"));
    EXPECT_EQ(g->waiting_for(), 4);
}

// The dealer draws below 17 and stands from there on, also with an ace at 11. From {2, 3} an ace
// makes 16, so he draws again: a second ace gives 17, while a 5 gives 21. On a tie the stake picks
// the words.
TEST(Veintiuno, StandingSettlesAgainstTheDealersSeventeenRule) {
    const struct {
        std::vector<int> player, dealer, top;
        Stake stake;
        const char* text;
        std::vector<int> dealer_after;
        int outcome;  // 1 win, 0 tie, -1 loss
    } cases[] = {
        {{10, 8}, {1, 6}, {5}, {}, "Tú 18, Tallador 17. Ganas, mortal.", {1, 6}, 1},  // stands on a soft 17
        {{10, 7}, {10, 7}, {5}, {"alma"}, "Tú 17, Tallador 17. Empate: nadie cobra.", {10, 7}, 0},
        {{10, 7},
         {10, 7},
         {5},
         {"parte"},
         "Tú 17, Tallador 17. Empate: recuperas tu parte, sin premio.",
         {10, 7},
         0},
        {{10, 7}, {10, 9}, {5}, {}, "Tú 17, Tallador 19. El Tallador gana.", {10, 9}, -1},
        {{10, 2}, {10, 2}, {4, 13}, {}, "Tú 12, Tallador 26. Ganas, mortal.", {10, 2, 4, 13}, 1},  // 16 draws
        {{10, 9}, {10, 6}, {13}, {}, "Tú 19, Tallador 26. Ganas, mortal.", {10, 6, 13}, 1},
        {{10, 9}, {2, 3}, {1, 1, 5}, {}, "Tú 19, Tallador 17. Ganas, mortal.", {2, 3, 1, 1}, 1},  // soft 17
        {{10, 7}, {2, 3}, {1, 5, 4}, {}, "Tú 17, Tallador 21. El Tallador gana.", {2, 3, 1, 5}, -1},  // ace
                                                                                                      // drops
    };
    for (const auto& c : cases) {
        Rng rng(1);
        auto g = dealt(rng, c.player, c.dealer, c.top, c.stake);
        const auto steps = g->apply(Action::choose("plantarse"));
        ASSERT_EQ(steps.size(), 1u) << "standing has only the final step";
        EXPECT_EQ(steps[0]["msg"], c.text);
        EXPECT_EQ(steps[0]["dealer_hand"], Json(c.dealer_after)) << c.text;
        // The comparison turns into 0 or 1, which is the expected size of the list.
        EXPECT_EQ(g->result().winners.size(), std::size_t(c.outcome == 1)) << c.text;
        EXPECT_EQ(g->result().losers.size(), std::size_t(c.outcome == -1)) << c.text;
        // A loss has its payout entry too, so only the tie leaves the list empty.
        EXPECT_EQ(g->result().payout.size(), std::size_t(c.outcome != 0)) << "a tie pays no one";
    }
}

// The dealer stands on 17 and then takes the 2 and the 3 for 22, which turns his hand into a bust.
// The 4 stays in the deck.
TEST(Veintiuno, ExtraCardsAreDrawnAfterTheDealerStands) {
    Rng rng(1);
    auto g = dealt(rng, {10, 9}, {10, 7}, {2, 3, 4});
    g->set_value("extra", 2);
    const auto steps = g->apply(Action::choose("plantarse"));
    EXPECT_EQ(steps.at(0)["dealer_hand"], Json({10, 7, 2, 3}));
    EXPECT_EQ(steps.at(0)["msg"], "Tú 19, Tallador 22. Ganas, mortal.");
}

}  // namespace
