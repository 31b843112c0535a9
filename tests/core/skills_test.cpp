// Skills: the skill table's meta rules, which casino skills fit a moment, and
// what each casino skill draws and changes in a running casino game.
#include <gtest/gtest.h>

#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"
#include "core/skills.h"
#include "support/casino_driver.h"
#include "support/random_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

std::vector<std::string> strs(std::initializer_list<const char*> list) {
    return {list.begin(), list.end()};
}

// ---- the table ----

TEST(Skills, MetasForEachSkill) {
    // Order counts: the lists are compared element by element, so amplificador comes before sello
    // wherever both are allowed.
    const std::vector<std::string_view> amp_sello = {"amplificador", "sello"};
    const std::vector<std::string_view> sello = {"sello"};
    const std::vector<std::string_view> amp = {"amplificador"};
    const std::vector<std::string_view> contra = {"contraclausula"};
    const std::vector<std::string_view> none = {};
    // Each row points to one of the lists above, which live until the loop ends, so a list is
    // written once however many cards share it.
    const std::pair<const char*, const std::vector<std::string_view>*> cases[] = {
        {"dadocargado", &amp_sello},
        {"cubiletedoble", &sello},
        {"ojocubilete", &amp_sello},
        {"asmanga", &amp_sello},
        {"cartamarcada", &amp_sello},
        {"bancasudorosa", &amp_sello},
        {"bolapesada", &amp_sello},
        {"casillamaldita", &sello},
        {"monedadoble", &amp_sello},
        {"dobleonada", &amp_sello},
        {"sabotaje", &contra},
        {"fantasmacasino", &sello},
        {"prorroga", &amp_sello},
        {"fianza", &amp_sello},
        {"sustituto", &sello},
        {"rescision", &sello},
        {"testigomudo", &contra},
        {"golpetraicionero", &none},
        {"ecosangre", &amp},
        {"contrapeso", &amp},
        {"cartafalsa", &none},
        {"prisa", &none},
        {"amplificador", &none},
        {"sello", &none},
        {"contraclausula", &none},
        {"garra", &none},
        {"nada", &none},
    };
    for (const auto& [card, metas] : cases) EXPECT_EQ(Skills::metas_for(card), *metas) << card;
}

TEST(Skills, TheTableCoversEverySkillCardWithItsFamily) {
    // The card family and the skill kind use different names for two of the groups, hence this
    // mapping from the one to the other.
    const std::pair<std::string_view, std::string_view> family_kind[] = {
        {"casino", "casino"}, {"habpacto", "pacto"}, {"habmundana", "mundana"}, {"meta", "meta"}};
    int skills = 0;
    for (const CardDef& c : Cards::DEFS) {
        // A card that is no skill has no table entry, and its kind is the empty string rather than
        // an error.
        if (!Cards::is_skill(c.id)) {
            EXPECT_EQ(Skills::def(c.id), nullptr) << c.id;
            EXPECT_EQ(Skills::kind(c.id), "") << c.id;
            continue;
        }
        ++skills;
        ASSERT_NE(Skills::def(c.id), nullptr) << c.id;
        for (const auto& [family, kind] : family_kind) {
            if (c.family != family) continue;
            EXPECT_EQ(Skills::kind(c.id), kind) << c.id;
        }
    }
    // A skill card added or removed changes this count, even if its own table entry is right.
    EXPECT_EQ(skills, 25);
    EXPECT_EQ(Skills::kind("nada"), "");
}

// ---- which casino skills fit ----

TEST(Skills, CasinoPlayableKeepsDistinctFittingSkillsInHandOrder) {
    // garra is no skill and prorroga is for pacts, so both are dropped. sabotaje is left out as
    // well, and the second dobleonada is folded into the first.
    const auto hand = cards({"garra", "dobleonada", "sabotaje", "bolapesada", "dobleonada", "prorroga"});
    EXPECT_EQ(Skills::casino_playable("dados", hand), strs({"dobleonada"}));
    EXPECT_EQ(Skills::casino_playable("ruleta", hand), strs({"dobleonada", "bolapesada"}));
    const auto any = cards({"fantasmacasino", "monedadoble", "asmanga", "dadocargado"});
    EXPECT_EQ(Skills::casino_playable("moneda", any), strs({"fantasmacasino", "monedadoble"}));
    EXPECT_EQ(Skills::casino_playable("revolver", any), strs({"fantasmacasino"}));
    EXPECT_TRUE(Skills::casino_playable("dados", cards({"sabotaje", "garra"})).empty());
}

TEST(Skills, CasinoPlayableAtNarrowsByTheMoment) {
    // The last argument says whether a window is open. Only then do bolapesada, casillamaldita and
    // monedadoble appear, the ones that change a ball or coin already thrown. In ruleta dobleonada
    // goes the other way and is offered only outside it.
    const auto roulette = cards({"bolapesada", "casillamaldita", "dobleonada", "fantasmacasino"});
    EXPECT_EQ(Skills::casino_playable_at("ruleta", roulette, false), strs({"dobleonada", "fantasmacasino"}));
    EXPECT_EQ(Skills::casino_playable_at("ruleta", roulette, true),
              strs({"bolapesada", "casillamaldita", "fantasmacasino"}));
    const auto coin = cards({"monedadoble", "dobleonada"});
    EXPECT_EQ(Skills::casino_playable_at("moneda", coin, false), strs({"dobleonada"}));
    EXPECT_EQ(Skills::casino_playable_at("moneda", coin, true), strs({"monedadoble", "dobleonada"}))
        << "Doble o Nada stays in windows of other games";
}

TEST(Skills, CasinoParamsGiveOneExtraPerVariant) {
    Rng rng(1);
    auto g = started("dados", rng, {0, 1});
    const auto loaded = Skills::casino_params("dadocargado", *g, 0);
    // Two dice by six values. The entry for a die and a value sits at die * 6 + value - 1, so die
    // 1 with value 6 is at 11.
    ASSERT_EQ(loaded.size(), 12u);
    EXPECT_EQ(loaded[0], record("die", 0, "value", 1));
    EXPECT_EQ(loaded[1], record("die", 0, "value", 2)) << "values are the inner loop";
    EXPECT_EQ(loaded[6], record("die", 1, "value", 1));
    EXPECT_EQ(loaded[11], record("die", 1, "value", 6));
    EXPECT_EQ(Skills::casino_params("bolapesada", *g, 0),
              (std::vector<Json>{record("dir", -1), record("dir", 1)}));
    // A skill without variants gives one empty record, not an empty list, so a loop over the
    // variants still meets it once.
    EXPECT_EQ(Skills::casino_params("dobleonada", *g, 0), std::vector<Json>{Json::object()});
}

// ---- casino skills ----

// A started game on its own generator, with a context, to apply skills to.
struct Table {
    // The game draws from this object, so it is declared first: it is built before the game and
    // destroyed after it.
    Rng rng;
    std::unique_ptr<CasinoGame> game;
    TableContext ctx;

    Table(std::string_view id, std::vector<int> seats, int64_t seed = 5) : rng(seed) {
        game = started(id, rng, std::move(seats));
    }
    // Applies a skill; returns its secret and fills `draws` with the draws it took.
    std::string apply(int seat, std::string_view card, bool amp = false, const Json& extra = Json::object(),
                      const Json& closing = Json::object(), std::size_t* draws = nullptr) {
        // The copy must be taken before the skill runs; DrawLog counts the draws that lead from it
        // to the current generator.
        const Rng before = rng;
        std::string secret = Skills::casino_apply(*game, ctx, seat, card, amp, extra, closing);
        if (draws) *draws = DrawLog(before, rng).count();
        return secret;
    }
};

TEST(Skills, EachCasinoSkillDrawsItsOwnNumberOfTimes) {
    const struct {
        const char* game;
        const char* card;
        bool amp;
        // Left empty, it writes nothing and the game keeps the state it was dealt.
        Json state;  // written before the skill
        std::size_t draws;
    } cases[] = {
        {"dados", "dadocargado", true, {}, 0},
        {"dados", "cubiletedoble", false, {}, 2},
        {"dados", "ojocubilete", false, {}, 2},
        {"dados", "ojocubilete", true, {}, 2},
        {"veintiuno", "asmanga", true, {}, 0},
        {"veintiuno", "cartamarcada", true, {}, 0},
        {"veintiuno", "bancasudorosa", true, {}, 0},
        {"ruleta", "bolapesada", true, {{"slot", 0}}, 0},
        {"ruleta", "casillamaldita", false, {{"slot", 0}}, 1},
        {"ruleta", "casillamaldita", false, {{"slot", 7}}, 0},
        {"moneda", "monedadoble", false, {}, 1},
        {"moneda", "monedadoble", true, {}, 2},
        {"dados", "dobleonada", true, {}, 0},
        {"dados", "fantasmacasino", false, {}, 0},
        {"dados", "sabotaje", false, {}, 0},
    };
    for (const auto& c : cases) {
        Table t(c.game, std::string_view(c.game) == "dados" || std::string_view(c.game) == "moneda"
                            ? std::vector<int>{0, 1}
                            : std::vector<int>{0});
        for (const auto& [k, v] : c.state.items()) t.game->set_value(k, v);
        // No row expects this number, so a count that was never filled in fails the check.
        std::size_t draws = 99;
        t.apply(0, c.card, c.amp, Json::object(), Json::object(), &draws);
        EXPECT_EQ(draws, c.draws) << c.card << (c.amp ? " with Amplificador" : "");
    }
}

TEST(Skills, DadoCargadoSetsOneDieOrBothWithAmplificador) {
    // With amp the value goes on both dice and the die index no longer matters: 2 and 5 become 6
    // and 6 for either die. Without it, die 1 with value 3 gives 2 and 3.
    const struct {
        bool amp;
        Json extra;
        Json mine;
    } cases[] = {
        {false, record("die", 1, "value", 3), {2, 3}},
        {false, record("die", 0, "value", 6), {6, 5}},
        {false, Json::object(), {1, 5}},  // die 0, value 1 by default
        {true, record("die", 0, "value", 6), {6, 6}},
        {true, record("die", 1, "value", 6), {6, 6}},
        {false, record("die", 2, "value", 4), {2, 5}},  // no third die to set
    };
    for (const auto& c : cases) {
        Table t("dados", {3, 4});
        // Dice are stored under the seat number as text, not under the position at the table. Seat
        // 4 is there to show that its dice stay.
        t.game->set_value("dice", {{"3", {2, 5}}, {"4", {1, 1}}});
        t.apply(3, "dadocargado", c.amp, c.extra);
        EXPECT_EQ(t.game->peek("dice"), Json({{"3", c.mine}, {"4", {1, 1}}})) << dump(c.extra);
    }
    Table t("dados", {3, 4});
    const Json before = t.game->peek("dice");
    t.apply(5, "dadocargado", true, record("die", 0, "value", 6));
    EXPECT_EQ(t.game->peek("dice"), before) << "a seat without dice changes nothing";
}

TEST(Skills, CubileteDobleRerollsThePlayersDiceFirstDieFirst) {
    Table t("dados", {3, 4});
    t.game->set_value("dice", {{"3", {2, 5}}, {"4", {1, 1}}});
    // Copied after the game has started and the dice are written, so draw 0 is the first one the
    // skill makes.
    const Rng before = t.rng;
    t.apply(4, "cubiletedoble");
    const DrawLog draws(before, t.rng);
    ASSERT_EQ(draws.count(), 2u);
    EXPECT_EQ(t.game->peek("dice"),
              Json({{"3", {2, 5}}, {"4", {draws.range(0, 1, 6), draws.range(1, 1, 6)}}}));
    std::size_t n = 99;
    t.apply(9, "cubiletedoble", false, Json::object(), Json::object(), &n);
    EXPECT_EQ(n, 0u) << "no dice, no draws";
}

TEST(Skills, OjoEnElCubileteTellsADieOfARandomOtherSeat) {
    // Seat 2 looks, which leaves seats 0 and 5. Draw 0 picks between them and draw 1 picks the
    // die: with 1 and then 0 the secret is about seat 5, so Jugador 6, and its first die, a 5.
    const Json dice = {{"0", {1, 2}}, {"2", {3, 4}}, {"5", {5, 6}}};
    for (int64_t seed = 1; seed <= 12; ++seed) {
        for (bool amp : {false, true}) {
            Table t("dados", {2, 0, 5}, seed);
            t.game->set_value("dice", dice);
            const Rng before = t.rng;
            const std::string secret = t.apply(2, "ojocubilete", amp);
            const DrawLog draws(before, t.rng);
            // With amp both dice are told, yet the second draw is still made, so the generator
            // ends in the same place either way.
            ASSERT_EQ(draws.count(), 2u);
            const int o = std::vector<int>{0, 5}[std::size_t(draws.range(0, 0, 1))];
            const Json& pair = dice[std::to_string(o)];
            const std::string expected =
                amp ? fmt::sprintf("Bajo el cubilete de Jugador %d hay un %d y un %d.", o + 1,
                                   pair[0].get<int>(), pair[1].get<int>())
                    : fmt::sprintf("Bajo el cubilete de Jugador %d hay un %d.", o + 1,
                                   pair[std::size_t(draws.range(1, 0, 1))].get<int>());
            EXPECT_EQ(secret, expected);
            EXPECT_EQ(t.game->peek("dice"), dice) << "looking changes nothing";
        }
    }
    Table alone("dados", {2});
    std::size_t n = 99;
    // With nobody else at the table there is nothing to tell: an empty secret and no draw.
    EXPECT_EQ(alone.apply(2, "ojocubilete", false, Json::object(), Json::object(), &n), "");
    EXPECT_EQ(n, 0u);
}

TEST(Skills, OjoEnElCubileteSentenceNamesTheSeatPlusOne) {
    // Two seats: the other one is certain; only the die is drawn.
    Table t("dados", {0, 3});
    // Equal dice make the sentence the same whichever of them is drawn.
    t.game->set_value("dice", {{"0", {6, 6}}, {"3", {4, 4}}});
    EXPECT_EQ(t.apply(0, "ojocubilete"), "Bajo el cubilete de Jugador 4 hay un 4.");
    EXPECT_EQ(t.apply(0, "ojocubilete", true), "Bajo el cubilete de Jugador 4 hay un 4 y un 4.");
}

TEST(Skills, AsEnLaMangaSwapsTheLastCardForTheTopOfTheDeck) {
    const struct {
        bool amp;
        Json deck, hand;
    } cases[] = {
        {false, {2, 3}, {10, 7}}, {true, {2}, {10, 3}},  // the 7 it took first leaves the game too
    };
    for (const auto& c : cases) {
        Table t("veintiuno", {0});
        // The top of the deck is the end of the array. The 5 goes and 7 comes in, giving 10 and 7;
        // with amp the 7 goes too and 3 comes in, which leaves only the 2 in the deck.
        t.game->set_value("deck", {2, 3, 7});
        t.game->set_value("player", {10, 5});
        t.apply(0, "asmanga", c.amp);
        EXPECT_EQ(t.game->peek("deck"), c.deck);
        EXPECT_EQ(t.game->peek("player"), c.hand);
    }
    Table t("veintiuno", {0});
    t.game->set_value("deck", Json::array());
    t.game->set_value("player", {10, 5});
    t.apply(0, "asmanga", true);
    EXPECT_EQ(t.game->peek("player"), Json({10, 5})) << "an empty deck swaps nothing";
}

TEST(Skills, CartaMarcadaTellsTheTopCardsTopFirst) {
    Table t("veintiuno", {0});
    t.game->set_value("deck", {4, 1, 12});
    const Json state = t.game->state();
    EXPECT_EQ(t.apply(0, "cartamarcada"), "Las próximas cartas del mazo: 12.");
    EXPECT_EQ(t.apply(0, "cartamarcada", true), "Las próximas cartas del mazo: 12, 1.");
    EXPECT_EQ(t.game->state(), state);
    // Amplificador asks for two cards, but with one in the deck only that one is named.
    t.game->set_value("deck", {9});
    EXPECT_EQ(t.apply(0, "cartamarcada", true), "Las próximas cartas del mazo: 9.");
}

TEST(Skills, BancaSudorosaMakesTheDealerDrawMore) {
    Table t("veintiuno", {0});
    t.apply(0, "bancasudorosa");
    EXPECT_EQ(t.game->peek("extra"), 1);
    t.apply(0, "bancasudorosa", true);
    // The effect adds up: 1 from the plain use and 2 from the amplified one.
    EXPECT_EQ(t.game->peek("extra"), 3);
    // The dealer stands on 17 and then takes the three extra cards.
    t.game->set_value("deck", {2, 2, 2, 9});
    t.game->set_value("player", {10, 8});
    t.game->set_value("dealer", {10, 7});
    // A dealt 21 ends the game at once, and plantarse would then have no turn to act on.
    ASSERT_FALSE(t.game->is_done()) << "the seed dealt 21";
    t.game->apply(Action::choose("plantarse"));
    // From the end of the deck come 9, 2 and 2. The first already takes the dealer from 17 to 26,
    // so the extra cards are drawn even past 21, and one 2 stays behind.
    EXPECT_EQ(t.game->peek("dealer"), Json({10, 7, 9, 2, 2}));
}

TEST(Skills, BolaPesadaMovesTheBallAlongTheWheel) {
    // slot holds the number of the pocket, and steps follow the order on the wheel, not the
    // numbers: forward from 0 lie 32 and 15, backward 26, 3 and 35. Amplificador moves two
    // pockets, and the wheel closes on itself, so 26 forward is 0.
    const struct {
        int slot, dir;
        bool amp;
        int to;
    } cases[] = {
        {0, -1, false, 26}, {0, 1, false, 32}, {0, 1, true, 15}, {26, 1, false, 0}, {26, -1, true, 35},
    };
    for (const auto& c : cases) {
        Table t("ruleta", {0});
        t.game->set_value("slot", c.slot);
        t.apply(0, "bolapesada", c.amp, record("dir", c.dir));
        EXPECT_EQ(t.game->peek("slot"), c.to) << c.slot << " " << c.dir << " " << c.amp;
    }
    Table t("ruleta", {0});
    t.game->set_value("slot", 0);
    t.apply(0, "bolapesada");
    EXPECT_EQ(t.game->peek("slot"), 32) << "forward by default";
}

TEST(Skills, CasillaMalditaMovesOnlyABallOnZero) {
    Table t("ruleta", {0});
    t.game->set_value("slot", 0);
    const Rng before = t.rng;
    t.apply(0, "casillamaldita");
    const DrawLog draws(before, t.rng);
    ASSERT_EQ(draws.count(), 1u);
    // The new pocket is drawn from 1 to 36, so the ball cannot land on zero again.
    EXPECT_EQ(t.game->peek("slot"), draws.range(0, 1, 36));
    t.game->set_value("slot", 17);
    std::size_t n = 99;
    t.apply(0, "casillamaldita", false, Json::object(), Json::object(), &n);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(t.game->peek("slot"), 17);
}

// A generator whose raw draws have the given parities (0 even, "cara"; 1 odd, "cruz").
Rng flips(std::vector<int> parity) {
    // seed_where looks for a seed that passes the test. The generator comes in by value, so the
    // draws made while testing are lost and the returned one starts fresh from the seed.
    return Rng(seed_where([&](Rng r) {
        for (int p : parity)
            if (int(r.raw() % 2) != p) return false;
        return true;
    }));
}

TEST(Skills, MonedaDobleTurnsTheCoinOnlyTheWayThePlayerWants) {
    const Json cara = Action::choose("cara").to_json();
    const Json cruz = Action::choose("cruz").to_json();
    // The caller wants the called side, the rival the opposite, and only a flip showing the wanted
    // side changes the coin. With cruz up, cara called and flips 0 then 1, seat 3 has its hit
    // after the first and the second changes nothing.
    const struct {
        int seat;  // 3 calls, 5 is the other side
        const char* coin;
        Json closing;
        bool amp;
        std::vector<int> flips;
        const char* after;
    } cases[] = {
        {3, "cruz", cara, false, {0}, "cara"},            // the caller's miss turns into a hit
        {3, "cruz", cara, false, {1}, "cruz"},            // the flip misses too
        {3, "cara", cara, false, {1}, "cara"},            // already a hit: kept
        {3, "cruz", cara, true, {1, 0}, "cara"},          // the second flip hits
        {3, "cruz", cara, true, {0, 1}, "cara"},          // a hit is never flipped back
        {3, "cara", cruz, false, {1}, "cruz"},            // the call is the closing action's value
        {3, "cruz", Json::object(), false, {0}, "cara"},  // "cara" without a closing action
        {5, "cara", cara, false, {1}, "cruz"},            // the rival turns the caller's hit into a miss
        {5, "cruz", cara, false, {0}, "cruz"},            // already a miss: the rival keeps it
        {5, "cruz", cara, true, {0, 0}, "cruz"},
    };
    for (const auto& c : cases) {
        Table t("moneda", {3, 5});
        t.game->set_value("coin", c.coin);
        // Assigned in place and only now, because starting the game may have used draws of its
        // own.
        t.rng = flips(c.flips);  // the game draws from this very generator
        std::size_t n = 99;
        t.apply(c.seat, "monedadoble", c.amp, Json::object(), c.closing, &n);
        EXPECT_EQ(n, c.flips.size()) << "every repetition draws";
        EXPECT_EQ(t.game->peek("coin"), c.after) << c.seat << " " << c.coin << " " << dump(c.closing);
    }
}

TEST(Skills, DobleONadaAndFantasmaChangeTheCasinoPhase) {
    Table t("dados", {0, 1});
    t.apply(0, "dobleonada");
    EXPECT_EQ(t.ctx.mult(), 2);
    t.apply(1, "dobleonada", true);
    // The factors multiply: 1 times 2 is 2, then Amplificador's 4 makes 8.
    EXPECT_EQ(t.ctx.mult(), 8);
    t.apply(1, "fantasmacasino");
    EXPECT_TRUE(t.ctx.fantasma(1));
    EXPECT_FALSE(t.ctx.fantasma(0));
    const Json state = t.game->state();
    // Applying sabotaje here has no effect of its own: no secret, no change in the game or the
    // multiplier.
    EXPECT_EQ(t.apply(0, "sabotaje"), "");
    EXPECT_EQ(t.game->state(), state);
    EXPECT_EQ(t.ctx.mult(), 8);
}
}  // namespace
