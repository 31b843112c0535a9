// The simulator's single rules, played on positions set up by hand: targeting,
// hits, Pulso, Ojo por Ojo, each card's effect, with the exact generator draws
// each takes.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/rng.h"
#include "sim/sim.h"
#include "sim/sim_case.h"

using vesko::Rng;
using vesko::Sim;
using namespace vesko::sim_case;
using Sense = Sim::Sense;

namespace {

// Seat 0 aims at seats 1 to 3 with 5, 1 and 5 souls: the weakest is seat 2.
TEST(Sim, TargetChoiceDrawsExactlyWhatItsSensesAllow) {
    struct Row {
        const char* name;
        Sim::SenseState ojos, manos;
    };
    // Mortgaged eyes still aim like intact ones; only lost eyes make the choice blind.
    const Row rows[] = {{"both senses", Sim::INTACT, Sim::INTACT},
                        {"no eyes", Sim::LOST, Sim::INTACT},
                        {"no eyes nor hands", Sim::LOST, Sim::LOST},
                        {"no hands", Sim::INTACT, Sim::LOST},
                        {"mortgaged eyes", Sim::HYPOTHECATED, Sim::INTACT}};
    const std::vector<int> enemies = {1, 2, 3};
    for (const Row& row : rows) {
        std::set<int> picked;
        int tremors = 0;
        for (int seed = 1; seed <= 200; ++seed) {
            Sim sim = blank(4, {}, seed);
            auto& me = sim.edit().seats[0];
            me.part(Sense::ojos) = row.ojos;
            me.part(Sense::manos) = row.manos;
            sim.edit().seats[2].souls = 1;
            // A copy of the generator taken before the call. The test repeats on it the draws the
            // rule should make, so equal states afterwards prove the number of draws as well as
            // the choice.
            Rng expect = sim.rng();
            int want;
            if (row.ojos == Sim::LOST) {
                want = enemies[expect.index(3)];  // at random, and the tremor real is never drawn
            } else if (row.manos == Sim::LOST && expect.real() < Sim::SHAKE_CHANCE) {
                want = enemies[expect.index(3)];
                ++tremors;
            } else {
                // Skipping this draw would leave the target unchanged but shift every later random
                // result of the match.
                expect.index(1);  // the only weakest seat is still picked by an index
                want = 2;
            }
            const int got = sim.choose_target(0);
            ASSERT_EQ(got, want) << row.name << ", seed " << seed;
            ASSERT_EQ(sim.rng(), expect) << row.name << ", seed " << seed;
            picked.insert(got);
        }
        // Over 200 seeds a blind seat must hit each enemy at least once, which shows that the pick
        // is not stuck on the weakest.
        if (row.ojos == Sim::LOST) {
            EXPECT_EQ(picked, (std::set<int>{1, 2, 3})) << row.name;
        }
        if (row.ojos != Sim::LOST && row.manos == Sim::LOST) {
            // The bounds are wide, but the seeds are fixed, so the count is the same on every run
            // and the check cannot fail by chance.
            EXPECT_GT(tremors, 10) << row.name;  // about a fifth of 200
            EXPECT_LT(tremors, 70) << row.name;
        }
        if (row.manos != Sim::LOST && row.ojos != Sim::LOST) {
            EXPECT_EQ(picked, std::set<int>{2}) << row.name;
        }
    }

    // Ties among the weakest are broken by an index over them alone.
    Sim tie = blank(4, {}, 3);
    tie.edit().seats[1].souls = 2;
    tie.edit().seats[3].souls = 2;
    Rng expect = tie.rng();
    // Seats 1 and 3 share 2 souls while seat 2 has 5, so index 0 means seat 1 and index 1 means
    // seat 3. The two sides use separate generators, so the order in which they are evaluated does
    // not matter.
    EXPECT_EQ(tie.choose_target(0), (std::vector{1, 3})[expect.index(2)]);
    EXPECT_EQ(tie.rng(), expect);

    // Nobody left to aim at: -1, and a pick from nothing draws nothing (the tremor real still is).
    for (const Row& row : rows) {
        Sim alone = blank(2);
        alone.edit().seats[0].part(Sense::ojos) = row.ojos;
        alone.edit().seats[0].part(Sense::manos) = row.manos;
        alone.edit().seats[1].souls = 0;
        const Rng before = alone.rng();
        EXPECT_EQ(alone.choose_target(0), -1) << row.name;
        // The real is drawn before it is known whether anyone can be aimed at, so a seat with eyes
        // but no hands spends one draw even when it gets -1.
        const bool tremor_real = row.ojos != Sim::LOST && row.manos == Sim::LOST;
        EXPECT_EQ(draws_between(before, alone.rng()), tremor_real ? 1 : 0) << row.name;
    }
}

TEST(Sim, HitIsBlockedByAShieldFirstThenReflectedByAMirror) {
    struct Row {
        const char* name;
        std::vector<C> target_hand;
        int target_souls;
        bool landed;
        int attacker_after, target_after;
        std::vector<C> hand_after, discard_after;
    };
    // In the first row the mirror comes earlier in the hand, yet the shield is the one spent, so
    // priority goes by kind of card and not by position. A reflected hit of 3 takes the attacker
    // from 5 to 2 and still counts as not landed. In the last row 2 souls minus 3 stops at 0, and
    // the hand reaches the pile in its own order.
    const Row rows[] = {
        {"shield", {C::espejo, C::escudo}, 5, false, 5, 5, {C::espejo}, {C::escudo}},
        {"mirror", {C::garra, C::espejo}, 5, false, 2, 5, {C::garra}, {C::espejo}},
        {"lands", {C::garra}, 5, true, 5, 2, {C::garra}, {}},
        {"kills: the hand goes to the pile", {C::garra, C::caliz}, 2, true, 5, 0, {}, {C::garra, C::caliz}},
    };
    for (const Row& row : rows) {
        Sim sim = blank(2);
        sim.edit().seats[1].hand = row.target_hand;
        sim.edit().seats[1].souls = row.target_souls;
        EXPECT_EQ(sim.hit(0, 1, 3), row.landed) << row.name;
        const auto& st = sim.state();
        EXPECT_EQ(st.seats[0].souls, row.attacker_after) << row.name;
        EXPECT_EQ(st.seats[1].souls, row.target_after) << row.name;
        EXPECT_EQ(st.seats[1].hand, row.hand_after) << row.name;
        EXPECT_EQ(st.discard, row.discard_after) << row.name;
    }
}

TEST(Sim, PulsoComparesBestAttacksWithTheRivalsBonus) {
    using S = Sim::SenseState;
    struct Row {
        const char* name;
        std::vector<C> mine, theirs;
        // The first entry is the eyes and the second the hands, in both the starting and the
        // resulting parts.
        std::array<S, 2> their_parts;
        int my_souls, their_souls;  // after
        std::array<S, 2> my_parts_after, their_parts_after;
        bool challenger_won;
        std::vector<C> my_hand_after, discard_after;
    };
    constexpr S I = Sim::INTACT, L = Sim::LOST;
    // The powers are compared and the loser pays the difference. Colmillo is worth 2 and garra 1,
    // and a rival that has an attack gets 1 more. So colmillo against garra is 2 against 2, a tie,
    // while garra against colmillo is 1 against 3 and costs the challenger 2 souls, from 5 to 3.
    // The loser also loses its hands, or its eyes if the hands are already gone.
    const Row rows[] = {
        // The rival's power is 0 without an attack, not 1: a garra wins by one.
        {"rival without attack", {C::garra}, {C::caliz}, {I, I}, 5, 4, {I, I}, {I, L}, true, {}, {C::garra}},
        {"equal powers cost both a soul",
         {C::colmillo},
         {C::garra},
         {I, I},
         4,
         4,
         {I, I},
         {I, I},
         false,
         {},
         {C::colmillo, C::garra}},
        {"no attack on either side", {}, {}, {I, I}, 4, 4, {I, I}, {I, I}, false, {}, {}},
        {"the loss is at most 3", {C::sangria}, {}, {I, I}, 5, 2, {I, I}, {I, L}, true, {}, {C::sangria}},
        {"a losing challenger loses its hands",
         {C::garra},
         {C::colmillo},
         {I, I},
         3,
         5,
         {I, L},
         {I, I},
         false,
         {},
         {C::garra, C::colmillo}},
        {"a rival without hands loses its eyes",
         {C::hoz},
         {C::garra},
         {I, L},
         5,
         4,
         {I, I},
         {L, L},
         true,
         {},
         {C::hoz, C::garra}},
        {"a rival with nothing left loses no sense",
         {C::colmillo},
         {},
         {L, L},
         5,
         3,
         {I, I},
         {L, L},
         true,
         {},
         {C::colmillo}},
        {"the first of equal attacks goes",
         {C::maldicion, C::colmillo, C::garra},
         {},
         {I, I},
         5,
         3,
         {I, I},
         {I, L},
         true,
         {C::colmillo, C::garra},
         {C::maldicion}},
    };
    for (const Row& row : rows) {
        Sim sim = blank(2);
        // The reference stays tied to the simulator, so the checks after pulso read the updated
        // state through it.
        auto& st = sim.edit();
        st.seats[0].hand = row.mine;
        st.seats[1].hand = row.theirs;
        st.seats[1].parts = row.their_parts;
        const Rng before = sim.rng();
        sim.pulso(0, 1);
        EXPECT_EQ(st.seats[0].souls, row.my_souls) << row.name;
        EXPECT_EQ(st.seats[1].souls, row.their_souls) << row.name;
        EXPECT_EQ(st.seats[0].parts, row.my_parts_after) << row.name;
        EXPECT_EQ(st.seats[1].parts, row.their_parts_after) << row.name;
        EXPECT_EQ(st.seats[0].hand, row.my_hand_after) << row.name;
        // Both attacks end in the pile, the challenger's first; a side without an attack adds
        // nothing.
        EXPECT_EQ(st.discard, row.discard_after) << row.name;
        // The third counter goes up for every pulso, ties included, while the fourth goes up only
        // when the challenger wins.
        EXPECT_EQ(sim.stats(), (Sim::Stats{0, 0, 1, row.challenger_won ? 1 : 0})) << row.name;
        // A pulso is decided without chance, so it must leave the generator untouched.
        EXPECT_EQ(sim.rng(), before) << row.name;
    }
}

TEST(Sim, HozUnderOjoPorOjoAddsTheBonusToTheFirstVictimOnly) {
    struct Row {
        const char* name;
        int dead;                // a seat out of the match, or -1
        int shielded;            // a seat holding escudo, or -1
        std::vector<int> after;  // souls of seats 1 to 3
    };
    // Hoz deals 1 to each living rival and the pact adds 2 to the first: 5 - 3 = 2, then 4 and 4.
    // If the first victim blocks, the bonus does not pass to the next one. A dead seat is no
    // victim, so with seat 1 out the bonus falls on seat 2.
    const Row rows[] = {{"all hit", -1, -1, {2, 4, 4}},
                        {"the first victim blocks: the bonus is gone", -1, 1, {5, 4, 4}},
                        {"the first living seat is the first victim", 1, -1, {0, 2, 4}}};
    for (const Row& row : rows) {
        Sim sim = blank(4);
        auto& st = sim.edit();
        st.seats[0].hand = {C::hoz};
        // The pact is opened by hand, without playing its card. Both the flag and the mortgaged
        // eyes are needed to match the state that playing ojoporojo leaves behind.
        st.seats[0].oo_active = true;
        st.seats[0].part(Sense::ojos) = Sim::HYPOTHECATED;
        if (row.dead >= 0) st.seats[row.dead].souls = 0;
        if (row.shielded >= 0) st.seats[row.shielded].hand = {C::escudo};
        ASSERT_TRUE(sim.play_card(0, C::hoz));
        EXPECT_EQ((std::vector{st.seats[1].souls, st.seats[2].souls, st.seats[3].souls}), row.after)
            << row.name;
        // Any hit that lands keeps the eyes.
        EXPECT_FALSE(st.seats[0].oo_active) << row.name;
        EXPECT_EQ(st.seats[0].part(Sense::ojos), Sim::INTACT) << row.name;
        // Several victims are hit, but the pact is settled once, so the counter rises by 1 and not
        // by one per hit.
        EXPECT_EQ(sim.stats().oo_kept, 1) << row.name;
    }
}

TEST(Sim, OjoPorOjoIsKeptOnlyByALandedHit) {
    Sim sim = blank(2);
    auto& st = sim.edit();
    st.seats[0].hand = {C::ojoporojo, C::garra, C::garra};
    // The eyes are pledged as soon as the card is played; whether they come back depends on the
    // next attack.
    ASSERT_TRUE(sim.play_card(0, C::ojoporojo));
    EXPECT_TRUE(st.seats[0].oo_active);
    EXPECT_EQ(st.seats[0].part(Sense::ojos), Sim::HYPOTHECATED);
    EXPECT_TRUE(st.pact_this_turn);
    EXPECT_EQ(sim.stats().oo_played, 1);

    ASSERT_TRUE(sim.play_card(0, C::garra));  // 1 + 2
    EXPECT_EQ(st.seats[1].souls, 2);
    EXPECT_EQ(st.seats[0].part(Sense::ojos), Sim::INTACT);
    EXPECT_EQ(sim.stats().oo_kept, 1);

    // Blocked: the pact ends with the eyes lost.
    st.seats[0].oo_active = true;
    st.seats[0].part(Sense::ojos) = Sim::HYPOTHECATED;
    st.seats[1].hand = {C::escudo};
    ASSERT_TRUE(sim.play_card(0, C::garra));
    EXPECT_FALSE(st.seats[0].oo_active);
    EXPECT_EQ(st.seats[0].part(Sense::ojos), Sim::LOST);
    // Still 1 from the landed garra, since a blocked hit does not count as a kept pact.
    EXPECT_EQ(sim.stats().oo_kept, 1);
    // The count is of cards played, not of hits, so the blocked garra is included.
    EXPECT_EQ(sim.cards_played(), (std::map<std::string, int>{{"garra", 2}, {"ojoporojo", 1}}));

    // Still open at the end of the round: lost too.
    Sim open = blank(2);
    open.edit().seats[1].oo_active = true;
    open.edit().seats[1].part(Sense::ojos) = Sim::HYPOTHECATED;
    // Hands, deck and pile are all empty, so nobody has an attack to settle the pact and only the
    // end of the round can close it.
    open.play_round();
    EXPECT_FALSE(open.state().seats[1].oo_active);
    EXPECT_EQ(open.state().seats[1].part(Sense::ojos), Sim::LOST);
    EXPECT_EQ(open.state().round, 2);
}

TEST(Sim, PlayingACardDoesWhatItSays) {
    // Sangria costs a soul first; a seat that dies of it hits nobody.
    Sim bleed = blank(2);
    bleed.edit().seats[0].hand = {C::sangria, C::garra};
    // With a single soul the cost of sangria itself is fatal. The rival keeps its 5 souls, and the
    // pile gets the played card first and then the rest of the dead seat's hand.
    bleed.edit().seats[0].souls = 1;
    ASSERT_TRUE(bleed.play_card(0, C::sangria));
    EXPECT_EQ(bleed.state().seats[0].souls, 0);
    EXPECT_EQ(bleed.state().seats[1].souls, 5);
    EXPECT_EQ(bleed.state().discard, (std::vector{C::sangria, C::garra}));
    // Brings the seat back with enough souls to survive the cost: it pays 1, from 3 to 2, and the
    // rival takes 3, from 5 to 2.
    bleed.edit().seats[0].souls = 3;
    bleed.edit().seats[0].hand = {C::sangria};
    ASSERT_TRUE(bleed.play_card(0, C::sangria));
    EXPECT_EQ(bleed.state().seats[0].souls, 2);
    EXPECT_EQ(bleed.state().seats[1].souls, 2);

    Sim sim = blank(2);
    auto& st = sim.edit();
    st.seats[0].hand = {C::maldicion, C::cadena, C::caliz, C::caliz};
    st.seats[0].souls = 4;
    EXPECT_FALSE(sim.play_card(0, C::garra));  // not held: nothing changes, nothing drawn
    EXPECT_TRUE(sim.cards_played().empty());
    // A new simulator with the same seat count and the seed that blank uses by default has the
    // untouched generator, so equality shows that the refused play drew nothing.
    EXPECT_EQ(sim.rng(), Sim(2, 1).rng());
    ASSERT_TRUE(sim.play_card(0, C::maldicion));
    ASSERT_TRUE(sim.play_card(0, C::cadena));
    ASSERT_TRUE(sim.play_card(0, C::caliz));
    ASSERT_TRUE(sim.play_card(0, C::caliz));
    EXPECT_EQ(st.seats[1].curse, 1);
    EXPECT_TRUE(st.seats[1].skip);
    EXPECT_EQ(st.seats[0].souls, Sim::MAX_SOULS);  // healing stops at the cap
    EXPECT_EQ(st.discard, (std::vector{C::maldicion, C::cadena, C::caliz, C::caliz}));
}

TEST(Sim, ManoTakesARandomCardFromARandomHolder) {
    Sim sim = blank(4);
    auto& st = sim.edit();
    // Seven cards: mano leaves the hand and the stolen card takes its place, so the hand ends at
    // seven again.
    st.seats[0].hand = {C::mano, C::garra, C::garra, C::garra, C::garra, C::garra, C::garra};
    st.seats[2].hand = {C::caliz, C::colmillo, C::escudo};
    st.seats[3].hand = {C::hoz};
    st.seats[3].souls = 0;  // out of the match, whatever it holds
    Rng expect = sim.rng();
    expect.index(2);  // the target among seats 1 and 2, drawn with every card
    expect.index(1);  // the holder: seat 2 alone
    // Read before the play, because the card leaves that hand during it. Seat 2 holds three
    // different cards, so finding none of this kind afterwards proves that exactly this one was
    // taken.
    const C taken = st.seats[2].hand[expect.index(3)];
    ASSERT_TRUE(sim.play_card(0, C::mano));
    EXPECT_EQ(sim.rng(), expect);
    EXPECT_EQ(st.seats[0].hand.size(), 7u);  // past the hand limit
    EXPECT_EQ(st.seats[0].hand.back(), taken);
    EXPECT_EQ(st.seats[2].hand.size(), 2u);
    EXPECT_EQ(std::count(st.seats[2].hand.begin(), st.seats[2].hand.end(), taken), 0);
}

// An index into an empty list has no range: with nobody to take from, mano draws nothing more.
TEST(Sim, ManoWithNobodyHoldingCardsDrawsNothing) {
    // With two living rivals who hold nothing, the target is still drawn but the holder is not,
    // which makes one draw. With both dead there is no target either, so there are none. In both
    // cases the card is spent and counted.
    for (int others_alive : {2, 0}) {
        Sim sim = blank(3);
        auto& st = sim.edit();
        st.seats[0].hand = {C::mano};
        if (others_alive == 0) st.seats[1].souls = st.seats[2].souls = 0;
        Rng expect = sim.rng();
        if (others_alive > 0) expect.index(2);  // only the target pick
        ASSERT_TRUE(sim.play_card(0, C::mano));
        EXPECT_EQ(sim.rng(), expect) << others_alive;
        EXPECT_TRUE(st.seats[0].hand.empty());
        EXPECT_EQ(st.discard, std::vector{C::mano});
        EXPECT_EQ(sim.cards_played(), (std::map<std::string, int>{{"mano", 1}}));
    }
}

}  // namespace
