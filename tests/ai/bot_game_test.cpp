// The bot on real positions of a match: it reads the engine's own pending
// decision and legal list, and its answer is accepted.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/bot.h"
#include "ai/bot_case.h"
#include "core/game.h"
#include "support/draws.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::bot_case::react;
using vesko::bot_case::reals;
using vesko::bot_case::shown;
using vesko::testing::cards;
using vesko::testing::RecordingDraws;

namespace {

// Options for the seed 7 matches, with one `chars` entry for each of the three seats. The gulag
// test builds its own set, since it needs the gulag switched on.
const Json QUIET = {{"auto_pass", false}, {"laws", false}, {"chars", {-1, -1, -1}}};

// Keeps the draws beside the action: a right choice made with one draw too many would still shift
// the later draws of a seeded match.
struct Answer {
    Action action;
    std::vector<vesko::testing::Draw> draws;
};

// The bot's answer for the seat the match waits for, applied to the match.
Answer answer(Game& g, std::string_view style, std::initializer_list<double> script) {
    RecordingDraws d;
    d.reals(script);
    // Read before `apply`, which can pass the decision to another seat.
    const int seat = g.waiting_for;
    const Action a = Bot::choose(g.view(seat), g.legal_actions(), style, d);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and can't be used
    // in a function that returns one.
    EXPECT_TRUE(g.apply(a).accepted) << shown(a);
    return {a, d.log};
}

}  // namespace

TEST(BotInGame, AnswersARealAttack) {
    struct Row {
        std::string name, style, attack;
        int souls;
        double real;
        Action want;
    };
    // Equilibrado defends against a hit of 2 when the real is below 0.75, so 0.1 defends and 0.9
    // declines. For agresivo a hit of 1 halves 0.5 to 0.25, so 0.3 declines; at 2 souls it defends
    // whatever the real is.
    for (const Row& r : std::vector<Row>{
             {"defends a hit of 2 with the mirror", "equilibrado", "colmillo", 5, 0.1,
              react("espejo", "contrapeso")},
             {"lets it through", "equilibrado", "colmillo", 5, 0.9, Action::decline()},
             {"a hit of 1, agresivo", "agresivo", "garra", 4, 0.3, Action::decline()},
             {"two souls left", "agresivo", "garra", 2, 0.999, react("escudo", "contrapeso")},
         }) {
        Game g(3, 7, QUIET);
        // The dealt hands are dropped so that seat 1's offer depends on the four cards set next.
        for (Player& p : g.players) p.hand.clear();
        g.players[1].hand = cards({"escudo", "espejo", "contrapeso", "amplificador"});
        g.players[1].souls = r.souls;
        GameProbe{g}.play_attack(0, r.attack, 1);
        ASSERT_EQ(g.waiting_for, 1) << r.name;
        ASSERT_EQ(g.pending.value("kind", ""), "reaction") << r.name;
        const Answer a = answer(g, r.style, {r.real});
        EXPECT_EQ(shown(a.action), shown(r.want)) << r.name;
        // One real is taken even in the last row, where the defence is certain.
        EXPECT_EQ(a.draws, reals(1)) << r.name;
    }
}

TEST(BotInGame, StakesInARealGulag) {
    const Json gulag = {{"auto_pass", false}, {"laws", false}, {"gulag", true}};
    struct Row {
        int intact;
        std::string style, want;
    };
    // The styles want to stake 3, 2 and 1 senses; with one sense intact, prudente's 3 is cut to 1.
    for (const Row& r : std::vector<Row>{{5, "prudente", "gulag3"},
                                         {5, "equilibrado", "gulag2"},
                                         {5, "agresivo", "gulag1"},
                                         {1, "prudente", "gulag1"}}) {
        Game g(3, 1, gulag);
        Player& p = g.players[1];
        // With `intact` at 1, part 0 stays and the parts above it are lost.
        for (int i = r.intact; i < N_PARTS; ++i) p.parts[i] = PartState::Perdida;
        GameProbe pr{g};
        pr.lose(1, 5);
        pr.settle();
        ASSERT_EQ(g.pending.value("kind", ""), "gulag");
        ASSERT_EQ(g.waiting_for, 1);
        const Answer a = answer(g, r.style, {});
        EXPECT_EQ(shown(a.action), shown(Action::choose(r.want))) << r.style << " " << r.intact;
        EXPECT_TRUE(a.draws.empty());
    }
}

TEST(BotInGame, TestigoMudoOnARealPactSkill) {
    // seat 0 plays Prórroga on its Visión del Abismo; seat 1 holds Testigo Mudo
    for (const bool blind : {false, true}) {
        Game g(3, 7, QUIET);
        for (Player& p : g.players) p.hand.clear();
        GameProbe{g}.open(0, "vision");
        g.players[0].hand = cards({"prorroga"});
        g.players[1].hand = cards({"testigomudo", "contraclausula"});
        // Without eyes, seat 1 no longer sees which card was played, so the rule has to draw.
        if (blind) g.players[1].parts[OJOS] = PartState::Perdida;
        const auto legal = g.legal_actions();
        const auto it =
            std::find_if(legal.begin(), legal.end(), [](const Action& a) { return a.card == "prorroga"; });
        ASSERT_NE(it, legal.end());
        ASSERT_TRUE(g.apply(*it).accepted);
        ASSERT_EQ(g.pending.value("kind", ""), "testigo");
        ASSERT_EQ(g.waiting_for, 1);
        // the seeing seat reads the skill and annuls it; the blind one draws, and declines below 0.5
        const Answer a = answer(g, "equilibrado", {0.3});
        EXPECT_EQ(shown(a.action),
                  shown(blind ? Action::decline() : react("testigomudo", "", "contraclausula")))
            << blind;
        // The scripted 0.3 stays unused for the seeing seat.
        EXPECT_EQ(a.draws, reals(blind ? 1 : 0)) << blind;
    }
}

TEST(BotInGame, ScoresEveryPlayAndTableBetOfARealTurn) {
    Game g(3, 7, QUIET);
    for (Player& p : g.players) p.hand.clear();
    g.players[0].hand = cards({"colmillo", "garra", "escudo"});
    g.players[1].souls = 2;
    const auto legal = g.legal_actions();
    // with 3 cards the house games are not scored
    const auto scored = std::count_if(legal.begin(), legal.end(), [](const Action& a) {
        if (a.type == "play") return true;
        return a.type == "casino" &&
               std::find(TABLE_GAMES.begin(), TABLE_GAMES.end(), a.game.value_or("")) != TABLE_GAMES.end();
    });
    ASSERT_GE(scored, 4);  // colmillo and garra on each rival
    RecordingDraws d;
    // The script has to be filled before the bot runs, hence the count above. With the same 0.0
    // for all, no action gains on another through its draw.
    for (int i = 0; i < scored; ++i) d.reals({0.0});
    const Action a = Bot::choose(g.view(0), legal, "equilibrado", d);
    // Colmillo on the rival with 2 souls: 5.0 + 1.6 + 4.0, above every other play
    EXPECT_EQ(a.type, "play");
    EXPECT_EQ(a.card, "colmillo");
    EXPECT_EQ(a.target, 1);
    // Scoring a house game as well, or skipping a play, would change this count.
    EXPECT_EQ(d.log, reals(int(scored)));
    EXPECT_TRUE(g.apply(a).accepted);
}
