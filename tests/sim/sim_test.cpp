// The simulator's deal, draws, card choice, turns and rounds, then whole
// matches over many seeds: the same seed plays the same match, and the
// invariants of the model hold throughout.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/rng.h"
#include "sim/sim.h"
#include "sim/sim_case.h"

using vesko::Rng;
using vesko::Sim;
using namespace vesko::sim_case;
using Sense = Sim::Sense;

namespace {

// The expected deal is rebuilt outside the simulator: a second generator with the same seed
// shuffles the same fixed deck, and hands, remaining deck and generator are compared with that
// copy.
TEST(Sim, CreationShufflesTheFixedDeckAndDealsSeatBySeat) {
    std::vector<C> shuffled = full_deck();
    ASSERT_EQ(int(shuffled.size()), Sim::DECK_SIZE);
    // Must carry the seed given to the Sim below, and shuffle once only: the later comparison of
    // the two generators holds just when both have made the same draws.
    Rng rng(77);
    rng.shuffle(shuffled);

    Sim::Options opts;
    opts.catchup = 2;
    // Seat 9 does not exist in a three-seat match, so its entry must have no effect. The others
    // show up in parts, where index 0 is ojos and index 1 is manos: seat 1 loses manos alone and
    // gets {INTACT, LOST}.
    opts.lost = {{1, {Sense::manos}}, {2, {Sense::ojos, Sense::manos}}, {9, {Sense::ojos}}};
    const Sim sim(3, 77, opts);
    const auto& st = sim.state();
    // Hands are joined in seat order with their own card order kept. Equality with the reversed
    // deck end therefore shows that a seat gets its whole hand before the next seat gets a card;
    // dealing one card round the table would fail.
    std::vector<C> dealt;
    for (int p = 0; p < 3; ++p) {
        const auto& hand = st.seats[p].hand;
        // Seat 0 starts and gets no catch-up cards, the others get two more each.
        EXPECT_EQ(int(hand.size()), Sim::START_HAND + (p > 0 ? 2 : 0)) << "seat " << p;
        dealt.insert(dealt.end(), hand.begin(), hand.end());
        EXPECT_EQ(st.seats[p].souls, Sim::MAX_SOULS);
    }
    // The top of the deck is its end: seat 0 takes the last card first.
    const std::vector<C> top(shuffled.rbegin(), shuffled.rbegin() + std::ptrdiff_t(dealt.size()));
    EXPECT_EQ(dealt, top);
    EXPECT_EQ(st.deck, std::vector<C>(shuffled.begin(), shuffled.end() - std::ptrdiff_t(dealt.size())));
    EXPECT_EQ(sim.rng(), rng);  // the deal itself draws nothing
    EXPECT_EQ(st.seats[0].parts, (std::array{Sim::INTACT, Sim::INTACT}));
    EXPECT_EQ(st.seats[1].parts, (std::array{Sim::INTACT, Sim::LOST}));
    EXPECT_EQ(st.seats[2].parts, (std::array{Sim::LOST, Sim::LOST}));
    EXPECT_EQ(st.round, 1);

    // More cards asked for than the deck holds: the deal stops when the deck runs out.
    Sim::Options big;
    // With 3 catch-up cards six seats ask for 4 + 5 * 7 = 39 cards, two more than there are, so
    // the last seat comes up short.
    big.catchup = 3;
    const Sim crowded(6, 5, big);
    int in_hands = 0;
    for (const auto& s : crowded.state().seats) in_hands += int(s.hand.size());
    EXPECT_EQ(in_hands, Sim::DECK_SIZE);
    EXPECT_TRUE(crowded.state().deck.empty());
    EXPECT_EQ(crowded.state().seats[5].hand.size(), 7u - 2u);  // 4 + 7 * 4 = 32, five left for seat 5
}

TEST(Sim, DrawingRefillsFromTheDiscardPileAndRespectsTheHandLimit) {
    // `hand` is the hand size before the draw, `drawn` the cards gained, `draws` the raw numbers
    // taken from the generator, and `deck_after` the deck size once the call is over.
    struct Row {
        const char* name;
        std::vector<C> deck, discard;
        int hand;
        bool no_hands;
        int drawn, draws, deck_after;
    };
    // Shuffling n cards costs n - 1 draws: a pile of three takes 2 and leaves 2 cards after one is
    // drawn, a pile of two takes 1. Taking the top card costs none. The last row fixes the order
    // inside draw: the refill comes before the hand limit is checked, so a full hand still moves
    // the generator.
    const Row rows[] = {
        {"top card", {C::garra, C::caliz}, {}, 0, false, 1, 0, 1},
        {"empty deck: the pile is shuffled in", {}, {C::garra, C::caliz, C::hoz}, 0, false, 1, 2, 2},
        {"nothing anywhere", {}, {}, 0, false, 0, 0, 0},
        {"full hand", {C::garra}, {}, Sim::HAND_LIMIT, false, 0, 0, 1},
        {"no hands: four is full", {C::garra}, {}, Sim::HAND_LIMIT_NO_HANDS, true, 0, 0, 1},
        {"no hands: three is not", {C::garra}, {}, Sim::HAND_LIMIT_NO_HANDS - 1, true, 1, 0, 0},
        {"full hand still shuffles the pile in", {}, {C::garra, C::hoz}, Sim::HAND_LIMIT, false, 0, 1, 2},
    };
    for (const Row& row : rows) {
        Sim sim = blank(2);
        auto& st = sim.edit();
        st.deck = row.deck;
        st.discard = row.discard;
        // The filler is a card that no deck or pile in the table holds, so a newly drawn card can
        // be told from it at the back of the hand.
        st.seats[0].hand.assign(std::size_t(row.hand), C::escudo);
        if (row.no_hands) st.seats[0].part(Sense::manos) = Sim::LOST;
        // A copy of the generator predicts the refill order without moving the simulator's own, so
        // this must happen before the draw.
        Rng shuffled = sim.rng();
        std::vector<C> refill = row.discard;
        shuffled.shuffle(refill);
        // Taken from the simulator again, because `shuffled` has already moved on.
        const Rng before = sim.rng();
        sim.draw(0);
        EXPECT_EQ(int(st.seats[0].hand.size()), row.hand + row.drawn) << row.name;
        EXPECT_EQ(draws_between(before, sim.rng()), row.draws) << row.name;
        EXPECT_EQ(int(st.deck.size()), row.deck_after) << row.name;
        // Only rows that start with an empty deck and a filled pile refill. The pile must end up
        // empty even if the hand is full; the drawn card is checked only where there is one.
        if (row.deck.empty() && !refill.empty()) {
            EXPECT_TRUE(st.discard.empty()) << row.name;
            if (row.drawn) {
                EXPECT_EQ(st.seats[0].hand.back(), refill.back()) << row.name;
            }
        }
    }
}

// Several rows list the expected card after the one it must beat, so a choice made by hand order
// would fail.
TEST(Sim, CardChoiceTakesTheFirstRuleThatApplies) {
    using S = Sim::SenseState;
    constexpr S I = Sim::INTACT, H = Sim::HYPOTHECATED;
    // The defaults describe a healthy seat face to face with one healthy rival. Rows fill the
    // fields by position, so a new field belongs at the end: one put in the middle would shift the
    // values of the longer rows.
    struct Row {
        const char* name;
        std::vector<C> hand;
        // Empty means that no card in the hand is worth playing and the seat keeps them all.
        std::optional<C> want;
        int souls = 5, points = 2, seats = 2, rival_souls = 5;
        bool passive = false, no_pact = false, pact_played = false, oo_active = false;
        std::array<S, 2> parts{I, I};
    };
    // The rows come in pairs around a threshold. For sangria, 3 souls against a rival's 3 plays
    // it, 5 against 4 does not because the rival is too strong, and 2 against 1 does not because
    // the player is too weak. For caliz, 4 souls heal while 5, the cap, pass it over for mano.
    const Row rows[] = {
        {"low souls heal first, even passive", {C::colmillo, C::caliz}, C::caliz, 2, 2, 2, 5, true},
        {"pulso with a strong attack", {C::garra, C::pulso, C::colmillo}, C::pulso},
        {"pulso needs power 2", {C::garra, C::pulso}, C::garra},
        {"no pact with one point", {C::pulso, C::colmillo}, C::colmillo, 5, 1},
        {"no pact for a no-pact seat", {C::pulso, C::colmillo}, C::colmillo, 5, 2, 2, 5, false, true},
        {"one pact a turn", {C::pulso, C::colmillo}, C::colmillo, 5, 2, 2, 5, false, false, true},
        {"pulso needs intact hands",
         {C::pulso, C::colmillo},
         C::colmillo,
         5,
         2,
         2,
         5,
         false,
         false,
         false,
         false,
         {I, H}},
        {"ojo por ojo with an attack", {C::ojoporojo, C::garra}, C::ojoporojo},
        {"ojo por ojo needs an attack", {C::ojoporojo, C::maldicion}, C::maldicion},
        {"ojo por ojo needs intact eyes",
         {C::ojoporojo, C::garra},
         C::garra,
         5,
         2,
         2,
         5,
         false,
         false,
         false,
         false,
         {H, I}},
        {"ojo por ojo not twice", {C::ojoporojo, C::garra}, C::garra, 5, 2, 2, 5, false, false, false, true},
        {"sangria on a weak rival", {C::garra, C::sangria}, C::sangria, 3, 2, 2, 3},
        {"no sangria on a strong rival", {C::garra, C::sangria}, C::garra, 5, 2, 2, 4},
        {"no sangria when weak", {C::garra, C::sangria}, C::garra, 2, 2, 2, 1},
        {"hoz with three seats", {C::garra, C::hoz}, C::hoz, 5, 2, 3},
        {"no hoz face to face", {C::garra, C::hoz}, C::garra, 5, 2, 2},
        {"colmillo before maldicion before garra", {C::garra, C::maldicion, C::colmillo}, C::colmillo},
        {"maldicion before garra", {C::garra, C::maldicion}, C::maldicion},
        {"heal below the cap", {C::caliz, C::mano}, C::caliz, 4},
        {"no heal at the cap", {C::caliz, C::mano}, C::mano},
        {"passive heals instead of attacking", {C::colmillo, C::caliz}, C::caliz, 4, 2, 2, 5, true},
        {"passive never attacks", {C::colmillo, C::cadena}, std::nullopt, 5, 2, 3, 5, true},
        {"cadena with three seats", {C::cadena, C::mano}, C::cadena, 5, 2, 3},
        {"no cadena face to face", {C::cadena, C::mano}, C::mano},
        {"defences are never played", {C::escudo, C::espejo, C::cadena}, std::nullopt},
    };
    for (const Row& row : rows) {
        Sim::Options opts;
        if (row.passive) opts.passive = {0};
        if (row.no_pact) opts.no_pact = {0};
        Sim sim = blank(row.seats, opts);
        auto& st = sim.edit();
        st.seats[0].hand = row.hand;
        st.seats[0].souls = row.souls;
        st.seats[0].parts = row.parts;
        st.seats[0].oo_active = row.oo_active;
        st.seats[1].souls = row.rival_souls;
        st.pact_this_turn = row.pact_played;
        const auto got = sim.choose_card(0, row.points);
        EXPECT_EQ(got, row.want) << row.name;
        EXPECT_EQ(st.seats[0].hand, row.hand) << row.name;  // choosing plays nothing
    }
}

TEST(Sim, TurnTakesCurseThenSkipThenDrawsAndPlaysTwice) {
    // Curse first: a seat it kills does nothing else, and its hand goes to the pile.
    Sim cursed = blank(2);
    // The assignment replaces the whole seat, so fields not named here return to their defaults.
    // Two souls against a curse of 2 leave exactly 0, and the curse is used up as well.
    cursed.edit().seats[0] = {.souls = 2, .hand = {C::garra}, .skip = true, .curse = 2};
    cursed.edit().deck = {C::caliz};
    cursed.turn(0);
    EXPECT_EQ(cursed.state().seats[0].souls, 0);
    EXPECT_EQ(cursed.state().seats[0].curse, 0);
    EXPECT_EQ(cursed.state().deck, std::vector{C::caliz});
    EXPECT_EQ(cursed.state().discard, std::vector{C::garra});

    // A skipped turn draws and plays nothing.
    Sim skipped = blank(2);
    // Curse and skip are both spent in the same turn: the curse takes 5 souls to 4, then the skip
    // flag is cleared.
    skipped.edit().seats[0] = {.souls = 5, .hand = {C::garra}, .skip = true, .curse = 1};
    skipped.edit().deck = {C::caliz};
    const Rng before = skipped.rng();
    skipped.turn(0);
    EXPECT_EQ(skipped.state().seats[0].souls, 4);
    EXPECT_FALSE(skipped.state().seats[0].skip);
    EXPECT_EQ(skipped.state().seats[0].hand, std::vector{C::garra});
    EXPECT_EQ(skipped.rng(), before);

    // Two plays after the draw; the pact flag of the last turn is cleared.
    Sim sim = blank(2);
    // After the draw the seat holds garra, colmillo and caliz. Colmillo goes first and its 2
    // damage is reflected, 5 to 3; garra then finds the mirror gone and takes the rival from 5 to
    // 4. At 3 souls healing is not yet urgent, which leaves caliz in hand.
    sim.edit().seats[0].hand = {C::garra, C::colmillo};
    sim.edit().deck = {C::caliz};
    sim.edit().pact_this_turn = true;
    sim.edit().seats[1].hand = {C::espejo};
    sim.turn(0);
    EXPECT_EQ(sim.state().seats[0].hand, std::vector{C::caliz});  // the drawn caliz waits: attacks come first
    EXPECT_EQ(sim.state().seats[0].souls, 3);                     // the mirror sent the colmillo back
    EXPECT_EQ(sim.state().seats[1].souls, 4);
    EXPECT_FALSE(sim.state().pact_this_turn);
    // Espejo is absent although it was used: a defence that answers an attack does not count as a
    // card played.
    EXPECT_EQ(sim.cards_played(), (std::map<std::string, int>{{"colmillo", 1}, {"garra", 1}}));

    // The turn ends as soon as one seat is left.
    Sim last = blank(2);
    // Colmillo's 2 damage equals the rival's souls, so the first play decides the match and garra
    // stays in hand although a second play was left.
    last.edit().seats[0].hand = {C::colmillo, C::garra};
    last.edit().seats[1].souls = 2;
    last.turn(0);
    EXPECT_EQ(last.alive(), std::vector{0});
    EXPECT_EQ(last.state().seats[0].hand, std::vector{C::garra});
}

TEST(Sim, HungerBitesFromItsRoundWhileTwoSeatsLive) {
    Sim sim = blank(3);
    // A dead seat takes no hunger damage, so its souls must stay at 0 and not go below.
    sim.edit().seats[2].souls = 0;
    // The state's round is the one about to be played and starts at 1. This loop stops just before
    // the hunger round, and the single call after it is the first that bites.
    for (int round = 1; round < Sim::HUNGER_ROUND; ++round) sim.play_round();
    EXPECT_EQ(sim.state().seats[0].souls, 5);
    sim.play_round();
    EXPECT_EQ(sim.state().round, Sim::HUNGER_ROUND + 1);
    EXPECT_EQ(sim.state().seats[0].souls, 4);
    EXPECT_EQ(sim.state().seats[1].souls, 4);
    EXPECT_EQ(sim.state().seats[2].souls, 0);
    EXPECT_EQ(sim.alive(), (std::vector{0, 1}));
}

// Passive seats without pacts only heal or take cards: no soul is lost before
// hunger, and only hunger or the round limit ends the match.
TEST(Sim, PassiveSeatsWithoutPactsEndOnlyByHungerOrTheRoundLimit) {
    // Counts matches that hunger ended, so the test cannot pass with the round limit ending them
    // all.
    int by_hunger = 0;
    for (int n = 2; n <= 6; ++n) {
        for (int seed = 1; seed <= 40; ++seed) {
            Sim::Options opts;
            for (int p = 0; p < n; ++p) {
                opts.passive.push_back(p);
                opts.no_pact.push_back(p);
            }
            if (seed % 3 == 0) opts.lost = {{0, {Sense::ojos}}, {1, {Sense::manos}}};
            Sim sim(n, seed, opts);
            while (sim.alive().size() > 1 && sim.state().round <= Sim::MAX_ROUNDS) {
                // Read before the call, since play_round moves the counter on.
                const int round = sim.state().round;
                sim.play_round();
                if (round >= Sim::HUNGER_ROUND) continue;
                for (const auto& s : sim.state().seats) ASSERT_EQ(s.souls, Sim::MAX_SOULS);
            }
            // The same match played in one go must agree with the one stepped by hand. The state
            // already names the next round, so three rounds played leave it at 4, hence the minus
            // one.
            const auto result = Sim(n, seed, opts).run();
            EXPECT_EQ(result.rounds, sim.state().round - 1);
            for (const auto& [card, plays] : sim.cards_played())
                EXPECT_TRUE(card == "caliz" || card == "mano") << card;
            EXPECT_EQ(sim.stats(), Sim::Stats{});
            // With two or more seats alive at the limit, hunger did not decide the match. If the
            // last rival falls in that very round, the checks below still apply.
            if (result.rounds == Sim::MAX_ROUNDS && sim.alive().size() > 1) continue;
            // Zero is allowed: hunger bites the living seats in the same round, so the last ones
            // can fall together.
            EXPECT_LE(sim.alive().size(), 1u);
            // Seats reach hunger with full souls and the first bite takes one, so the match cannot
            // end in that round.
            EXPECT_GT(result.rounds, Sim::HUNGER_ROUND);
            ++by_hunger;
        }
    }
    EXPECT_GT(by_hunger, 0);
}

TEST(Sim, SameSeedSameMatch) {
    for (int seed : {1, 2, 99, -7}) {
        Sim::Options opts;
        opts.passive = {1};
        opts.no_pact = {2};
        opts.lost = {{0, {Sense::manos}}};
        opts.catchup = 2;
        // Two separate simulators run one after the other, so anything shared between them would
        // show up as a difference.
        Sim a(4, seed, opts), b(4, seed, opts);
        const auto ra = a.run();
        EXPECT_EQ(ra, b.run()) << seed;
        EXPECT_EQ(a.state(), b.state()) << seed;  // hands, piles, cards played and stats alike
        EXPECT_EQ(a.rng(), b.rng()) << seed;
        EXPECT_FALSE(a.cards_played().empty()) << seed;
    }
    // Winner, length and pile size together tell matches apart; more than five different results
    // in twenty seeds are enough to show that the seed is used.
    std::set<std::vector<int>> outcomes;
    for (int seed = 1; seed <= 20; ++seed) {
        Sim s(4, seed);
        const auto r = s.run();
        outcomes.insert({r.winner, r.rounds, int(s.state().discard.size())});
    }
    EXPECT_GT(outcomes.size(), 5u);  // the seed matters
}

TEST(Sim, InvariantsHoldOverManySeededMatches) {
    const std::vector<C> deck = full_deck();
    std::map<std::string, int> plays;
    Sim::Stats totals;
    int winners = 0;
    for (int n = 2; n <= 6; ++n) {
        for (int seed = 1; seed <= 300; ++seed) {
            // The periods 4, 5 and 6 make the options appear alone and together. Seed 57 leaves 1,
            // 2 and 3, so it turns on all three, with one catch-up card. With two seats it also
            // names one seat twice, in no_pact and in lost, so repeated seats are covered too.
            Sim::Options opts;
            if (seed % 4 == 1) opts.passive = {seed % n};
            if (seed % 5 == 2) opts.no_pact = {0, (seed + 1) % n};
            if (seed % 6 == 3) opts.lost = {{seed % n, {Sense::ojos}}, {(seed + 2) % n, {Sense::manos}}};
            opts.catchup = seed % 4;
            Sim sim(n, seed, opts);
            const std::string tag = fmt::format("n {} seed {}", n, seed);
            while (sim.alive().size() > 1 && sim.state().round <= Sim::MAX_ROUNDS) {
                sim.play_round();
                const auto& st = sim.state();
                // No card is created or lost: hands and piles together always make up the full
                // deck. The counter has already moved on, so the message subtracts one to name the
                // round just played.
                ASSERT_EQ(all_cards(st), deck) << tag << " round " << st.round - 1;
                for (const auto& s : st.seats) {
                    ASSERT_GE(s.souls, 0) << tag;
                    ASSERT_LE(s.souls, Sim::MAX_SOULS) << tag;
                    // A dead seat's cards must return to play, or the deck would shrink with each
                    // death.
                    if (s.souls == 0) {
                        ASSERT_TRUE(s.hand.empty()) << tag;
                    }
                    ASSERT_FALSE(s.oo_active) << tag;  // every open pact ends with its round
                    ASSERT_GE(s.curse, 0) << tag;
                }
            }
            // A fresh simulator repeats the match through run, which ties the stepped loop above
            // to the real ending rules and supplies the result checked next.
            Sim again(n, seed, opts);
            const auto result = again.run();
            ASSERT_EQ(again.state(), sim.state()) << tag;
            ASSERT_LE(result.rounds, Sim::MAX_ROUNDS) << tag;
            ASSERT_GE(result.rounds, 1) << tag;
            const auto living = again.alive();
            if (result.winner >= 0) {
                ASSERT_EQ(living, std::vector{result.winner}) << tag;
                ++winners;
            } else {
                // No winner means either that the last seats died together or that at least two
                // were alive at the limit; a lone survivor must be reported as the winner.
                ASSERT_TRUE(living.size() != 1) << tag;
                ASSERT_TRUE(living.empty() || result.rounds == Sim::MAX_ROUNDS) << tag;
            }
            // Taken from the repeat only, so each match is counted once.
            for (const auto& [card, k] : again.cards_played()) plays[card] += k;
            const auto& s = again.stats();
            ASSERT_LE(s.oo_kept, s.oo_played) << tag;
            ASSERT_LE(s.pulso_challenger_won, s.pulso_played) << tag;
            totals.oo_played += s.oo_played;
            totals.oo_kept += s.oo_kept;
            totals.pulso_played += s.pulso_played;
            totals.pulso_challenger_won += s.pulso_challenger_won;
        }
    }
    // The matches reach every rule: every card but the defences is played, pacts are won and lost.
    for (const auto& [card, copies] : Sim::DECK) {
        // The counts are keyed by card id, so the id is what links the deck list to them. The
        // lookup for a card that was not played yields 0 and fails the check, while the defences
        // must have no entry at all.
        const std::string id(Sim::id(card));
        if (card == C::escudo || card == C::espejo)
            EXPECT_FALSE(plays.contains(id)) << id;
        else
            EXPECT_GT(plays[id], 0) << id;
    }
    // Each pair of checks needs both outcomes: some pacts kept and some not, some challenges won
    // and some lost. A rule that went one way only would pass the per-match limits but fail here.
    EXPECT_GT(totals.oo_kept, 0);
    EXPECT_LT(totals.oo_kept, totals.oo_played);
    EXPECT_GT(totals.pulso_challenger_won, 0);
    EXPECT_LT(totals.pulso_challenger_won, totals.pulso_played);
    EXPECT_GT(winners, 0);
}
}  // namespace
