/*
 * Plays duels and pact skills on small hand-built tables and checks the senses, souls, cards and
 * events that come out. A test usually builds a Game from a seed, overwrites hands, parts or
 * souls, and then opens a duel through GameProbe or plays a skill with Game::apply. From there the
 * game moves from one pending decision to the next, each answered by another apply, until nothing
 * is pending. The table has to be set before the duel opens, because the cards and senses held
 * decide which questions are asked at all. Results are read back from the game's log, often from a
 * mark taken just before the answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/card.h"
#include "core/casino/ley.h"
#include "core/game.h"
#include "support/actions.h"
#include "support/events.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::cards;
using vesko::testing::last;
using vesko::testing::react;
using vesko::testing::since;

namespace {

const Json QUIET = {{"auto_pass", false}, {"laws", false}};

using Types = std::vector<std::string>;

// Each id is looked up and dereferenced unchecked, so it has to name an existing card.
std::vector<Card> hand_of(const std::vector<std::string_view>& ids) {
    std::vector<Card> out;
    for (auto id : ids) out.push_back(*Card::of(id));
    return out;
}

bool contains(const std::vector<Card>& pile, std::string_view id) {
    return std::find(pile.begin(), pile.end(), id) != pile.end();
}

// Events recorded since `from` of one type.
std::vector<Json> events_of(const Game& g, std::size_t from, const std::string& type) {
    // The events are copied, so the result stays usable when later calls add to the log.
    std::vector<Json> out;
    for (std::size_t i = from; i < g.log.size(); ++i)
        if ((*g.log[i])["t"] == type) out.push_back(*g.log[i]);
    return out;
}

}  // namespace

// The higher Poder wins, the loser's staked sense is gone, and the gap between the two is paid in
// souls. The challenged seat has one point more: garra counts 1 for seat 0 but 2 for seat 1, and
// with no card to lay seat 0 has 0 and seat 1 has 1. So hoz against no card is 3 to 1 and costs 2
// souls. The loss stops at 3: sangria wins 5 to 1, a gap of 4, and takes 3.
TEST(Pulso, RevealPowersAndPayout) {
    struct Case {
        std::vector<std::string_view> mine, theirs;
        std::string pick_p, pick_t;  // "" = no card to pick, not asked
        int power_p, power_t;
        int winner;  // -1 tie
        int lost;
    };
    // In the second row caliz is in the hand but can't be laid, so seat 1 isn't asked and stands
    // at 1. In the fifth row colmillo draws level with hoz through the extra point of the
    // challenged seat.
    const std::vector<Case> cases = {
        {{"juicio"}, {}, "juicio", "", 4, 1, 0, 3},
        {{"hoz"}, {"caliz"}, "hoz", "", 3, 1, 0, 2},
        {{"hoz"}, {"garra"}, "hoz", "garra", 3, 2, 0, 1},
        {{"garra", "caliz", "garra"}, {"sangria", "escudo"}, "garra", "sangria", 1, 5, 1, 3},
        {{"hoz"}, {"colmillo"}, "hoz", "colmillo", 3, 3, -1, 0},
        {{}, {}, "", "", 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} vs {}", c.pick_p, c.pick_t));
        Game g(2, 3, QUIET);
        GameProbe pr{g};
        g.players[0].hand = hand_of(c.mine);
        g.players[1].hand = hand_of(c.theirs);
        pr.open_duel(0, 1, "pulso");
        // Opening the Pulso pledges the challenger's manos at once; the challenged seat still has
        // to choose its own stake.
        EXPECT_EQ(g.players[0].parts[MANOS], PartState::Hipotecada);
        EXPECT_EQ(last(g, "pact_open")["msg"], "Jugador 1 reta a Jugador 2 con «Pulso».");
        ASSERT_EQ(g.pending["kind"], "choose_part");
        // Taken after the opening, so the searches below see only what the answers cause.
        const std::size_t mark = g.log.size();
        ASSERT_TRUE(g.apply(Action::choose("ojos")).accepted);
        // Seat 0 lays first, then seat 1. A seat without a card to lay is skipped, and with both
        // skipped the stake answer alone settles the duel.
        if (!c.pick_p.empty()) {
            ASSERT_EQ(g.pending["kind"], "pulso");
            EXPECT_EQ(g.waiting_for, 0);
            ASSERT_TRUE(g.apply(Action::choose(c.pick_p)).accepted);
        }
        if (!c.pick_t.empty()) {
            ASSERT_EQ(g.pending["kind"], "pulso");
            EXPECT_EQ(g.waiting_for, 1);
            ASSERT_TRUE(g.apply(Action::choose(c.pick_t)).accepted);
        }
        EXPECT_TRUE(g.pending.empty());
        const auto reveals = events_of(g, mark, "pulso");
        ASSERT_FALSE(reveals.empty());
        EXPECT_EQ(reveals[0]["msg"],
                  fmt::format("Pulso: Jugador 1 con Poder {} contra Jugador 2 con Poder {}.", c.power_p,
                              c.power_t));
        // Laid cards go to the discard whoever wins, also on a tie.
        for (const auto& pick : {c.pick_p, c.pick_t})
            if (!pick.empty()) {
                EXPECT_TRUE(contains(g.discard, pick));
            }
        // Only the laid copy leaves the hand.
        EXPECT_EQ(std::count(g.players[0].hand.begin(), g.players[0].hand.end(), c.pick_p),
                  std::count(c.mine.begin(), c.mine.end(), c.pick_p) - !c.pick_p.empty());
        // A tie logs a second pulso event, gives both stakes back and costs no souls, so there is
        // no pact_resolve and the checks for a winner are skipped.
        if (c.winner < 0) {
            EXPECT_EQ(reveals.size(), 2u);
            EXPECT_EQ(g.players[0].parts[MANOS], PartState::Intacta);
            EXPECT_EQ(g.players[1].parts[OJOS], PartState::Intacta);
            EXPECT_EQ(g.players[0].souls + g.players[1].souls, 10);
            EXPECT_TRUE(events_of(g, mark, "pact_resolve").empty());
            continue;
        }
        const int w = c.winner, l = 1 - c.winner;
        // Seat 0 staked its manos and seat 1 its ojos, so the part to look at depends on who won.
        const int wp = w == 0 ? MANOS : OJOS, lp = l == 0 ? MANOS : OJOS;
        EXPECT_EQ(g.players[w].parts[wp], PartState::Intacta);
        EXPECT_EQ(g.players[l].parts[lp], PartState::Perdida);
        // Both seats start with 5 souls, and only the loser's count changes.
        EXPECT_EQ(g.players[l].souls, 5 - c.lost);
        EXPECT_EQ(g.players[w].souls, 5);
        const Json& res = last(g, "pact_resolve");
        EXPECT_EQ(res["player"], w);
        EXPECT_EQ(res["part"], PARTS[wp]);
        EXPECT_EQ(res["msg"], fmt::format("Jugador {} gana el Pulso.", w + 1));
        EXPECT_EQ(last(g, "damage")["src"], w);
    }
}

// With one intact sense left there is no choice, so it is pledged without asking. With none the
// stake is an empty string and the duel goes on all the same, without a part_stake event.
TEST(Pulso, StakeAskedOnlyWithTwoIntactSenses) {
    struct Case {
        std::array<PartState, N_PARTS> parts;
        bool asked;
        std::string stake;
    };
    using P = PartState;
    const std::vector<Case> cases = {
        {{P::Intacta, P::Intacta, P::Intacta, P::Intacta, P::Intacta}, true, "oidos"},
        {{P::Perdida, P::Hipotecada, P::Intacta, P::Perdida, P::Perdida}, false, "lengua"},
        {{P::Hipotecada, P::Perdida, P::Perdida, P::Perdida, P::Perdida}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stake);
        Game g(2, 4, QUIET);
        GameProbe pr{g};
        // Seat 0 needs a card to lay: the game then stops at its pick, where the stake can be read
        // from the pending decision.
        g.players[0].hand = cards({"garra"});
        g.players[1].hand.clear();
        g.players[1].parts = c.parts;
        pr.open_duel(0, 1, "pulso");
        if (c.asked) {
            ASSERT_EQ(g.pending["kind"], "choose_part");
            EXPECT_EQ(g.pending["options"], Json({"ojos", "oidos", "lengua", "manos", "olfato"}));
            EXPECT_EQ(g.waiting_for, 1);
            // The challenger sees who is choosing and for which card, but not the options.
            EXPECT_EQ(g.view(0).pending,
                      Json({{"kind", "choose_part"}, {"player", 1}, {"from", 0}, {"card", "pulso"}}));
            ASSERT_TRUE(g.apply(Action::choose(c.stake)).accepted);
        }
        // Once the stake is settled the duel context is gone, and the pulso decision carries the
        // stake on.
        EXPECT_FALSE(pr.duel());
        ASSERT_EQ(g.pending["kind"], "pulso");
        EXPECT_EQ(g.pending["stake"], c.stake);
        // An empty stake has no index, so the negative result leads to the branch that expects no
        // part_stake.
        const int k = part_index(c.stake);
        if (k >= 0) {
            EXPECT_EQ(g.players[1].parts[k], PartState::Hipotecada);
            EXPECT_EQ(last(g, "part_stake")["msg"],
                      fmt::format("Jugador 2 apuesta {}.", std::string(PART_NAME[k])));
        } else {
            EXPECT_EQ(std::count_if(g.log.begin(), g.log.end(),
                                    [](const Event& e) { return (*e)["t"] == "part_stake"; }),
                      0);
        }
    }
}

// Seat 0 lays juicio while seat 1 still has to pick, and the views of the other seats are
// compared. They may learn that a card was laid, but not which one.
TEST(Pulso, PicksStayHiddenFromOtherSeats) {
    Game g(4, 5, QUIET);
    GameProbe pr{g};
    g.players[0].hand = cards({"juicio"});
    g.players[1].hand = cards({"garra"});
    g.players[2].hand.clear();
    g.players[3].hand.clear();
    // With its oidos lost, seat 3 gets the same pending decision as seat 2 but without the bell.
    g.players[3].parts[OIDOS] = PartState::Perdida;
    pr.open_duel(0, 1, "pulso");
    ASSERT_TRUE(g.apply(Action::choose("manos")).accepted);
    EXPECT_EQ(g.view(1).pending, Json({{"kind", "pulso"}, {"player", 0}, {"bell", true}}));
    ASSERT_TRUE(g.apply(Action::choose("juicio")).accepted);
    // The game itself does know the card; the probe shows that it is stored, so the search below
    // isn't passing for lack of a pick.
    ASSERT_EQ(pr.picks()[0], std::optional<std::string>("juicio"));
    EXPECT_EQ(last(g, "pulso_pick")["msg"], "Jugador 1 deja una carta boca abajo.");
    // The challenged decider sees its own options; nobody sees the laid card.
    EXPECT_EQ(g.view(1).pending["options"], Json({"garra"}));
    EXPECT_EQ(g.view(2).pending, Json({{"kind", "pulso"}, {"player", 1}, {"bell", true}}));
    EXPECT_EQ(g.view(3).pending, Json({{"kind", "pulso"}, {"player", 1}}));
    // Searches the whole view as text, so a leak through the log or another field would be found
    // as well as one in pending.
    for (int v = 1; v < 4; ++v) {
        Json seen;
        to_json(seen, g.view(v));
        EXPECT_EQ(dump(seen).find("juicio"), std::string::npos) << "seat " << v;
    }
}

// Neither hand holds a card that opens a skill phase, so the stake answer plays the whole duel in
// one call. Odd seeds reach the coin through a law on a Pulso, even seeds through the moneda pact
// itself, and the payout is the same in both.
TEST(CoinDuel, PlayedAtOnceAndPaidOut) {
    std::set<int> winners;
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Game g(2, seed, QUIET);
        GameProbe pr{g};
        g.players[0].hand = cards({"garra"});
        g.players[1].hand = cards({"caliz"});
        const bool bufon = seed % 2 == 0;
        // Both seats get the character, so the extra card for the winner shows up whichever side
        // wins.
        if (bufon) g.players[0].char_id = g.players[1].char_id = "bufon";
        // Odd seeds: a Pulso turned into the coin by the law.
        const std::string card = seed % 2 ? "pulso" : "moneda";
        if (card == "pulso")
            g.law = Law{"duelo_moneda", "Cada Duelo se resuelve con la Moneda.", "duel_game", "moneda"};
        // The law changes the game but not the pledge: a Pulso still takes the manos, while moneda
        // takes the oidos.
        const int own = card == "pulso" ? MANOS : OIDOS;
        pr.open_duel(0, 1, card);
        const std::size_t mark = g.log.size();
        ASSERT_TRUE(g.apply(Action::choose("olfato")).accepted);
        const Json& end = last(g, "duel_end");
        const int w = end["winner"], l = 1 - w;
        winners.insert(w);
        // The order is fixed too: the winner's sense comes back before the loser pays, and the
        // card is drawn last, after the ability that adds one to it.
        Types want = {"part_stake", "casino_start", "casino_step", "casino_step", "casino_end",
                      "duel_end",   "part_back",    "damage",      "part_lost"};
        if (bufon) want.push_back("ability");
        want.push_back("draw");
        EXPECT_EQ(since(g, mark), want);
        EXPECT_EQ(last(g, "casino_start")["msg"], "El Tallador abre el juego: moneda.");
        EXPECT_EQ(last(g, "casino_start")["seats"], Json({0, 1}));
        EXPECT_EQ(end["pact"], card);
        EXPECT_EQ(end["msg"], fmt::format("El Casino del Diablo da la victoria a Jugador {}.", w + 1));
        EXPECT_EQ(g.players[w].parts[w == 0 ? own : OLFATO], PartState::Intacta);
        EXPECT_EQ(g.players[l].parts[l == 0 ? own : OLFATO], PartState::Perdida);
        EXPECT_EQ(g.players[l].souls, 4);
        EXPECT_EQ(last(g, "draw")["player"], w);
        EXPECT_EQ(last(g, "draw")["n"], bufon ? 2 : 1);
        EXPECT_TRUE(g.pending.empty());
    }
    // Over the eight seeds both seats have to win at least once, or one side of the payout would
    // go untested.
    EXPECT_EQ(winners.size(), 2u);
}

// Replays the coin duel's draws on a copy of the match generator: the coin at
// set-up, the random call, and the luck real only when the caller leads alone.
TEST(CoinDuel, DrawsReplayFromTheMatchGenerator) {
    const Law* racha = nullptr;
    for (const Law& l : Ley::LEYES())
        if (l.id == "mala_racha") racha = &l;
    ASSERT_TRUE(racha);
    struct Case {
        int souls_p, souls_t;
        bool luck_drawn;
    };
    // Only the first row has the caller strictly ahead in souls. In the second the other seat
    // leads, and in the third nobody does, so no luck number may be drawn.
    const std::vector<Case> cases = {{5, 4, true}, {4, 5, false}, {5, 5, false}};
    for (const Case& c : cases) {
        for (int seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(fmt::format("{} vs {} souls, seed {}", c.souls_p, c.souls_t, seed));
            Game g(2, seed, QUIET);
            GameProbe pr{g};
            g.law = *racha;
            g.players[0].hand.clear();
            g.players[1].hand.clear();
            g.players[0].souls = c.souls_p;
            g.players[1].souls = c.souls_t;
            pr.open_duel(0, 1, "moneda");
            // Copied after the duel is open and before the stake is answered, so it starts at the
            // number that the coin will use.
            Rng replay = g.rng;
            // The coin comes from a raw number and the call from index(2). The order and the kind
            // of each draw must match the game's, or the copy drifts away from it.
            const std::string coin = replay.raw() % 2 == 0 ? "cara" : "cruz";
            const std::string call = replay.index(2) == 0 ? "cara" : "cruz";
            bool caller_wins = coin == call;
            // The && matters: real() is drawn only when the caller leads, and drawing it in the
            // other rows would shift the generator. Luck can only turn a win into a loss, so the
            // winner may differ from what coin and call say.
            if (c.luck_drawn && replay.real() < 0.1) caller_wins = false;
            ASSERT_TRUE(g.apply(Action::choose("ojos")).accepted);
            const auto steps = events_of(g, 0, "casino_step");
            ASSERT_EQ(steps.size(), 2u);
            EXPECT_EQ(steps[0]["coin"], coin);
            EXPECT_EQ(steps[0]["call"], call);
            EXPECT_EQ(last(g, "duel_end")["winner"], caller_wins ? 0 : 1);
            // The next number of both generators agrees only if they have moved on equally far,
            // which catches a draw too many or too few.
            EXPECT_EQ(g.rng.raw(), replay.raw()) << "another number of draws";
        }
    }
}

// A Pulso moved to dados needs a phase even with empty hands. The coin needs one for dobleonada,
// but not for dadocargado or sabotaje, and a plain Pulso doesn't need one for dobleonada.
TEST(CoinDuel, CasinoPhaseCasesAreTold) {
    struct Case {
        std::string card, game;
        std::vector<std::string_view> theirs;
        bool phase;
    };
    const std::vector<Case> cases = {
        {"pulso", "dados", {}, true},
        {"moneda", "", {"dobleonada"}, true},
        {"moneda", "", {"dadocargado", "sabotaje"}, false},
        {"pulso", "", {"dobleonada"}, false},
    };
    for (const Case& c : cases) {
        Game g(2, 1, QUIET);
        GameProbe pr{g};
        g.players[0].hand.clear();
        g.players[1].hand = hand_of(c.theirs);
        EXPECT_EQ(pr.duel_needs_phase(0, 1, c.card, c.game), c.phase) << c.card << " " << c.game;
    }
}

// Equal souls give -1. Dead seats don't count: seat 1 still has its 6, but once it is out seat 0
// leads with 5 against 4.
TEST(CoinDuel, LeaderNeedsStrictlyMostSouls) {
    Game g(3, 1, QUIET);
    GameProbe pr{g};
    EXPECT_EQ(pr.leader(), -1);
    g.players[1].souls = 6;
    EXPECT_EQ(pr.leader(), 1);
    g.players[1].alive = false;
    g.players[2].souls = 4;
    EXPECT_EQ(pr.leader(), 0);
}

// A rule that ends the match mid-chain leaves nothing pending and no context behind.
TEST(Duels, MatchEndingMidChain) {
    // Checks the state left after the end: no decision, no legal action, no duel, skill or laid
    // card. The last argument is the number of events allowed after the last game_over, since some
    // payouts still log one.
    auto ended = [](Game& g, GameProbe& pr, std::size_t over_at_most_followed_by) {
        EXPECT_TRUE(g.is_over());
        EXPECT_TRUE(g.pending.empty());
        EXPECT_TRUE(g.legal_actions().empty());
        EXPECT_FALSE(pr.duel());
        EXPECT_FALSE(pr.pskill());
        EXPECT_FALSE(pr.picks()[0] || pr.picks()[1]);
        std::size_t at = 0;
        for (std::size_t i = 0; i < g.log.size(); ++i)
            if ((*g.log[i])["t"] == "game_over") at = i;
        EXPECT_LE(g.log.size() - 1 - at, over_at_most_followed_by);
    };
    {
        SCOPED_TRACE("pulso loser falls");
        Game g(2, 2, QUIET);
        GameProbe pr{g};
        g.players[0].hand = cards({"juicio"});
        g.players[1].hand.clear();
        // juicio wins 4 to 1 and costs 3 souls, more than the one seat 1 has left.
        g.players[1].souls = 1;
        pr.open_duel(0, 1, "pulso");
        ASSERT_TRUE(g.apply(Action::choose("ojos")).accepted);
        ASSERT_TRUE(g.apply(Action::choose("juicio")).accepted);
        EXPECT_EQ(g.winner(), 0);
        ended(g, pr, 0);
    }
    {
        SCOPED_TRACE("coin payout");
        Game g(2, 2, QUIET);
        GameProbe pr{g};
        g.players[0].hand.clear();
        g.players[1].hand.clear();
        // With one soul each, the loser falls whoever it is, so the test doesn't depend on what
        // the seed tosses.
        g.players[0].souls = g.players[1].souls = 1;
        pr.open_duel(0, 1, "moneda");
        ASSERT_TRUE(g.apply(Action::choose("ojos")).accepted);
        const int w = last(g, "duel_end")["winner"];
        EXPECT_EQ(g.winner(), w);
        EXPECT_EQ((*g.log.back())["t"], "part_lost");  // the loser's sense, after the end
        ended(g, pr, 1);
    }
    {
        SCOPED_TRACE("contraclausula");
        Game g(2, 2, QUIET);
        GameProbe pr{g};
        g.players[0].hand = cards({"prorroga"});
        // contraclausula takes one soul from the player of the annulled skill, which is all that
        // seat 0 has.
        g.players[0].souls = 1;
        // The pact is written in by hand, so the sense it holds has to be set to Hipotecada as
        // well.
        g.players[0].pacts.push_back(Pact{.id = "vision", .part = "ojos"});
        g.players[0].parts[OJOS] = PartState::Hipotecada;
        g.players[1].hand = cards({"testigomudo", "contraclausula"});
        Action play("play");
        play.card = "prorroga";
        play.part = "ojos";
        ASSERT_TRUE(g.apply(play).accepted);
        ASSERT_TRUE(g.apply(react("testigomudo", "contraclausula")).accepted);
        EXPECT_EQ(g.winner(), 1);
        ended(g, pr, 0);
    }
}

namespace {

// Seat 0 holds a Visión del Abismo on its ojos and Prórroga; seats 1 and 2 hold Testigo Mudo.
std::unique_ptr<Game> testigo_table() {
    auto g = std::make_unique<Game>(3, 6, QUIET);
    // Seat 0 holds its own testigomudo, which lets the tests check that it is not offered as a
    // play on one's own pact. The sello is there for the variant that can't be answered.
    g->players[0].hand = cards({"prorroga", "testigomudo", "sello"});
    g->players[0].pacts = {Pact{.id = "vision", .part = "ojos"}};
    g->players[0].parts[OJOS] = PartState::Hipotecada;
    g->players[1].hand = cards({"testigomudo", "contraclausula"});
    g->players[2].hand = cards({"testigomudo"});
    return g;
}

Action prorroga(std::string meta = "") {
    Action a("play");
    a.card = "prorroga";
    a.part = "ojos";
    // An empty meta leaves the field unset, so that the action compares equal to the plain one in
    // legal_actions().
    if (!meta.empty()) a.meta = std::move(meta);
    return a;
}

}  // namespace

// The filter takes in the whole habpacto family, and the exact list allows just Prórroga, plain
// and with sello. With pa at 0 neither is offered.
TEST(PactSkills, OfferedOnOwnPactsNeverTestigo) {
    auto g = testigo_table();
    std::vector<Action> skills;
    for (const Action& a : g->legal_actions())
        if (a.card && Cards::def(*a.card)->family == "habpacto") skills.push_back(a);
    EXPECT_EQ(skills, (std::vector<Action>{prorroga(), prorroga("sello")}));
    // A second pact on the same sense adds no second copy of the same action.
    g->players[0].pacts.push_back(Pact{.id = "vigilia", .part = "ojos"});
    skills.clear();
    for (const Action& a : g->legal_actions())
        if (a.card == std::optional<std::string>("prorroga")) skills.push_back(a);
    EXPECT_EQ(skills, (std::vector<Action>{prorroga(), prorroga("sello")}));
    g->pa = 0;
    for (const Action& a : g->legal_actions()) EXPECT_NE(a.card, std::optional<std::string>("prorroga"));
}

// Seat 1 is asked first and then seat 2, and the first testigomudo ends the questions. With sello
// nobody is asked and the skill works at once. When contraclausula goes with the answer, the skill
// is annulled and its player also drops from 5 souls to 4.
TEST(PactSkills, TestigoChain) {
    struct Case {
        const char* name;
        std::string meta;
        std::vector<Action> answers;
        std::vector<int> asked;
        int annulled_by;  // -1: the skill works
        int souls;
    };
    const Action no = Action::decline();
    const std::vector<Case> cases = {
        {"all decline", "", {no, no}, {1, 2}, -1, 5},
        {"first plays it", "", {react("testigomudo")}, {1}, 1, 5},
        {"second plays it", "", {no, react("testigomudo")}, {1, 2}, 2, 5},
        {"sello", "sello", {}, {}, -1, 5},
        {"contraclausula", "", {react("testigomudo", "contraclausula")}, {1}, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = testigo_table();
        GameProbe pr{*g};
        const std::size_t mark = g->log.size();
        ASSERT_TRUE(g->apply(prorroga(c.meta)).accepted);
        EXPECT_EQ(g->pa, 1);
        std::vector<int> asked;
        for (const Action& a : c.answers) {
            ASSERT_EQ(g->pending["kind"], "testigo");
            asked.push_back(g->waiting_for);
            // The skill's player sees who is deciding, but not the options that would give away
            // the hand.
            EXPECT_EQ(g->view(0).pending,
                      Json({{"kind", "testigo"}, {"player", g->waiting_for}, {"from", 0}}));
            ASSERT_TRUE(g->apply(a).accepted);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(g->pending.empty());
        EXPECT_FALSE(pr.pskill());
        const Pact& pk = g->players[0].pacts.at(0);
        EXPECT_EQ(g->players[0].souls, c.souls);
        if (c.annulled_by < 0) {
            // A working Prórroga leaves its mark on the pact itself: one deferral and the name of
            // the skill.
            EXPECT_EQ(pk.defer, 1);
            EXPECT_EQ(pk.skill, "prorroga");
            EXPECT_TRUE(events_of(*g, mark, "skill_annul").empty());
            continue;
        }
        EXPECT_EQ(pk.defer, 0);
        EXPECT_EQ(pk.skill, "");
        EXPECT_EQ(last(*g, "skill_annul")["msg"], "La Habilidad de Jugador 1 queda anulada.");
        EXPECT_FALSE(contains(g->players[c.annulled_by].hand, "testigomudo"));
        const auto skills = events_of(*g, mark, "skill");
        // The first event is the Prórroga and the second the testigomudo, so the latter must
        // belong to the seat that annulled.
        ASSERT_EQ(skills.size(), 2u);
        EXPECT_EQ(skills[1]["player"], c.annulled_by);
    }
}

// The pact is swapped between the two answers, while the skill still waits for seat 2. When nobody
// annuls it, the skill looks for the pact it was played on and not just for the sense. vigilia on
// the same ojos must not be deferred, and the decline is the only event.
TEST(PactSkills, PactGoneBeforeItWorks) {
    auto g = testigo_table();
    ASSERT_TRUE(g->apply(prorroga()).accepted);
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    // Settled meanwhile; another pact now holds the same sense.
    g->players[0].pacts = {Pact{.id = "vigilia", .part = "ojos"}};
    const std::size_t mark = g->log.size();
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    EXPECT_EQ(since(*g, mark), Types({"decline"}));
    EXPECT_EQ(g->players[0].pacts[0].defer, 0);
    EXPECT_EQ(g->players[0].pacts[0].skill, "");
}
