// The bot in real casino phases of a match: it answers the engine's own
// pendings and action lists, and the engine accepts every answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ai/bot.h"
#include "ai/bot_casino_cases.h"
#include "core/casino/casino_game.h"
#include "core/game.h"
#include "support/actions.h"
#include "support/draws.h"
#include "support/events.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using namespace vesko::testing::bot_casino;
using vesko::testing::bet;
using vesko::testing::cards;
using vesko::testing::last;
using vesko::testing::react;
using vesko::testing::RecordingDraws;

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
    EXPECT_EQ(bot_plays(*g, EQ, d), Strs({"0 decide gatillo", "0 decide gatillo",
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
    EXPECT_EQ(bot_plays(*g, EQ, d), Strs({R"(0 decide {"color":"negro"} range[0,5])"}));
}

// Seat 0 sees one of seat 1's dice through Ojo en el Cubilete, opens at
// random, and from then on both seats follow the dice rule without a draw.
TEST(BotCasinoMatch, ADiceBetFollowsTheDiceRuleAfterTheOpening) {
    auto g = table({cards({"ojocubilete"})});
    ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
    GameProbe{*g}.cas()->cg->set_value("dice", {{"0", {2, 3}}, {"1", {6, 6}}});
    RecordingDraws d;
    d.wholes({3});
    EXPECT_EQ(bot_plays(*g, EQ, d), Strs({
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
    const Action play = Bot::choose(g->view(0), g->legal_actions(), EQ, d);
    EXPECT_EQ(play, react("cartamarcada"));
    ASSERT_TRUE(g->apply(play).accepted);
    EXPECT_EQ(g->view(0).secret, Strs({"Las próximas cartas del mazo: 1."}));
    ASSERT_EQ(g->pending["phase"], "decide");
    const Action choice = Bot::choose(g->view(0), g->legal_actions(), EQ, d);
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
    EXPECT_EQ(Bot::choose(g->view(0), g->legal_actions(), AGR, d), Action::decline());
    ASSERT_TRUE(g->apply(react("dobleonada")).accepted);
    ASSERT_EQ(g->pending["phase"], "sabotage");
    ASSERT_EQ(g->pending["player"], 1);
    const Action sab = Bot::choose(g->view(1), g->legal_actions(), PRU, d);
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
        EXPECT_EQ(Bot::choose(g->view(0), g->legal_actions(), EQ, d), Action::decline());
        ASSERT_TRUE(g->apply(Action::decline()).accepted);
        CasinoGame& cg = *GameProbe{*g}.cas()->cg;
        cg.set_value("player", {10, 9});
        Json deck = cg.peek("deck");
        deck.push_back(5);
        cg.set_value("deck", deck);
        ASSERT_TRUE(g->apply(pick("pedir")).accepted);
        ASSERT_EQ(g->pending["window"], true);
        ASSERT_EQ(g->pending["stake"], "parte");
        const Action a = Bot::choose(g->view(0), g->legal_actions(), EQ, d);
        EXPECT_EQ(a, souls >= 3 ? react("fantasmacasino") : Action::decline());
        EXPECT_TRUE(d.log.empty());
        ASSERT_TRUE(g->apply(a).accepted);
        EXPECT_FALSE(GameProbe{*g}.cas());
    }
}
