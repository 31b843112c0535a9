// The bot's casino decisions as tables of hand-made views and action lists:
// each game's decision rule, the dice rule, sabotage and the random style, every
// row asserting the choice and the exact draws it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "ai/bot.h"
#include "ai/bot_casino_cases.h"
#include "core/casino/ruleta.h"
#include "support/draws.h"

using namespace vesko;
using namespace vesko::testing::bot_casino;
using vesko::testing::Draw;
using vesko::testing::range_draw;
using vesko::testing::RAW;
using vesko::testing::react;
using vesko::testing::RecordingDraws;
using vesko::testing::side;

// ---- game decisions ----

TEST(BotCasinoDecide, RevolverAndGuillotineStandFromThreeSafeSteps) {
    // The revolver has nothing to cut, so its key is present but null; the guillotine carries a
    // list there.
    auto revolver = [](int pasos) {
        return view_of(decide("revolver", {{"pasos", pasos}, {"cortadas", nullptr}}));
    };
    auto guillotine = [](int pasos) {
        return view_of(decide("guillotina", {{"pasos", pasos}, {"cortadas", Json::array({1, 4})}}));
    };
    const Actions both = {pick("gatillo"), pick("plantarse")};
    // Ropes 1 and 4 are cut and so not offered, which makes a rope's index differ from its value:
    // index 2 is rope 3, and index 3 is rope 5.
    const Actions ropes = {pick(0), pick(2), pick(3), pick(5), pick("plantarse")};
    // The same ropes with no way to stand, for the case where the rule wants to stop but can't.
    const Actions ropes_only = {pick(0), pick(2), pick(3), pick(5)};
    // Going on with a single candidate still costs a draw over a range of one. Leaving that draw
    // out would shift each later number taken from the same generator.
    const Draw one = range_draw(0, 0);
    // Equilibrado and prudente stop at 3 steps and agresivo at 4. The first row differs from the
    // rest: a list of one action is returned before any rule runs, without even the one-value
    // draw. An empty style name plays as equilibrado, while a suffix after "agresivo" keeps that
    // style's limit. When no stand is offered at 3 steps, the bot falls back to a random rope.
    check({
        {"a single pull is returned at once", EQ, revolver(1), {pick("gatillo")}, {}, pick("gatillo"), {}},
        {"equilibrado pulls at 2", EQ, revolver(2), both, {}, pick("gatillo"), {one}},
        {"equilibrado stands at 3", EQ, revolver(3), both, {}, pick("plantarse"), {}},
        {"prudente stands at 3", PRU, revolver(3), both, {}, pick("plantarse"), {}},
        {"any other style plays as equilibrado", "", revolver(3), both, {}, pick("plantarse"), {}},
        {"agresivo pulls at 3", AGR, revolver(3), both, {}, pick("gatillo"), {one}},
        {"agresivo stands at 4", AGR, revolver(4), both, {}, pick("plantarse"), {}},
        {"the suffix keeps agresivo", "agresivo-sinpactos", revolver(3), both, {}, pick("gatillo"), {one}},
        {"a random uncut rope", EQ, guillotine(2), ropes, {2}, pick(3), {range_draw(0, 3)}},
        {"the guillotine stands at 3", EQ, guillotine(3), ropes, {}, pick("plantarse"), {}},
        {"no stand offered: a rope", EQ, guillotine(3), ropes_only, {3}, pick(5), {range_draw(0, 3)}},
    });
}

// Hits are one fewer than the cards shown, so 3, 5, 2 means two hits. The last card alone decides
// the direction.
TEST(BotCasinoDecide, HigherOrLowerStandsAfterTwoHitsAndDrawsOnlyOnAFour) {
    auto cards_shown = [](std::vector<int> c) { return view_of(decide("mayor_menor", {{"cartas", c}})); };
    const Actions all = {pick("mayor"), pick("menor"), pick("plantarse")};
    // The first guess offers no stand, as there is nothing won yet to keep.
    const Actions first = {pick("mayor"), pick("menor")};
    // Below 4 the bot says mayor and above 4 menor, both without a draw. On a 4 it takes one raw
    // number, not a ranged one, and uses its parity: 10 and 8 give mayor, 7 and 3 give menor. The
    // log tells the two kinds of draw apart, so a ranged draw of 0 or 1 would fail these rows.
    check({
        {"two hits: equilibrado stands", EQ, cards_shown({3, 5, 2}), all, {}, pick("plantarse"), {}},
        {"two hits: agresivo goes on", AGR, cards_shown({3, 5, 2}), all, {}, pick("mayor"), {}},
        {"one hit: below 4 is mayor", EQ, cards_shown({5, 2}), all, {}, pick("mayor"), {}},
        {"above 4 is menor", PRU, cards_shown({2, 6}), all, {}, pick("menor"), {}},
        {"a 4: even raw is mayor", EQ, cards_shown({6, 4}), all, {10}, pick("mayor"), {RAW}},
        {"a 4: odd raw is menor", EQ, cards_shown({6, 4}), all, {7}, pick("menor"), {RAW}},
        {"a first 4 draws", EQ, cards_shown({4}), first, {3}, pick("menor"), {RAW}},
        {"agresivo on a 4 after two hits", AGR, cards_shown({1, 3, 4}), all, {8}, pick("mayor"), {RAW}},
    });
}

// The bot draws while its total is under a limit set by its style and the dealer's card. For
// equilibrado the limit is 17 against a 7 or more and 13 against a 6.
TEST(BotCasinoDecide, TwentyOneDrawsBelowTheLimitOfItsStyleAndTheDealersCard) {
    // The secret holds the texts the seat has been shown; by default there are none, and the limit
    // alone decides.
    auto hand = [](std::vector<int> h, Json up, Strs secret = {}) {
        return view_of(decide("veintiuno", {{"hand", h}, {"dealer_up", up}}), std::move(secret));
    };
    const Actions both = {pick("pedir"), pick("plantarse")};
    const Action hit = pick("pedir"), stand = pick("plantarse");
    // Several rows pick totals that only one reading explains. Against a dealer's ace, 14 draws:
    // were the ace worth 1, the lower limit of 13 would make it stand. The hand 1, 5, 10 would be
    // 26, so the ace drops to 1 and 16 draws. A known next card replaces the limit on two-card
    // hands: 13 with an 8 to come makes 21 and draws even against a 6, while 17 with a 5 to come
    // makes 22 and stands even for agresivo.
    check({
        {"16 vs 10: equilibrado draws", EQ, hand({10, 6}, 10), both, {}, hit, {}},
        {"16 vs 10: prudente stands", PRU, hand({10, 6}, 10), both, {}, stand, {}},
        {"17 vs 10: equilibrado stands", EQ, hand({10, 7}, 10), both, {}, stand, {}},
        {"17 vs 10: agresivo draws", AGR, hand({10, 7}, 10), both, {}, hit, {}},
        {"dealer 7 keeps the limit 17", EQ, hand({10, 6}, 7), both, {}, hit, {}},
        {"dealer 6: limit 13", EQ, hand({10, 3}, 6), both, {}, stand, {}},
        {"dealer 6: 12 draws", EQ, hand({10, 2}, 6), both, {}, hit, {}},
        {"dealer 6: prudente stands on 12", PRU, hand({10, 2}, 6), both, {}, stand, {}},
        {"a dealer face is worth 10", EQ, hand({9, 6}, 12), both, {}, hit, {}},
        {"a dealer ace is worth 11", EQ, hand({10, 4}, 1), both, {}, hit, {}},
        {"an ace counts 11: soft 17 stands", EQ, hand({1, 6}, 10), both, {}, stand, {}},
        {"two aces are 12", EQ, hand({1, 1}, 6), both, {}, hit, {}},
        {"an ace drops to 1 above 21", EQ, hand({1, 5, 10}, 10), both, {}, hit, {}},
        {"an ace drops to 1: 17", EQ, hand({1, 6, 10}, 10), both, {}, stand, {}},
        {"faces are 10", EQ, hand({11, 6}, 10), both, {}, hit, {}},
        {"two faces are 20", AGR, hand({12, 13}, 10), both, {}, stand, {}},
        // Carta Marcada: the next card decides a 2-card hand.
        {"12 and an ace next stands", EQ, hand({10, 2}, 10, {MARCADA + "1."}), both, {}, stand, {}},
        {"13 and an 8 next draws", EQ, hand({10, 3}, 6, {MARCADA + "8, 1."}), both, {}, hit, {}},
        {"17 and a 4 next draws", PRU, hand({10, 7}, 10, {MARCADA + "4."}), both, {}, hit, {}},
        {"17 and a 5 next stands", AGR, hand({10, 7}, 10, {MARCADA + "5."}), both, {}, stand, {}},
        {"the first number counts", EQ, hand({6, 6}, 10, {MARCADA + "13, 2."}), both, {}, stand, {}},
        {"a face next is worth 10", EQ, hand({5, 6}, 2, {MARCADA + "12."}), both, {}, hit, {}},
        {"the last text wins", EQ, hand({6, 6}, 10, {MARCADA + "2.", MARCADA + "13."}), both, {}, stand, {}},
        {"a 3-card hand ignores the secret", EQ, hand({2, 3, 7}, 10, {MARCADA + "13."}), both, {}, hit, {}},
        {"a text without numbers gives none", EQ, hand({6, 6}, 10, {MARCADA + "."}), both, {}, hit, {}},
        {"a dice secret is no card", EQ, hand({6, 6}, 10, {ojo(2, 13)}), both, {}, hit, {}},
    });
}

// Roulette first narrows its list to the simple bets and then draws an index; the other games here
// draw over all their plain choices.
TEST(BotCasinoDecide, RouletteBetsOneOfTheSixEvenMoneyBetsAndOtherGamesOneIndex) {
    const Actions wheel = roulette_actions();
    // 45 bets, offered plain and once for each of five senses, make 270 actions. The check stops
    // the test early if the list isn't the one the rows assume.
    ASSERT_EQ(wheel.size(), 45u * 6);
    const View ruleta = view_of(decide("ruleta", {{"side", Json::array()}}));
    // Serves both the coffins and the scratch card, which offer three numbered choices each.
    const Actions coffins = {pick(0), pick(1), pick(2)};
    const Actions rats = {pick(0), pick(1), pick(2), pick(3)};
    // The range shows what was left when the bot drew: 0 to 5 out of 270 actions for roulette, and
    // 0 to 1 for the coin even with a side bet in the list. A filter applied after the draw would
    // show a wider range.
    check({
        {"roulette first", EQ, ruleta, wheel, {0}, pick({{"mitad", "falta"}}), {range_draw(0, 5)}},
        {"roulette third", AGR, ruleta, wheel, {2}, pick({{"color", "rojo"}}), {range_draw(0, 5)}},
        {"roulette last", PRU, ruleta, wheel, {5}, pick({{"mitad", "pasa"}}), {range_draw(0, 5)}},
        {"coin",
         EQ,
         view_of(decide("moneda")),
         {pick("cara"), pick("cruz")},
         {1},
         pick("cruz"),
         {range_draw(0, 1)}},
        {"rat race", PRU, view_of(decide("ratas")), rats, {3}, pick(3), {range_draw(0, 3)}},
        {"coffins", AGR, view_of(decide("ataudes")), coffins, {1}, pick(1), {range_draw(0, 2)}},
        {"scratch card", EQ, view_of(decide("rasca")), coffins, {2}, pick(2), {range_draw(0, 2)}},
        {"side bets are dropped first",
         EQ,
         view_of(decide("moneda")),
         {pick("cara"), pick("cruz"), side("ojos", "cara")},
         {1},
         pick("cruz"),
         {range_draw(0, 1)}},
    });
}

// Whatever the generator says, a roulette decision never ends in a side bet
// or in a dozen or a number.
TEST(BotCasinoDecide, RouletteNeverTakesASideBet) {
    const Actions wheel = roulette_actions();
    const View v = view_of(decide("ruleta", {{"side", Json::array()}}));
    // Here the answers come from seeded generators instead of a script, so the rule is tried on
    // numbers not picked to suit it.
    for (int64_t seed = 1; seed <= 50; ++seed) {
        RecordingDraws d(seed);
        const Action a = Bot::choose(v, wheel, EQ, d);
        EXPECT_EQ(a.type, "choose");
        // Has to be an assertion that ends the test, because the next check dereferences the
        // value.
        ASSERT_TRUE(a.value.has_value());
        // Looks the choice up by value among the engine's own simple bets, so a dozen or a single
        // number fails even though it is a legal bet.
        EXPECT_NE(std::find(Ruleta::SIMPLE().begin(), Ruleta::SIMPLE().end(), *a.value),
                  Ruleta::SIMPLE().end())
            << dump(*a.value);
        // Exactly one draw over six values: the bot must not reach a simple bet by drawing from
        // the whole list and trying again.
        EXPECT_EQ(d.log, Draws({range_draw(0, 5)}));
    }
}

// ---- dice ----

TEST(BotCasinoDice, TheOpeningBidIsOneIndexOverEveryBid) {
    // A null bid marks the opening. The rule for a standing bid has nothing to compare with, so
    // the bot's own dice don't steer the choice.
    auto opening = [](int total) {
        return view_of(decide("dados", {{"bid", nullptr}, {"total_dice", total}, {"dice", {2, 5}}}));
    };
    // Two seats hold 4 dice, which gives 4 quantities of 6 faces, 24 bids with the face changing
    // fastest. Index 23 is therefore (4,6). With three seats there are 36 bids, and index 35 is
    // (6,6). No dudo is in these lists, so the index falls on bids alone.
    check({
        {"the highest quantity is open",
         EQ,
         opening(4),
         bids_after(0, 0),
         {23},
         bid(4, 6),
         {range_draw(0, 23)}},
        {"the lowest", PRU, opening(4), bids_after(0, 0), {0}, bid(1, 1), {range_draw(0, 23)}},
        {"three seats", AGR, opening(6), bids_after(0, 0, 3), {35}, bid(6, 6), {range_draw(0, 35)}},
    });
}

// Expected counts: mine + seen + hidden / 6, with hidden = total - mine - seen.
TEST(BotCasinoDice, TheDiceRuleDoubtsOrRaisesWithoutADraw) {
    // A total of 0 leaves the key out of the pending altogether, which is how the row on a missing
    // total is made.
    auto standing = [](Json b, std::vector<int> mine, Strs secret = {}, int total = 4) {
        Json keys = {{"bid", std::move(b)}, {"dice", mine}};
        if (total > 0) keys["total_dice"] = total;
        return view_of(decide("dados", keys), std::move(secret));
    };
    const Action dudo = pick("dudo");
    // With no 6 of its own the bot expects 2/6 of a 6 among the two hidden dice, far below the
    // three that were bid.
    const View three_sixes = standing(bid_of(3, 6, 1), {2, 5});
    // Against (1,4) with [2,3]: E(4) = 1/3; (1,5) and (1,6) tie at 1/3 - 1.01.
    const View low = standing(bid_of(1, 4, 1), {2, 3});
    // The same with one 6 seen: E(4) = 1/6, E(6) = 7/6.
    const View low_seen = standing(bid_of(1, 4, 1), {2, 3}, {ojo(2, 6)});
    // Six dice, [5,1] against (2,5): the best raise (2,6) scores 2/3 - 2.02.
    const View six = standing(bid_of(2, 5, 2), {5, 1}, {}, 6);
    // Both rival dice seen as 6s: hidden 0; the best raise (3,6) scores 2 - 3.03.
    const View both_seen =
        standing(bid_of(2, 6, 1), {2, 3}, {"Bajo el cubilete de Jugador 2 hay un 6 y un 6."});
    // Two tests lead to a doubt: the bid exceeds the expected count by too much, or the best raise
    // scores too low. A raise scores its expected count minus 1.01 per die bid. Against (1,4) the
    // excess is 2/3, past agresivo's 0.4 but fine for equilibrado, which doubts at 5/6. With the
    // later text showing a 4, (1,5) scores 1/6 - 1.01 = -0.843 and (2,4) scores 7/6 - 2.02 =
    // -0.853, so the extra hundredth per die favours the smaller bid.
    check({
        {"3 sixes from a rival with 4 dice", EQ, three_sixes, bids_after(3, 6), {}, dudo, {}},
        {"a low bid: the first best raise", EQ, low, bids_after(1, 4), {}, bid(1, 5), {}},
        {"prudente raises the same", PRU, low, bids_after(1, 4), {}, bid(1, 5), {}},
        {"agresivo doubts above 0.4", AGR, low, bids_after(1, 4), {}, dudo, {}},
        {"a seen die lowers the hidden count", EQ, low_seen, bids_after(1, 4), {}, dudo, {}},
        {"a seen 6 makes the 6 the raise", PRU, low_seen, bids_after(1, 4), {}, bid(1, 6), {}},
        {"the last dice text wins",
         PRU,
         standing(bid_of(1, 4, 1), {2, 3}, {ojo(2, 6), ojo(3, 4)}),
         bids_after(1, 4),
         {},
         bid(1, 5),
         {}},
        {"the seat's digit is no die", EQ, both_seen, bids_after(2, 6), {}, bid(3, 6), {}},
        {"agresivo wants more than -0.8", AGR, both_seen, bids_after(2, 6), {}, dudo, {}},
        {"below -1.1: equilibrado doubts", EQ, six, bids_after(2, 5, 3), {}, dudo, {}},
        {"above -1.5: prudente raises", PRU, six, bids_after(2, 5, 3), {}, bid(2, 6), {}},
        {"a missing total counts 4 dice",
         EQ,
         standing(bid_of(2, 3, 1), {3, 3}, {}, 0),
         bids_after(2, 3),
         {},
         bid(3, 3),
         {}},
        // Six dice and one seen: 1 - 3/6 is just above agresivo's 0.4.
        {"agresivo doubts at 0.5",
         AGR,
         standing(bid_of(1, 4, 1), {2, 3}, {ojo(2, 6)}, 6),
         bids_after(1, 4, 3),
         {},
         dudo,
         {}},
        {"a card secret is no die",
         EQ,
         standing(bid_of(1, 4, 1), {2, 3}, {MARCADA + "6."}),
         bids_after(1, 4),
         {},
         bid(1, 5),
         {}},
    });
}

// ---- sabotage and the random style ----

TEST(BotCasinoSabotage, AlwaysSabotagesWithContraclausulaWhenOffered) {
    const View v =
        view_of(casino("sabotage", "dados", {{"from", 1}, {"options", Json::array({"sabotaje"})}}));
    const Action plain = react("sabotaje"), cc = react("sabotaje", "contraclausula");
    // The three rows use three styles and get the same behaviour, with no draw. The variant is
    // found by its meta and not by its position: in the last row another variant stands between
    // the plain card and the wanted one.
    check({
        {"with Contracláusula", EQ, v, {plain, cc, Action::decline()}, {}, cc, {}},
        {"plain", PRU, v, {plain, Action::decline()}, {}, plain, {}},
        {"Contracláusula after another variant",
         AGR,
         v,
         {plain, react("sabotaje", "sello"), cc, Action::decline()},
         {},
         cc,
         {}},
    });
}

// Each row sets up a moment where another style follows a rule, and scripts an index that leads
// elsewhere. The random style must be settled before those rules, or the choice or the draw would
// differ.
TEST(BotCasinoAzar, PicksAtRandomBeforeAnyCasinoRule) {
    const Actions wheel = roulette_actions();
    const View sab = view_of(casino("sabotage", "dados", {{"from", 1}}));
    // The ranges cover the complete lists, decline and side bets included: roulette draws from 0
    // to 269 here, not 0 to 5. Index 100 lies past the 45 plain bets, so it is a side bet, which
    // the other styles drop. After a bid of (4,5) only dudo and (4,6) remain, and index 1 raises
    // although the bot's two 1s would call for a doubt. The suffix on "azar" changes nothing.
    check({
        {"a revolver it would stand in",
         "azar",
         view_of(decide("revolver", {{"pasos", 3}})),
         {pick("gatillo"), pick("plantarse")},
         {0},
         pick("gatillo"),
         {range_draw(0, 1)}},
        {"a side bet",
         "azar",
         view_of(decide("ruleta", {{"side", Json::array()}})),
         wheel,
         {100},
         wheel[100],
         {range_draw(0, 269)}},
        {"a skill it would play",
         "azar",
         view_of(offer("dados", false, {{"dice", {1, 2}}})),
         {react("ojocubilete"), Action::decline()},
         {1},
         Action::decline(),
         {range_draw(0, 1)}},
        {"a sabotage it would make",
         "azar-sinpactos",
         sab,
         {react("sabotaje"), react("sabotaje", "contraclausula"), Action::decline()},
         {2},
         Action::decline(),
         {range_draw(0, 2)}},
        {"a dice rule it would doubt by",
         "azar",
         view_of(decide("dados", {{"bid", bid_of(4, 5, 1)}, {"dice", {1, 1}}})),
         bids_after(4, 5),
         {1},
         bid(4, 6),
         {range_draw(0, 1)}},
    });
}
