// The bot's casino skill offers as tables: each skill's score at its moment,
// the bonus of Amplificador and Sello, and the choice among several skills.
#include <gtest/gtest.h>

#include <vector>

#include "ai/bot_casino_cases.h"

using namespace vesko;
using namespace vesko::testing::bot_casino;
using vesko::testing::react;

// Scores stay hidden, so each row fixes them by what the bot prefers: a skill played over the
// decline scored something, and one declined scored nothing. Rows that offer several skills pin
// their order. The script and the expected draws are empty throughout, so answering an offer must
// not touch the generator.
TEST(BotCasinoSkills, EachSkillScoresItsMoment) {
    const Action no = Action::decline();
    // The order of the hand matters, since As en la Manga looks at the last card as well as the
    // total. The dealer's card is Json rather than int so that a row can pass null for a card not
    // shown.
    auto twenty_one = [](bool window, std::vector<int> hand, Json up = 10) {
        return view_of(offer("veintiuno", window, {{"hand", hand}, {"dealer_up", up}}));
    };
    // The bet stays on number 5, so slots 0 and 7 both lose it. Casilla Maldita is played on 0
    // only, which shows that the zero triggers it and not a lost bet.
    auto wheel = [](int slot) {
        return view_of(
            offer("ruleta", true, {{"slot", slot}, {"bet", {{"num", 5}}}, {"side", Json::array()}}));
    };
    // The hand is 10 + 9 + 5 = 24, a bust. The stake has to be overwritten after the call because
    // the shared builder puts "alma" in each pending. Souls, stake and window vary one at a time,
    // so each declined row breaks a single condition.
    auto ghost = [](int souls, std::string stake, bool window = true) {
        Json p = offer("veintiuno", window, {{"hand", {10, 9, 5}}, {"dealer_up", 10}});
        p["stake"] = stake;
        return view_of(p, {}, souls);
    };
    // The local name hides the shared helper that builds the dice secret, so that helper can't be
    // called by its short name in this test. The underscore in asm_ is needed because asm is a C++
    // keyword.
    const Action ojo = react("ojocubilete"), marcada = react("cartamarcada"), asm_ = react("asmanga");
    const Action banca = react("bancasudorosa"), doble = react("dobleonada"),
                 ghost_card = react("fantasmacasino");
    // The null bid with the window closed is the moment before a decision, the one at which Ojo is
    // worth playing.
    const View dice = view_of(offer("dados", false, {{"bid", nullptr}, {"total_dice", 4}, {"dice", {1, 2}}}));
    // The same dice with a rival's bid of one 2 standing and the window open. Here Ojo and Doble o
    // Nada must both be declined.
    const View dice_window =
        view_of(offer("dados", true, {{"bid", bid_of(1, 2, 1)}, {"total_dice", 4}, {"dice", {1, 2}}}));
    // Limits are tested from both sides: Banca plays on 17 against a 6 but not on 16 or against a
    // 5, and Doble o Nada plays on 19 but not on 18. At 19 Banca beats Doble although listed
    // second, yet the amplified Doble beats Banca, so the gap between them is at most the bonus of
    // 0.2. The hand 10, 2, 5 totals 17 and ends in a 5, which suits As en la Manga and Banca
    // equally, so list order decides; the swapped row proves it.
    check({
        {"Ojo before a decision", EQ, dice, {ojo, no}, {}, ojo, {}},
        {"Ojo in a window", EQ, dice_window, {ojo, no}, {}, no, {}},
        {"Carta Marcada before a decision", PRU, twenty_one(false, {10, 2}), {marcada, no}, {}, marcada, {}},
        {"Carta Marcada in a window", EQ, twenty_one(true, {10, 2}), {marcada, no}, {}, no, {}},
        {"Amplificador adds 0.2",
         EQ,
         dice,
         {ojo, react("ojocubilete", "amplificador"), react("ojocubilete", "sello"), no},
         {},
         react("ojocubilete", "amplificador"),
         {}},
        {"Sello adds 0.1",
         EQ,
         dice,
         {ojo, react("ojocubilete", "sello"), no},
         {},
         react("ojocubilete", "sello"),
         {}},
        {"no bonus on nothing",
         AGR,
         twenty_one(false, {10, 5}),
         {asm_, react("asmanga", "amplificador"), react("asmanga", "sello"), no},
         {},
         no,
         {}},
        {"As en la Manga: low last card", EQ, twenty_one(true, {10, 5}), {asm_, no}, {}, asm_, {}},
        {"As en la Manga: a face last", EQ, twenty_one(true, {5, 13}), {asm_, no}, {}, no, {}},
        {"As en la Manga: an ace last is 11", EQ, twenty_one(true, {1, 1}), {asm_, no}, {}, no, {}},
        {"As en la Manga: above 17", EQ, twenty_one(true, {10, 3, 5}), {asm_, no}, {}, no, {}},
        {"As en la Manga: 6 last", EQ, twenty_one(true, {10, 6}), {asm_, no}, {}, no, {}},
        {"Banca: 17 vs 6", EQ, twenty_one(true, {10, 7}, 6), {banca, no}, {}, banca, {}},
        {"Banca: dealer 5", EQ, twenty_one(true, {10, 7}, 5), {banca, no}, {}, no, {}},
        {"Banca: dealer missing counts 5", EQ, twenty_one(true, {10, 7}, nullptr), {banca, no}, {}, no, {}},
        {"Banca: dealer ace", EQ, twenty_one(true, {10, 7}, 1), {banca, no}, {}, banca, {}},
        {"Banca: 16", EQ, twenty_one(true, {10, 6}, 10), {banca, no}, {}, no, {}},
        {"Banca: bust", EQ, twenty_one(true, {10, 7, 5}, 10), {banca, no}, {}, no, {}},
        {"Banca: before a decision", EQ, twenty_one(false, {10, 7}, 10), {banca, no}, {}, no, {}},
        {"Doble o Nada at 19", EQ, twenty_one(true, {10, 9}), {doble, no}, {}, doble, {}},
        {"Doble o Nada at 21", EQ, twenty_one(true, {1, 13}), {doble, no}, {}, doble, {}},
        {"Doble o Nada at 18", EQ, twenty_one(true, {10, 8}), {doble, no}, {}, no, {}},
        {"Doble o Nada before a decision", EQ, twenty_one(false, {10, 9}), {doble, no}, {}, no, {}},
        {"Doble o Nada in a dice window", EQ, dice_window, {doble, no}, {}, no, {}},
        {"the highest wins", EQ, twenty_one(true, {10, 9}), {doble, banca, no}, {}, banca, {}},
        {"Amplificador lifts it over",
         EQ,
         twenty_one(true, {10, 9}),
         {doble, react("dobleonada", "amplificador"), banca, no},
         {},
         react("dobleonada", "amplificador"),
         {}},
        {"the first of equals", EQ, twenty_one(true, {10, 2, 5}, 6), {asm_, banca, no}, {}, asm_, {}},
        {"the first of equals, swapped",
         EQ,
         twenty_one(true, {10, 2, 5}, 6),
         {banca, asm_, no},
         {},
         banca,
         {}},
        {"Casilla Maldita on 0",
         EQ,
         wheel(0),
         {react("casillamaldita"), no},
         {},
         react("casillamaldita"),
         {}},
        {"Casilla Maldita off 0", EQ, wheel(7), {react("casillamaldita"), no}, {}, no, {}},
        {"Moneda Doble in a window",
         EQ,
         view_of(offer("moneda", true, {{"call", "cara"}})),
         {react("monedadoble"), no},
         {},
         react("monedadoble"),
         {}},
        {"Moneda Doble before", EQ, view_of(offer("moneda", false)), {react("monedadoble"), no}, {}, no, {}},
        {"Fantasma with 3 souls on a sense", EQ, ghost(3, "parte"), {ghost_card, no}, {}, ghost_card, {}},
        {"Fantasma with 2 souls", AGR, ghost(2, "parte"), {ghost_card, no}, {}, no, {}},
        {"Fantasma on a soul", EQ, ghost(5, "alma"), {ghost_card, no}, {}, no, {}},
        {"Fantasma before a decision", EQ, ghost(5, "parte", false), {ghost_card, no}, {}, no, {}},
        {"an unknown card", EQ, dice, {react("garra"), no}, {}, no, {}},
    });
}

// The ball moves one pocket per step (two with Amplificador) along the wheel:
// 17 sits between 25 and 34, with 2 and 6 one further.
TEST(BotCasinoSkills, BolaPesadaMovesTheBallOntoTheBet) {
    // Unlike the wheel of the test above, the bet varies here, because the choice depends on which
    // pocket near the ball would win it.
    auto wheel = [](int slot, Json b) {
        return view_of(
            offer("ruleta", true, {{"slot", slot}, {"bet", std::move(b)}, {"side", Json::array()}}));
    };
    // An empty meta gives the plain one-step move; "amplificador" gives the two-step one.
    auto dir = [](int d, std::string meta = "") {
        return react("bolapesada", std::move(meta), {{"dir", d}});
    };
    // The order is part of the test: when two moves score the same, the earlier one must win, so
    // the backward step comes before the forward one.
    const Actions variants = {dir(-1), dir(-1, "amplificador"), dir(1), dir(1, "amplificador"),
                              Action::decline()};
    // From 17 a step forward reaches 34 and a step back 25. Both are red, so the bet on red ties
    // and the first variant, back, is taken. With black the ball already wins on 17, and the bot
    // leaves it there. The moves wrap: one back from 0 is 26, and two forward from 26 pass 0 and
    // reach 32.
    check({
        {"one step onto the number", EQ, wheel(17, {{"num", 34}}), variants, {}, dir(1), {}},
        {"two steps onto the number", EQ, wheel(17, {{"num", 6}}), variants, {}, dir(1, "amplificador"), {}},
        {"two steps back", EQ, wheel(17, {{"num", 2}}), variants, {}, dir(-1, "amplificador"), {}},
        {"either way: the first", EQ, wheel(17, {{"color", "rojo"}}), variants, {}, dir(-1), {}},
        {"the bet already wins", EQ, wheel(17, {{"color", "negro"}}), variants, {}, Action::decline(), {}},
        {"around the wheel's start", EQ, wheel(0, {{"num", 26}}), variants, {}, dir(-1), {}},
        {"around the wheel's end", EQ, wheel(26, {{"num", 32}}), variants, {}, dir(1, "amplificador"), {}},
        {"no ball shown",
         EQ,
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
    // Builds 12 plain variants, or 24 when amplified ones are mixed in, and then the decline. Each
    // amplified variant directly follows its plain twin, so the rows can tell a higher score from
    // an earlier place in the list.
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
    // Builds the expected answer with the same fields as the variants, since actions are compared
    // whole.
    auto load = [](int die, int v, std::string meta = "") {
        return react("dadocargado", std::move(meta), {{"die", die}, {"value", v}});
    };
    // The bid is for two dice of the given face. Bidder 0 is the bot itself, which wants that face
    // to show; bidder 1 is a rival, whose bid it wants to fail.
    auto window = [](int bidder, std::vector<int> mine, bool window = true, int face = 4) {
        return view_of(
            offer("dados", window, {{"bid", bid_of(2, face, bidder)}, {"total_dice", 4}, {"dice", mine}}));
    };
    const Action no = Action::decline();
    // Without Amplificador the die matters: with 4 and 5 under its own bid on 4s, the bot changes
    // die 1, as die 0 already shows a 4. With it, the die named makes no difference, so the first
    // amplified variant with a fitting value wins, die 0, even though that die shows the face
    // already. Against a rival the value only has to differ from the face, so it is 1, or 2 when
    // the face is 1.
    check({
        {"own bid: the first die becomes the face",
         EQ,
         window(0, {2, 5}),
         variants(false),
         {},
         load(0, 4),
         {}},
        {"own bid: the die not showing it", EQ, window(0, {4, 5}), variants(false), {}, load(1, 4), {}},
        {"own bid: both show it", EQ, window(0, {4, 4}), variants(false), {}, no, {}},
        {"a rival's bid: the die showing it changes",
         EQ,
         window(1, {5, 4}),
         variants(false),
         {},
         load(1, 1),
         {}},
        {"a rival's bid: none shows it", EQ, window(1, {2, 5}), variants(false), {}, no, {}},
        {"a rival's bid: never the face itself",
         EQ,
         window(1, {1, 5}, true, 1),
         variants(false),
         {},
         load(0, 2),
         {}},
        {"amplified, own bid: fewer than 2 show it",
         EQ,
         window(0, {4, 5}),
         variants(true),
         {},
         load(0, 4, "amplificador"),
         {}},
        {"amplified, own bid: both show it", EQ, window(0, {4, 4}), variants(true), {}, no, {}},
        {"amplified, a rival's bid: any die shows it",
         EQ,
         window(1, {2, 4}),
         variants(true),
         {},
         load(0, 1, "amplificador"),
         {}},
        {"amplified, a rival's bid: none shows it", EQ, window(1, {2, 5}), variants(true), {}, no, {}},
        {"before a decision", EQ, window(0, {2, 5}, false), variants(true), {}, no, {}},
        {"no standing bid",
         EQ,
         view_of(offer("dados", true, {{"bid", nullptr}, {"total_dice", 4}, {"dice", {2, 5}}})),
         variants(false),
         {},
         no,
         {}},
        {"no own dice",
         EQ,
         view_of(offer("dados", true, {{"bid", bid_of(2, 4, 0)}, {"total_dice", 4}})),
         variants(false),
         {},
         no,
         {}},
    });
}

// The reroll pays in two mirrored cases: the bot's own bid with no die showing the face, and a
// rival's bid with a die of the bot's that does show it.
TEST(BotCasinoSkills, CubileteDobleRerollsWhenTheDiceWorkAgainstTheBot) {
    auto window = [](int bidder, std::vector<int> mine, bool window = true) {
        return view_of(
            offer("dados", window, {{"bid", bid_of(2, 3, bidder)}, {"total_dice", 4}, {"dice", mine}}));
    };
    const Action cub = react("cubiletedoble"), no = Action::decline();
    // Turns die 0 into a 3, the face of the bid, so under the bot's own bid it competes directly
    // with the reroll.
    const Action loaded = react("dadocargado", "", {{"die", 0}, {"value", 3}});
    // In the last row both skills would help, and the loaded die is listed second, so it can win
    // only by a higher score and not by its place.
    check({
        {"own bid, no die shows it", EQ, window(0, {1, 2}), {cub, no}, {}, cub, {}},
        {"own bid, a die shows it", EQ, window(0, {3, 2}), {cub, no}, {}, no, {}},
        {"a rival's bid, a die shows it", EQ, window(1, {2, 3}), {cub, no}, {}, cub, {}},
        {"a rival's bid, none shows it", EQ, window(1, {1, 2}), {cub, no}, {}, no, {}},
        {"before a decision", EQ, window(0, {1, 2}, false), {cub, no}, {}, no, {}},
        {"Dado Cargado scores higher", EQ, window(0, {1, 2}), {cub, loaded, no}, {}, loaded, {}},
    });
}
