// The bot inside the casino: the game decisions, the dice rule, the skill and
// sabotage offers, each as a table of hand-made views and action lists where
// every row asserts the choice and the exact draws it takes; then a few real
// casino phases of a match, where the bot answers the engine's own pendings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ai/bot.h"
#include "core/action.h"
#include "core/casino/casino_game.h"
#include "core/casino/ruleta.h"
#include "core/game.h"
#include "core/sense_ids.h"
#include "core/view.h"
#include "support/actions.h"
#include "support/draws.h"
#include "support/events.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

namespace vesko {
// gtest prints an action by its record.
static void PrintTo(const Action& a, std::ostream* os) {
    *os << dump(a.to_json());
}
}  // namespace vesko

using namespace vesko;
using vesko::testing::bet;
using vesko::testing::cards;
using vesko::testing::Draw;
using vesko::testing::last;
using vesko::testing::range_draw;
using vesko::testing::RAW;
using vesko::testing::react;
using vesko::testing::RecordingDraws;
using vesko::testing::side;

namespace {

using Draws = std::vector<Draw>;
using Actions = std::vector<Action>;
using Strs = std::vector<std::string>;

Action pick(Json v) {
    return Action::choose(std::move(v));
}

Action bid(int q, int face) {
    return pick({{"bid", q}, {"face", face}});
}

Json bid_of(int q, int face, int seat) {
    return {{"q", q}, {"face", face}, {"seat", seat}};
}

// The dice actions after a standing bid of (q0, f0) (none: 0, 0) with `seats` seats, in the engine's order.
Actions bids_after(int q0, int f0, int seats = 2) {
    Actions out;
    if (q0 > 0) out.push_back(pick("dudo"));
    for (int q = 1; q <= 2 * seats; ++q)
        for (int f = 1; f <= 6; ++f)
            if (q > q0 || (q == q0 && f > f0)) out.push_back(bid(q, f));
    return out;
}

// The 45 roulette bets, then one side bet per bet and intact sense.
Actions roulette_actions() {
    Actions out;
    for (const Json& b : Ruleta::SIMPLE()) out.push_back(pick(b));
    for (int d = 1; d <= 3; ++d) out.push_back(pick({{"docena", d}}));
    for (int n = 1; n <= 36; ++n) out.push_back(pick({{"num", n}}));
    const std::size_t bets = out.size();
    for (std::string_view part : PARTS)
        for (std::size_t i = 0; i < bets; ++i) out.push_back(side(std::string(part), *out[i].value));
    return out;
}

// A casino pending of seat 0 in `phase` of `game`, with the game's keys.
Json casino(std::string phase, std::string game, Json keys = Json::object(), bool window = false) {
    Json p = {{"kind", "casino"},
              {"player", 0},
              {"phase", std::move(phase)},
              {"game", std::move(game)},
              {"stake", "alma"},
              {"window", window},
              {"mult", 1}};
    p.update(keys);
    return p;
}

Json decide(std::string game, Json keys = Json::object()) {
    return casino("decide", std::move(game), std::move(keys));
}

Json offer(std::string game, bool window, Json keys = Json::object()) {
    return casino("skill", std::move(game), std::move(keys), window);
}

// Seat 0's view of a 3-seat match while `pending` waits for it.
View view_of(Json pending, Strs secret = {}, int souls = 5) {
    View v;
    v.me = 0;
    v.players.resize(3);
    for (ViewPlayer& p : v.players) {
        p.souls = 5;
        p.max_souls = 5;
    }
    v.players[0].souls = souls;
    v.pending = std::move(pending);
    v.secret = std::move(secret);
    return v;
}

struct Case {
    const char* name;
    std::string style;
    View view;
    Actions actions;
    std::vector<int64_t> script;  // whole numbers the generator answers, in order
    Action want;
    Draws draws;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDraws d;
        for (int64_t w : c.script) d.wholes({w});
        EXPECT_EQ(Bot::choose(c.view, c.actions, c.style, d), c.want);
        EXPECT_EQ(d.log, c.draws);
    }
}

const std::string MARCADA = "Las próximas cartas del mazo: ";

std::string ojo(int player, int die) {
    return fmt::format("Bajo el cubilete de Jugador {} hay un {}.", player, die);
}

}  // namespace

// ---- game decisions ----

TEST(BotCasinoDecide, RevolverAndGuillotineStandFromThreeSafeSteps) {
    auto revolver = [](int pasos) {
        return view_of(decide("revolver", {{"pasos", pasos}, {"cortadas", nullptr}}));
    };
    auto guillotine = [](int pasos) {
        return view_of(decide("guillotina", {{"pasos", pasos}, {"cortadas", Json::array({1, 4})}}));
    };
    const Actions both = {pick("gatillo"), pick("plantarse")};
    const Actions ropes = {pick(0), pick(2), pick(3), pick(5), pick("plantarse")};
    const Actions ropes_only = {pick(0), pick(2), pick(3), pick(5)};
    const Draw one = range_draw(0, 0);
    check({
        {"a single pull is returned at once",
         "equilibrado",
         revolver(1),
         {pick("gatillo")},
         {},
         pick("gatillo"),
         {}},
        {"equilibrado pulls at 2", "equilibrado", revolver(2), both, {}, pick("gatillo"), {one}},
        {"equilibrado stands at 3", "equilibrado", revolver(3), both, {}, pick("plantarse"), {}},
        {"prudente stands at 3", "prudente", revolver(3), both, {}, pick("plantarse"), {}},
        {"any other style plays as equilibrado", "", revolver(3), both, {}, pick("plantarse"), {}},
        {"agresivo pulls at 3", "agresivo", revolver(3), both, {}, pick("gatillo"), {one}},
        {"agresivo stands at 4", "agresivo", revolver(4), both, {}, pick("plantarse"), {}},
        {"the suffix keeps agresivo", "agresivo-sinpactos", revolver(3), both, {}, pick("gatillo"), {one}},
        {"a random uncut rope", "equilibrado", guillotine(2), ropes, {2}, pick(3), {range_draw(0, 3)}},
        {"the guillotine stands at 3", "equilibrado", guillotine(3), ropes, {}, pick("plantarse"), {}},
        {"no stand offered: a rope",
         "equilibrado",
         guillotine(3),
         ropes_only,
         {3},
         pick(5),
         {range_draw(0, 3)}},
    });
}

TEST(BotCasinoDecide, HigherOrLowerStandsAfterTwoHitsAndDrawsOnlyOnAFour) {
    auto cards_shown = [](std::vector<int> c) { return view_of(decide("mayor_menor", {{"cartas", c}})); };
    const Actions all = {pick("mayor"), pick("menor"), pick("plantarse")};
    const Actions first = {pick("mayor"), pick("menor")};
    check({
        {"two hits: equilibrado stands",
         "equilibrado",
         cards_shown({3, 5, 2}),
         all,
         {},
         pick("plantarse"),
         {}},
        {"two hits: agresivo goes on", "agresivo", cards_shown({3, 5, 2}), all, {}, pick("mayor"), {}},
        {"one hit: below 4 is mayor", "equilibrado", cards_shown({5, 2}), all, {}, pick("mayor"), {}},
        {"above 4 is menor", "prudente", cards_shown({2, 6}), all, {}, pick("menor"), {}},
        {"a 4: even raw is mayor", "equilibrado", cards_shown({6, 4}), all, {10}, pick("mayor"), {RAW}},
        {"a 4: odd raw is menor", "equilibrado", cards_shown({6, 4}), all, {7}, pick("menor"), {RAW}},
        {"a first 4 draws", "equilibrado", cards_shown({4}), first, {3}, pick("menor"), {RAW}},
        {"agresivo on a 4 after two hits",
         "agresivo",
         cards_shown({1, 3, 4}),
         all,
         {8},
         pick("mayor"),
         {RAW}},
    });
}

TEST(BotCasinoDecide, TwentyOneDrawsBelowTheLimitOfItsStyleAndTheDealersCard) {
    auto hand = [](std::vector<int> h, Json up, Strs secret = {}) {
        return view_of(decide("veintiuno", {{"hand", h}, {"dealer_up", up}}), std::move(secret));
    };
    const Actions both = {pick("pedir"), pick("plantarse")};
    const Action hit = pick("pedir"), stand = pick("plantarse");
    check({
        {"16 vs 10: equilibrado draws", "equilibrado", hand({10, 6}, 10), both, {}, hit, {}},
        {"16 vs 10: prudente stands", "prudente", hand({10, 6}, 10), both, {}, stand, {}},
        {"17 vs 10: equilibrado stands", "equilibrado", hand({10, 7}, 10), both, {}, stand, {}},
        {"17 vs 10: agresivo draws", "agresivo", hand({10, 7}, 10), both, {}, hit, {}},
        {"dealer 7 keeps the limit 17", "equilibrado", hand({10, 6}, 7), both, {}, hit, {}},
        {"dealer 6: limit 13", "equilibrado", hand({10, 3}, 6), both, {}, stand, {}},
        {"dealer 6: 12 draws", "equilibrado", hand({10, 2}, 6), both, {}, hit, {}},
        {"dealer 6: prudente stands on 12", "prudente", hand({10, 2}, 6), both, {}, stand, {}},
        {"a dealer face is worth 10", "equilibrado", hand({9, 6}, 12), both, {}, hit, {}},
        {"a dealer ace is worth 11", "equilibrado", hand({10, 4}, 1), both, {}, hit, {}},
        {"an ace counts 11: soft 17 stands", "equilibrado", hand({1, 6}, 10), both, {}, stand, {}},
        {"two aces are 12", "equilibrado", hand({1, 1}, 6), both, {}, hit, {}},
        {"an ace drops to 1 above 21", "equilibrado", hand({1, 5, 10}, 10), both, {}, hit, {}},
        {"an ace drops to 1: 17", "equilibrado", hand({1, 6, 10}, 10), both, {}, stand, {}},
        {"faces are 10", "equilibrado", hand({11, 6}, 10), both, {}, hit, {}},
        {"two faces are 20", "agresivo", hand({12, 13}, 10), both, {}, stand, {}},
        // Carta Marcada: the next card decides a 2-card hand.
        {"12 and an ace next stands",
         "equilibrado",
         hand({10, 2}, 10, {MARCADA + "1."}),
         both,
         {},
         stand,
         {}},
        {"13 and an 8 next draws", "equilibrado", hand({10, 3}, 6, {MARCADA + "8, 1."}), both, {}, hit, {}},
        {"17 and a 4 next draws", "prudente", hand({10, 7}, 10, {MARCADA + "4."}), both, {}, hit, {}},
        {"17 and a 5 next stands", "agresivo", hand({10, 7}, 10, {MARCADA + "5."}), both, {}, stand, {}},
        {"the first number counts",
         "equilibrado",
         hand({6, 6}, 10, {MARCADA + "13, 2."}),
         both,
         {},
         stand,
         {}},
        {"a face next is worth 10", "equilibrado", hand({5, 6}, 2, {MARCADA + "12."}), both, {}, hit, {}},
        {"the last text wins",
         "equilibrado",
         hand({6, 6}, 10, {MARCADA + "2.", MARCADA + "13."}),
         both,
         {},
         stand,
         {}},
        {"a 3-card hand ignores the secret",
         "equilibrado",
         hand({2, 3, 7}, 10, {MARCADA + "13."}),
         both,
         {},
         hit,
         {}},
        {"a text without numbers gives none",
         "equilibrado",
         hand({6, 6}, 10, {MARCADA + "."}),
         both,
         {},
         hit,
         {}},
        {"a dice secret is no card", "equilibrado", hand({6, 6}, 10, {ojo(2, 13)}), both, {}, hit, {}},
    });
}

TEST(BotCasinoDecide, RouletteBetsOneOfTheSixEvenMoneyBetsAndOtherGamesOneIndex) {
    const Actions wheel = roulette_actions();
    ASSERT_EQ(wheel.size(), 45u * 6);
    const View ruleta = view_of(decide("ruleta", {{"side", Json::array()}}));
    const Actions coffins = {pick(0), pick(1), pick(2)};
    const Actions rats = {pick(0), pick(1), pick(2), pick(3)};
    check({
        {"roulette first", "equilibrado", ruleta, wheel, {0}, pick({{"mitad", "falta"}}), {range_draw(0, 5)}},
        {"roulette third", "agresivo", ruleta, wheel, {2}, pick({{"color", "rojo"}}), {range_draw(0, 5)}},
        {"roulette last", "prudente", ruleta, wheel, {5}, pick({{"mitad", "pasa"}}), {range_draw(0, 5)}},
        {"coin",
         "equilibrado",
         view_of(decide("moneda")),
         {pick("cara"), pick("cruz")},
         {1},
         pick("cruz"),
         {range_draw(0, 1)}},
        {"rat race", "prudente", view_of(decide("ratas")), rats, {3}, pick(3), {range_draw(0, 3)}},
        {"coffins", "agresivo", view_of(decide("ataudes")), coffins, {1}, pick(1), {range_draw(0, 2)}},
        {"scratch card", "equilibrado", view_of(decide("rasca")), coffins, {2}, pick(2), {range_draw(0, 2)}},
    });
}

// Whatever the generator says, a roulette decision never ends in a side bet
// or in a dozen or a number.
TEST(BotCasinoDecide, RouletteNeverTakesASideBet) {
    const Actions wheel = roulette_actions();
    const View v = view_of(decide("ruleta", {{"side", Json::array()}}));
    for (int64_t seed = 1; seed <= 50; ++seed) {
        RecordingDraws d(seed);
        const Action a = Bot::choose(v, wheel, "equilibrado", d);
        EXPECT_EQ(a.type, "choose");
        ASSERT_TRUE(a.value.has_value());
        EXPECT_NE(std::find(Ruleta::SIMPLE().begin(), Ruleta::SIMPLE().end(), *a.value),
                  Ruleta::SIMPLE().end())
            << dump(*a.value);
        EXPECT_EQ(d.log, Draws({range_draw(0, 5)}));
    }
}

// ---- dice ----

TEST(BotCasinoDice, TheOpeningBidIsOneIndexOverEveryBid) {
    auto opening = [](int total) {
        return view_of(decide("dados", {{"bid", nullptr}, {"total_dice", total}, {"dice", {2, 5}}}));
    };
    check({
        {"the highest quantity is open",
         "equilibrado",
         opening(4),
         bids_after(0, 0),
         {23},
         bid(4, 6),
         {range_draw(0, 23)}},
        {"the lowest", "prudente", opening(4), bids_after(0, 0), {0}, bid(1, 1), {range_draw(0, 23)}},
        {"three seats", "agresivo", opening(6), bids_after(0, 0, 3), {35}, bid(6, 6), {range_draw(0, 35)}},
    });
}

// Expected counts: mine + seen + hidden / 6, with hidden = total - mine - seen.
TEST(BotCasinoDice, TheDiceRuleDoubtsOrRaisesWithoutADraw) {
    auto standing = [](Json b, std::vector<int> mine, Strs secret = {}, int total = 4) {
        Json keys = {{"bid", std::move(b)}, {"dice", mine}};
        if (total > 0) keys["total_dice"] = total;
        return view_of(decide("dados", keys), std::move(secret));
    };
    const Action dudo = pick("dudo");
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
    check({
        {"3 sixes from a rival with 4 dice", "equilibrado", three_sixes, bids_after(3, 6), {}, dudo, {}},
        {"a low bid: the first best raise", "equilibrado", low, bids_after(1, 4), {}, bid(1, 5), {}},
        {"prudente raises the same", "prudente", low, bids_after(1, 4), {}, bid(1, 5), {}},
        {"agresivo doubts above 0.4", "agresivo", low, bids_after(1, 4), {}, dudo, {}},
        {"a seen die lowers the hidden count", "equilibrado", low_seen, bids_after(1, 4), {}, dudo, {}},
        {"a seen 6 makes the 6 the raise", "prudente", low_seen, bids_after(1, 4), {}, bid(1, 6), {}},
        {"the last dice text wins",
         "prudente",
         standing(bid_of(1, 4, 1), {2, 3}, {ojo(2, 6), ojo(3, 4)}),
         bids_after(1, 4),
         {},
         bid(1, 5),
         {}},
        {"the seat's digit is no die", "equilibrado", both_seen, bids_after(2, 6), {}, bid(3, 6), {}},
        {"agresivo wants more than -0.8", "agresivo", both_seen, bids_after(2, 6), {}, dudo, {}},
        {"below -1.1: equilibrado doubts", "equilibrado", six, bids_after(2, 5, 3), {}, dudo, {}},
        {"above -1.5: prudente raises", "prudente", six, bids_after(2, 5, 3), {}, bid(2, 6), {}},
        {"a missing total counts 4 dice",
         "equilibrado",
         standing(bid_of(2, 3, 1), {3, 3}, {}, 0),
         bids_after(2, 3),
         {},
         bid(3, 3),
         {}},
        {"a card secret is no die",
         "equilibrado",
         standing(bid_of(1, 4, 1), {2, 3}, {MARCADA + "6."}),
         bids_after(1, 4),
         {},
         bid(1, 5),
         {}},
    });
}

// ---- skills ----

TEST(BotCasinoSkills, EachSkillScoresItsMoment) {
    const Action no = Action::decline();
    auto twenty_one = [](bool window, std::vector<int> hand, Json up = 10) {
        return view_of(offer("veintiuno", window, {{"hand", hand}, {"dealer_up", up}}));
    };
    auto wheel = [](int slot) {
        return view_of(
            offer("ruleta", true, {{"slot", slot}, {"bet", {{"num", 5}}}, {"side", Json::array()}}));
    };
    auto ghost = [](int souls, std::string stake, bool window = true) {
        Json p = offer("veintiuno", window, {{"hand", {10, 9, 5}}, {"dealer_up", 10}});
        p["stake"] = stake;
        return view_of(p, {}, souls);
    };
    const Action ojo = react("ojocubilete"), marcada = react("cartamarcada"), asm_ = react("asmanga");
    const Action banca = react("bancasudorosa"), doble = react("dobleonada"),
                 ghost_card = react("fantasmacasino");
    const View dice = view_of(offer("dados", false, {{"bid", nullptr}, {"total_dice", 4}, {"dice", {1, 2}}}));
    const View dice_window =
        view_of(offer("dados", true, {{"bid", bid_of(1, 2, 1)}, {"total_dice", 4}, {"dice", {1, 2}}}));
    check({
        {"Ojo before a decision", "equilibrado", dice, {ojo, no}, {}, ojo, {}},
        {"Ojo in a window", "equilibrado", dice_window, {ojo, no}, {}, no, {}},
        {"Carta Marcada before a decision",
         "prudente",
         twenty_one(false, {10, 2}),
         {marcada, no},
         {},
         marcada,
         {}},
        {"Carta Marcada in a window", "equilibrado", twenty_one(true, {10, 2}), {marcada, no}, {}, no, {}},
        {"Amplificador adds 0.2",
         "equilibrado",
         dice,
         {ojo, react("ojocubilete", "amplificador"), react("ojocubilete", "sello"), no},
         {},
         react("ojocubilete", "amplificador"),
         {}},
        {"Sello adds 0.1",
         "equilibrado",
         dice,
         {ojo, react("ojocubilete", "sello"), no},
         {},
         react("ojocubilete", "sello"),
         {}},
        {"no bonus on nothing",
         "agresivo",
         twenty_one(false, {10, 5}),
         {asm_, react("asmanga", "amplificador"), react("asmanga", "sello"), no},
         {},
         no,
         {}},
        {"As en la Manga: low last card", "equilibrado", twenty_one(true, {10, 5}), {asm_, no}, {}, asm_, {}},
        {"As en la Manga: a face last", "equilibrado", twenty_one(true, {5, 13}), {asm_, no}, {}, no, {}},
        {"As en la Manga: an ace last is 11",
         "equilibrado",
         twenty_one(true, {1, 1}),
         {asm_, no},
         {},
         no,
         {}},
        {"As en la Manga: above 17", "equilibrado", twenty_one(true, {10, 3, 5}), {asm_, no}, {}, no, {}},
        {"As en la Manga: 6 last", "equilibrado", twenty_one(true, {10, 6}), {asm_, no}, {}, no, {}},
        {"Banca: 17 vs 6", "equilibrado", twenty_one(true, {10, 7}, 6), {banca, no}, {}, banca, {}},
        {"Banca: dealer 5", "equilibrado", twenty_one(true, {10, 7}, 5), {banca, no}, {}, no, {}},
        {"Banca: dealer missing counts 5",
         "equilibrado",
         twenty_one(true, {10, 7}, nullptr),
         {banca, no},
         {},
         no,
         {}},
        {"Banca: dealer ace", "equilibrado", twenty_one(true, {10, 7}, 1), {banca, no}, {}, banca, {}},
        {"Banca: 16", "equilibrado", twenty_one(true, {10, 6}, 10), {banca, no}, {}, no, {}},
        {"Banca: bust", "equilibrado", twenty_one(true, {10, 7, 5}, 10), {banca, no}, {}, no, {}},
        {"Banca: before a decision", "equilibrado", twenty_one(false, {10, 7}, 10), {banca, no}, {}, no, {}},
        {"Doble o Nada at 19", "equilibrado", twenty_one(true, {10, 9}), {doble, no}, {}, doble, {}},
        {"Doble o Nada at 21", "equilibrado", twenty_one(true, {1, 13}), {doble, no}, {}, doble, {}},
        {"Doble o Nada at 18", "equilibrado", twenty_one(true, {10, 8}), {doble, no}, {}, no, {}},
        {"Doble o Nada before a decision",
         "equilibrado",
         twenty_one(false, {10, 9}),
         {doble, no},
         {},
         no,
         {}},
        {"Doble o Nada in a dice window", "equilibrado", dice_window, {doble, no}, {}, no, {}},
        {"the highest wins", "equilibrado", twenty_one(true, {10, 9}), {doble, banca, no}, {}, banca, {}},
        {"Amplificador lifts it over",
         "equilibrado",
         twenty_one(true, {10, 9}),
         {doble, react("dobleonada", "amplificador"), banca, no},
         {},
         react("dobleonada", "amplificador"),
         {}},
        {"the first of equals",
         "equilibrado",
         twenty_one(true, {10, 2, 5}, 6),
         {asm_, banca, no},
         {},
         asm_,
         {}},
        {"the first of equals, swapped",
         "equilibrado",
         twenty_one(true, {10, 2, 5}, 6),
         {banca, asm_, no},
         {},
         banca,
         {}},
        {"Casilla Maldita on 0",
         "equilibrado",
         wheel(0),
         {react("casillamaldita"), no},
         {},
         react("casillamaldita"),
         {}},
        {"Casilla Maldita off 0", "equilibrado", wheel(7), {react("casillamaldita"), no}, {}, no, {}},
        {"Moneda Doble in a window",
         "equilibrado",
         view_of(offer("moneda", true, {{"call", "cara"}})),
         {react("monedadoble"), no},
         {},
         react("monedadoble"),
         {}},
        {"Moneda Doble before",
         "equilibrado",
         view_of(offer("moneda", false)),
         {react("monedadoble"), no},
         {},
         no,
         {}},
        {"Fantasma with 3 souls on a sense",
         "equilibrado",
         ghost(3, "parte"),
         {ghost_card, no},
         {},
         ghost_card,
         {}},
        {"Fantasma with 2 souls", "agresivo", ghost(2, "parte"), {ghost_card, no}, {}, no, {}},
        {"Fantasma on a soul", "equilibrado", ghost(5, "alma"), {ghost_card, no}, {}, no, {}},
        {"Fantasma before a decision", "equilibrado", ghost(5, "parte", false), {ghost_card, no}, {}, no, {}},
        {"an unknown card", "equilibrado", dice, {react("garra"), no}, {}, no, {}},
    });
}

// The ball moves one pocket per step (two with Amplificador) along the wheel:
// 17 sits between 25 and 34, with 2 and 6 one further.
TEST(BotCasinoSkills, BolaPesadaMovesTheBallOntoTheBet) {
    auto wheel = [](int slot, Json b) {
        return view_of(
            offer("ruleta", true, {{"slot", slot}, {"bet", std::move(b)}, {"side", Json::array()}}));
    };
    auto dir = [](int d, std::string meta = "") {
        return react("bolapesada", std::move(meta), {{"dir", d}});
    };
    const Actions variants = {dir(-1), dir(-1, "amplificador"), dir(1), dir(1, "amplificador"),
                              Action::decline()};
    check({
        {"one step onto the number", "equilibrado", wheel(17, {{"num", 34}}), variants, {}, dir(1), {}},
        {"two steps onto the number",
         "equilibrado",
         wheel(17, {{"num", 6}}),
         variants,
         {},
         dir(1, "amplificador"),
         {}},
        {"two steps back", "equilibrado", wheel(17, {{"num", 2}}), variants, {}, dir(-1, "amplificador"), {}},
        {"either way: the first", "equilibrado", wheel(17, {{"color", "rojo"}}), variants, {}, dir(-1), {}},
        {"the bet already wins",
         "equilibrado",
         wheel(17, {{"color", "negro"}}),
         variants,
         {},
         Action::decline(),
         {}},
        {"around the wheel's start", "equilibrado", wheel(0, {{"num", 26}}), variants, {}, dir(-1), {}},
        {"around the wheel's end",
         "equilibrado",
         wheel(26, {{"num", 32}}),
         variants,
         {},
         dir(1, "amplificador"),
         {}},
        {"no ball shown",
         "equilibrado",
         view_of(offer("ruleta", false, {{"side", Json::array()}})),
         variants,
         {},
         Action::decline(),
         {}},
    });
}

// Dado Cargado variants: die 0, then die 1, each with values 1 to 6 (each
// followed by its Amplificador variant when the hand holds one).
TEST(BotCasinoSkills, DadoCargadoHelpsTheBidOrHurtsTheRivals) {
    auto variants = [](bool amp) {
        Actions out;
        for (int die = 0; die < 2; ++die)
            for (int v = 1; v <= 6; ++v) {
                out.push_back(react("dadocargado", "", {{"die", die}, {"value", v}}));
                if (amp) out.push_back(react("dadocargado", "amplificador", {{"die", die}, {"value", v}}));
            }
        out.push_back(Action::decline());
        return out;
    };
    auto load = [](int die, int v, std::string meta = "") {
        return react("dadocargado", std::move(meta), {{"die", die}, {"value", v}});
    };
    auto window = [](int bidder, std::vector<int> mine, bool window = true) {
        return view_of(
            offer("dados", window, {{"bid", bid_of(2, 4, bidder)}, {"total_dice", 4}, {"dice", mine}}));
    };
    const Action no = Action::decline();
    check({
        {"own bid: the first die becomes the face",
         "equilibrado",
         window(0, {2, 5}),
         variants(false),
         {},
         load(0, 4),
         {}},
        {"own bid: the die not showing it",
         "equilibrado",
         window(0, {4, 5}),
         variants(false),
         {},
         load(1, 4),
         {}},
        {"own bid: both show it", "equilibrado", window(0, {4, 4}), variants(false), {}, no, {}},
        {"a rival's bid: the die showing it changes",
         "equilibrado",
         window(1, {5, 4}),
         variants(false),
         {},
         load(1, 1),
         {}},
        {"a rival's bid: none shows it", "equilibrado", window(1, {2, 5}), variants(false), {}, no, {}},
        {"amplified, own bid: fewer than 2 show it",
         "equilibrado",
         window(0, {4, 5}),
         variants(true),
         {},
         load(0, 4, "amplificador"),
         {}},
        {"amplified, own bid: both show it", "equilibrado", window(0, {4, 4}), variants(true), {}, no, {}},
        {"amplified, a rival's bid: any die shows it",
         "equilibrado",
         window(1, {2, 4}),
         variants(true),
         {},
         load(0, 1, "amplificador"),
         {}},
        {"amplified, a rival's bid: none shows it",
         "equilibrado",
         window(1, {2, 5}),
         variants(true),
         {},
         no,
         {}},
        {"before a decision", "equilibrado", window(0, {2, 5}, false), variants(true), {}, no, {}},
        {"no standing bid",
         "equilibrado",
         view_of(offer("dados", true, {{"bid", nullptr}, {"total_dice", 4}, {"dice", {2, 5}}})),
         variants(false),
         {},
         no,
         {}},
        {"no own dice",
         "equilibrado",
         view_of(offer("dados", true, {{"bid", bid_of(2, 4, 0)}, {"total_dice", 4}})),
         variants(false),
         {},
         no,
         {}},
    });
}

TEST(BotCasinoSkills, CubileteDobleRerollsWhenTheDiceWorkAgainstTheBot) {
    auto window = [](int bidder, std::vector<int> mine, bool window = true) {
        return view_of(
            offer("dados", window, {{"bid", bid_of(2, 3, bidder)}, {"total_dice", 4}, {"dice", mine}}));
    };
    const Action cub = react("cubiletedoble"), no = Action::decline();
    const Action loaded = react("dadocargado", "", {{"die", 0}, {"value", 3}});
    check({
        {"own bid, no die shows it", "equilibrado", window(0, {1, 2}), {cub, no}, {}, cub, {}},
        {"own bid, a die shows it", "equilibrado", window(0, {3, 2}), {cub, no}, {}, no, {}},
        {"a rival's bid, a die shows it", "equilibrado", window(1, {2, 3}), {cub, no}, {}, cub, {}},
        {"a rival's bid, none shows it", "equilibrado", window(1, {1, 2}), {cub, no}, {}, no, {}},
        {"before a decision", "equilibrado", window(0, {1, 2}, false), {cub, no}, {}, no, {}},
        {"Dado Cargado scores higher", "equilibrado", window(0, {1, 2}), {cub, loaded, no}, {}, loaded, {}},
    });
}

// ---- sabotage and the random style ----

TEST(BotCasinoSabotage, AlwaysSabotagesWithContraclausulaWhenOffered) {
    const View v =
        view_of(casino("sabotage", "dados", {{"from", 1}, {"options", Json::array({"sabotaje"})}}));
    const Action plain = react("sabotaje"), cc = react("sabotaje", "contraclausula");
    check({
        {"with Contracláusula", "equilibrado", v, {plain, cc, Action::decline()}, {}, cc, {}},
        {"plain", "prudente", v, {plain, Action::decline()}, {}, plain, {}},
        {"Contracláusula after another variant",
         "agresivo",
         v,
         {plain, react("sabotaje", "sello"), cc, Action::decline()},
         {},
         cc,
         {}},
    });
}

TEST(BotCasinoAzar, PicksAtRandomBeforeAnyCasinoRule) {
    const Actions wheel = roulette_actions();
    const View sab = view_of(casino("sabotage", "dados", {{"from", 1}}));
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

// ---- real casino phases ----

namespace {

const Json QUIET = {{"auto_pass", false}, {"laws", false}};

// A 3-seat match at seat 0's turn with 2 PA and the given hands.
std::unique_ptr<Game> table(std::vector<std::vector<Card>> hands) {
    auto g = std::make_unique<Game>(3, 5, QUIET);
    g->pa = 2;
    for (int s = 0; s < 3; ++s) g->players[s].hand = s < int(hands.size()) ? hands[s] : std::vector<Card>{};
    return g;
}

bool in_casino(const Game& g) {
    return g.pending.value("kind", "") == "casino" && GameProbe::cas(g);
}

// An action in short: a choice by its value, a reaction by its card and meta.
std::string brief(const Action& a) {
    if (a.type == "choose" && a.value)
        return a.value->is_string() ? a.value->get<std::string>() : dump(*a.value);
    if (a.type == "react") return "react " + a.card.value_or("") + (a.meta ? "+" + *a.meta : "");
    return a.type;
}

// The bot answers every casino decision until the phase ends; one line per
// decision: "seat phase choice", then each draw it took.
Strs bot_plays(Game& g, std::string_view style, RecordingDraws& d) {
    Strs out;
    for (int i = 0; i < 40 && in_casino(g); ++i) {
        const int seat = g.pending.value("player", -1);
        const std::string phase = g.pending.value("phase", "");
        const std::size_t mark = d.log.size();
        const Action a = Bot::choose(g.view(seat), g.legal_actions(), style, d);
        std::string line = fmt::format("{} {} {}", seat, phase, brief(a));
        for (std::size_t k = mark; k < d.log.size(); ++k) line += " " + ::testing::PrintToString(d.log[k]);
        out.push_back(line);
        if (!g.apply(a).accepted) {
            ADD_FAILURE() << "refused " << dump(a.to_json());
            break;
        }
    }
    EXPECT_FALSE(GameProbe::cas(g)) << "the casino phase did not end";
    return out;
}

}  // namespace

// The revolver's bullet sits in the last chamber: three safe pulls, the third
// of them a choice, then the stand.
TEST(BotCasinoMatch, ARevolverBetPullsThenStands) {
    auto g = table({{}});
    ASSERT_TRUE(g->apply(bet("revolver")).accepted);
    GameProbe{*g}.cas()->cg->set_value("mala", 5);
    RecordingDraws d;
    EXPECT_EQ(bot_plays(*g, "equilibrado", d), Strs({"0 decide gatillo", "0 decide gatillo",
                                                     "0 decide gatillo range[0,0]", "0 decide plantarse"}));
    EXPECT_EQ(last(*g, "casino_end")["msg"], "Te plantas y cobras.");
    EXPECT_EQ(g->players[0].souls, 5);
}

TEST(BotCasinoMatch, ARouletteBetIgnoresTheSideBets) {
    auto g = table({{}});
    ASSERT_TRUE(g->apply(bet("ruleta")).accepted);
    ASSERT_EQ(g->legal_actions().size(), 45u * 6);
    RecordingDraws d;
    d.wholes({3});
    EXPECT_EQ(bot_plays(*g, "equilibrado", d), Strs({R"(0 decide {"color":"negro"} range[0,5])"}));
}

// Seat 0 sees one of seat 1's dice through Ojo en el Cubilete, opens at
// random, and from then on both seats follow the dice rule without a draw.
TEST(BotCasinoMatch, ADiceBetFollowsTheDiceRuleAfterTheOpening) {
    auto g = table({cards({"ojocubilete"})});
    ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
    GameProbe{*g}.cas()->cg->set_value("dice", {{"0", {2, 3}}, {"1", {6, 6}}});
    RecordingDraws d;
    d.wholes({3});
    EXPECT_EQ(bot_plays(*g, "equilibrado", d), Strs({
                                                   "0 skill react ojocubilete",
                                                   R"(0 decide {"bid":1,"face":4} range[0,23])",
                                                   R"(1 decide {"bid":1,"face":6})",
                                                   R"(0 decide {"bid":2,"face":2})",
                                                   "1 decide dudo",
                                               }));
    // One 2 against a bid of two: the bidder loses its soul.
    EXPECT_EQ(last(*g, "casino_end")["kind"], "dados");
    EXPECT_EQ(g->players[0].souls, 4);
    EXPECT_EQ(g->players[1].souls, 5);
}

// Carta Marcada shows an ace on top; with 12 the ace counts 11, so the bot
// stands where it would otherwise draw.
TEST(BotCasinoMatch, CartaMarcadaStandsOnTwelveBeforeAnAce) {
    auto g = table({cards({"cartamarcada"})});
    ASSERT_TRUE(g->apply(bet("veintiuno")).accepted);
    CasinoGame& cg = *GameProbe{*g}.cas()->cg;
    cg.set_value("player", {10, 2});
    cg.set_value("dealer", {10, 7});
    Json deck = cg.peek("deck");
    deck.push_back(1);
    cg.set_value("deck", deck);
    RecordingDraws d;
    ASSERT_EQ(g->pending["phase"], "skill");
    const Action play = Bot::choose(g->view(0), g->legal_actions(), "equilibrado", d);
    EXPECT_EQ(play, react("cartamarcada"));
    ASSERT_TRUE(g->apply(play).accepted);
    EXPECT_EQ(g->view(0).secret, Strs({"Las próximas cartas del mazo: 1."}));
    ASSERT_EQ(g->pending["phase"], "decide");
    const Action choice = Bot::choose(g->view(0), g->legal_actions(), "equilibrado", d);
    EXPECT_EQ(choice, pick("plantarse"));
    EXPECT_TRUE(d.log.empty());
    ASSERT_TRUE(g->apply(choice).accepted);
    EXPECT_FALSE(GameProbe{*g}.cas());
}

// Seat 0 declines Doble o Nada outside a twenty-one window; played anyway,
// it meets seat 1's sabotage with Contracláusula.
TEST(BotCasinoMatch, TheRivalSabotagesAPlayedSkill) {
    auto g = table({cards({"dobleonada"}), cards({"sabotaje", "contraclausula", "cubiletedoble"})});
    ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
    RecordingDraws d;
    ASSERT_EQ(g->pending["phase"], "skill");
    EXPECT_EQ(Bot::choose(g->view(0), g->legal_actions(), "agresivo", d), Action::decline());
    ASSERT_TRUE(g->apply(react("dobleonada")).accepted);
    ASSERT_EQ(g->pending["phase"], "sabotage");
    ASSERT_EQ(g->pending["player"], 1);
    const Action sab = Bot::choose(g->view(1), g->legal_actions(), "prudente", d);
    EXPECT_EQ(sab, react("sabotaje", "contraclausula"));
    EXPECT_TRUE(d.log.empty());
    ASSERT_TRUE(g->apply(sab).accepted);
    EXPECT_EQ(last(*g, "skill_annul")["player"], 0);
}

// A bust on a sense: Fantasma del Casino saves it only for a bot with 3 souls or more.
TEST(BotCasinoMatch, FantasmaInTheBustWindowNeedsThreeSouls) {
    for (const int souls : {5, 3, 2}) {
        SCOPED_TRACE(souls);
        auto g = table({cards({"sangrefresca", "fantasmacasino", "dobleonada"})});
        g->players[0].souls = souls;
        ASSERT_TRUE(
            g->apply(vesko::testing::pact_play("sangrefresca", -1, {{"game", "veintiuno"}})).accepted);
        ASSERT_EQ(g->pending["phase"], "skill");
        RecordingDraws d;
        // Neither skill helps before the first decision.
        EXPECT_EQ(Bot::choose(g->view(0), g->legal_actions(), "equilibrado", d), Action::decline());
        ASSERT_TRUE(g->apply(Action::decline()).accepted);
        CasinoGame& cg = *GameProbe{*g}.cas()->cg;
        cg.set_value("player", {10, 9});
        Json deck = cg.peek("deck");
        deck.push_back(5);
        cg.set_value("deck", deck);
        ASSERT_TRUE(g->apply(pick("pedir")).accepted);
        ASSERT_EQ(g->pending["window"], true);
        ASSERT_EQ(g->pending["stake"], "parte");
        const Action a = Bot::choose(g->view(0), g->legal_actions(), "equilibrado", d);
        EXPECT_EQ(a, souls >= 3 ? react("fantasmacasino") : Action::decline());
        EXPECT_TRUE(d.log.empty());
        ASSERT_TRUE(g->apply(a).accepted);
        EXPECT_FALSE(GameProbe{*g}.cas());
    }
}
