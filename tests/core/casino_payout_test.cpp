// The ends of a casino phase: what a bet, a duel and a solo pact pay, the
// roulette side bets, the cancelled game, the automatic coin duel and a match
// that ends during the payout. Each case steers the running game to a known
// outcome by writing its state before the deciding action.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/card.h"
#include "core/game.h"
#include "support/actions.h"
#include "support/events.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::bet;
using vesko::testing::cards;
using vesko::testing::last;
using vesko::testing::pact_play;
using vesko::testing::react;
using vesko::testing::side;
using vesko::testing::since;

namespace {

const Json QUIET = {{"auto_pass", false}, {"laws", false}};

using Types = std::vector<std::string>;
using P = PartState;

// A match at seat 0's turn with empty hands, no characters and a deck of Garras.
std::unique_ptr<Game> table(int seats = 2, int seed = 3) {
    auto g = std::make_unique<Game>(seats, seed, QUIET);
    // With one kind of card in the deck, whatever is drawn is known in advance, and no payout here
    // comes near using up 40 cards.
    g->deck.assign(40, *Card::of("garra"));
    g->discard.clear();
    // Empty hands mean that no skill is offered unless a case deals the card, and that the size of
    // a hand afterwards can be read as the number of cards drawn.
    for (Player& p : g->players) p.hand.clear();
    return g;
}

// The dice are keyed by seat number written as text: mine goes to seat 0 and theirs to seat 1.
Json dice(std::array<int, 2> mine, std::array<int, 2> theirs) {
    return {{"0", mine}, {"1", theirs}};
}

// The bid is counted over both hands. {5,5} with {5,2} holds three fives, so the bid stands and
// the doubter loses; {5,1} with {2,2} falls short and the bidder loses.
const Json BID_3_FIVES = {{"bid", 3}, {"face", 5}};

// Roulette: the ball's pocket and the bets.
Json at(int slot) {
    return {{"slot", slot}};
}
Json num(int n) {
    return {{"num", n}};
}
Json dozen(int d) {
    return {{"docena", d}};
}
// The cases below pair these bets with fixed pockets: 1 is red and odd, 2 is not red, and 0 loses
// for any of them.
const Json ROJO = {{"color", "rojo"}};
const Json NEGRO = {{"color", "negro"}};
const Json PAR = {{"paridad", "par"}};

// Twenty-one hands to stand on: 19 against 18, 17 against 19, 18 against 18.
const Json WON_21 = {{"player", {10, 9}}, {"dealer", {10, 8}}};
const Json LOST_21 = {{"player", {10, 7}}, {"dealer", {10, 9}}};
const Json TIE_21 = {{"player", {10, 8}}, {"dealer", {9, 9}}};

// Writes each key of `state` into the running casino game.
void steer(Game& g, const Json& state) {
    auto* cas = GameProbe{g}.cas();
    // A fatal assertion leaves only this helper, not the test that called it, which is why callers
    // look at HasFatalFailure() before going on.
    ASSERT_TRUE(cas) << "no casino phase";
    for (auto it = state.begin(); it != state.end(); ++it) cas->cg->set_value(it.key(), it.value());
}

// Plays the running casino phase on: a skill offer takes the seat's entry of
// `skills` (declined without one), a Sabotaje offer is declined, and each
// decision takes the next of `values`. Stops when the phase is over or the
// values are used up.
void play(Game& g, const std::vector<Json>& values, const std::map<int, Action>& skills = {}) {
    std::size_t next = 0;
    // The bound of 60 keeps a phase that never finishes from hanging the test. The kind is read
    // with a default because pending can be empty once the phase is over.
    for (int guard = 0; guard < 60 && GameProbe{g}.cas() && g.pending.value("kind", "") == "casino";
         ++guard) {
        // Phase and seat are copied out first, since apply() replaces the pending request they
        // come from.
        const std::string phase = g.pending["phase"];
        const int w = g.pending["player"];
        // Declining is the default, so a Sabotaje offer and a skill without an entry need no
        // branch of their own.
        Action a = Action::decline();
        if (phase == "decide") {
            if (next == values.size()) return;
            a = Action::choose(values[next++]);
        } else if (phase == "skill" && skills.count(w)) {
            // The entry isn't used up: a seat that is offered a skill twice would answer with the
            // same action again.
            a = skills.at(w);
        }
        // A refused action stops the loop at once and prints both the action and the request it
        // was meant to answer.
        ASSERT_TRUE(g.apply(a).accepted) << dump(a.to_json()) << " at " << dump(g.pending);
    }
    // Catches a game that finished too soon, for instance a third decision that was never asked
    // for. Without this check a case could pass on the wrong path.
    EXPECT_EQ(next, values.size()) << "the phase ended before every decision was taken";
}

// Events recorded since `from` of one type.
std::vector<Json> events_of(const Game& g, std::size_t from, const std::string& type) {
    // Returns copies, so the list stays valid while later actions add to the log.
    std::vector<Json> out;
    for (std::size_t i = from; i < g.log.size(); ++i)
        if ((*g.log[i])["t"] == type) out.push_back(*g.log[i]);
    return out;
}

// The index of the first event of `type` at or after `from`, or the log's size.
std::size_t first_of(const Game& g, std::size_t from, const std::string& type) {
    for (std::size_t i = from; i < g.log.size(); ++i)
        if ((*g.log[i])["t"] == type) return i;
    // A missing event ranks behind all recorded ones. Order checks of the form a < first_of(b)
    // therefore also hold when b never happened, and a test that needs b must check for it
    // separately.
    return g.log.size();
}

// The phase is gone and nothing waits: the turn is back with seat 0.
void back_to_turn(const Game& g) {
    // Covers what could outlive a phase: the running game, an unanswered request, the seat being
    // waited for and the secrets held by each seat.
    EXPECT_FALSE(GameProbe::cas(g));
    EXPECT_TRUE(g.pending.empty()) << dump(g.pending);
    EXPECT_EQ(g.waiting_for, 0);
    for (const auto& s : GameProbe::secrets(g)) EXPECT_TRUE(s.empty());
}

}  // namespace

// ---- bets ----

TEST(CasinoBetPayout, ByOutcome) {
    // cards and souls are final totals. Hands start empty and souls at 5, and skill cards are
    // spent on the way, so the hand size equals the cards drawn.
    struct Case {
        const char* name;
        std::string game;
        int rival;  // -1 the house
        Json state;
        std::vector<Json> values;
        std::array<int, 2> cards;  // drawn by seats 0 and 1
        std::array<int, 2> souls;  // left to seats 0 and 1
        int dob = 1;               // 2: Doble o Nada before the first decision; 4: with Amplificador
        std::function<void(Game&)> setup = nullptr;
        std::function<void(const Game&)> check = nullptr;
    };
    const auto bufon = [](Game& g) { g.players[0].char_id = "bufon"; };
    const auto oidos_lost = [](Game& g) { g.players[0].parts[OIDOS] = P::Perdida; };
    // A win on a single number with a sense lost brings that sense back, marked pleno in the
    // event, and this is part of the price for fewer cards.
    const auto oidos_back = [](const Game& g) {
        EXPECT_EQ(g.players[0].parts[OIDOS], P::Intacta);
        EXPECT_EQ(last(g, "part_back")["pleno"], true);
    };
    // House wins add 1 to the game's own cards: a found coffin gives 2 + 1 = 3, and a revolver
    // stopped after two pulls 0 + 1 = 1. Doubling applies to the sum: twenty-one pays 2 × 2 = 4,
    // and a number 2 × 4 = 8, cut to 6. With a lost sense the number gives 2 cards instead of 4.
    // Losses are 1 soul times the multiplier, so the amplified one goes from 5 to 1. A tie or a
    // second place moves nothing.
    const std::vector<Case> cases = {
        // Against a rival: the winner takes min(cards, 3), the loser pays 1 soul.
        {"coin called right", "moneda", 1, {{"coin", "cara"}}, {"cara"}, {1, 0}, {5, 4}},
        {"coin called wrong", "moneda", 1, {{"coin", "cara"}}, {"cruz"}, {0, 1}, {4, 5}},
        {"dice, the doubt fails",
         "dados",
         1,
         {{"dice", dice({5, 5}, {5, 2})}},
         {BID_3_FIVES, "dudo"},
         {1, 0},
         {5, 4}},
        {"dice, the bid fails",
         "dados",
         1,
         {{"dice", dice({5, 1}, {2, 2})}},
         {BID_3_FIVES, "dudo"},
         {0, 1},
         {4, 5}},
        {"coin, Doble o Nada", "moneda", 1, {{"coin", "cruz"}}, {"cruz"}, {2, 0}, {5, 3}, 2},
        // Against the house: one card more than the game gives.
        {"twenty-one won", "veintiuno", -1, WON_21, {"plantarse"}, {2, 0}, {5, 5}},
        {"twenty-one lost", "veintiuno", -1, LOST_21, {"plantarse"}, {0, 0}, {4, 5}},
        {"twenty-one tie", "veintiuno", -1, TIE_21, {"plantarse"}, {0, 0}, {5, 5}},
        {"roulette even-money", "ruleta", -1, at(1), {ROJO}, {2, 0}, {5, 5}},
        {"roulette dozen", "ruleta", -1, at(5), {dozen(1)}, {3, 0}, {5, 5}},
        {"roulette number", "ruleta", -1, at(17), {num(17)}, {4, 0}, {5, 5}},
        {"roulette number, a lost sense",
         "ruleta",
         -1,
         at(17),
         {num(17)},
         {2, 0},
         {5, 5},
         1,
         oidos_lost,
         oidos_back},
        {"roulette zero", "ruleta", -1, at(0), {ROJO}, {0, 0}, {4, 5}},
        {"rat second", "ratas", -1, {{"orden", {2, 0, 1, 3}}}, {0}, {0, 0}, {5, 5}},
        {"rat first", "ratas", -1, {{"orden", {2, 0, 1, 3}}}, {2}, {4, 0}, {5, 5}},
        {"coffin found", "ataudes", -1, {{"alma", 1}}, {1}, {3, 0}, {5, 5}},
        {"coffin empty", "ataudes", -1, {{"alma", 1}}, {2}, {0, 0}, {4, 5}},
        {"revolver to the end",
         "revolver",
         -1,
         {{"mala", 5}},
         {"gatillo", "gatillo", "gatillo", "gatillo", "gatillo"},
         {4, 0},
         {5, 5}},
        {"revolver stopped for nothing",
         "revolver",
         -1,
         {{"mala", 5}},
         {"gatillo", "gatillo", "plantarse"},
         {1, 0},
         {5, 5}},
        {"three skulls", "rasca", -1, {{"filas", {{1, 1, 1}, {0, 2, 3}, {0, 2, 3}}}}, {0}, {4, 0}, {5, 5}},
        // Doble o Nada doubles the prize and the penalty, Amplificador twice over.
        {"twenty-one won, Doble o Nada", "veintiuno", -1, WON_21, {"plantarse"}, {4, 0}, {5, 5}, 2},
        {"twenty-one lost, Doble o Nada", "veintiuno", -1, LOST_21, {"plantarse"}, {0, 0}, {3, 5}, 2},
        {"twenty-one lost, Doble o Nada amplified",
         "veintiuno",
         -1,
         LOST_21,
         {"plantarse"},
         {0, 0},
         {1, 5},
         4},
        {"roulette number, a lost sense, Doble o Nada",
         "ruleta",
         -1,
         at(17),
         {num(17)},
         {4, 0},
         {5, 5},
         2,
         oidos_lost,
         oidos_back},
        // Twice 4 cards, cut by the hand limit of 6.
        {"roulette number, Doble o Nada", "ruleta", -1, at(17), {num(17)}, {6, 0}, {5, 5}, 2},
        // The Bufón's extra card comes with its ability, and only for a win.
        {"a Bufón wins",
         "veintiuno",
         -1,
         WON_21,
         {"plantarse"},
         {3, 0},
         {5, 5},
         1,
         bufon,
         [](const Game& g) { EXPECT_EQ(last(g, "ability")["player"], 0); }},
        {"a Bufón loses", "veintiuno", -1, LOST_21, {"plantarse"}, {0, 0}, {4, 5}, 1, bufon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table();
        if (c.setup) c.setup(*g);
        std::map<int, Action> skills;
        if (c.dob > 1) {
            // Amplificador is dealt and named together with Doble o Nada, because it goes along
            // with that skill instead of answering an offer of its own.
            g->players[0].hand = c.dob == 4 ? cards({"dobleonada", "amplificador"}) : cards({"dobleonada"});
            skills[0] = react("dobleonada", c.dob == 4 ? "amplificador" : "");
        }
        // Taken before the bet, so the searches below cover the whole game from its start.
        const std::size_t mark = g->log.size();
        ASSERT_TRUE(g->apply(bet(c.game, c.rival)).accepted);
        ASSERT_TRUE(GameProbe{*g}.cas());
        if (c.dob > 1) {
            ASSERT_EQ(g->pending["phase"], "skill");
            ASSERT_TRUE(g->apply(skills[0]).accepted);
            // The running multiplier is shown in the request for the next decision: 2 for the
            // skill alone and 4 with Amplificador.
            EXPECT_EQ(g->pending["mult"], c.dob);
        }
        // Written after the skill has been answered and just before the decision, so the outcome
        // is the one of the case whatever the seed drew.
        steer(*g, c.state);
        play(*g, c.values);
        // Ends the whole test, remaining cases included, when steer() or play() hit a fatal
        // failure; otherwise the checks below would run on a half-played game.
        if (::testing::Test::HasFatalFailure()) return;
        back_to_turn(*g);
        const std::size_t end = first_of(*g, mark, "casino_end");
        // first_of() gives the log's size when there is no end, so this must hold before end is
        // used as a starting point.
        ASSERT_LT(end, g->log.size());
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(int(g->players[s].hand.size()), c.cards[s]) << "seat " << s;
            EXPECT_EQ(g->players[s].souls, c.souls[s]) << "seat " << s;
        }
        // Everything paid comes after the end, with no source for a loss.
        EXPECT_EQ(first_of(*g, mark, "draw"), first_of(*g, end, "draw"));
        for (const Json& d : events_of(*g, mark, "damage")) EXPECT_EQ(d["src"], -1);
        // Comparing souls alone would miss a loss that was healed again, so an unchanged pair must
        // also show no damage event.
        if (c.souls[0] == 5 && c.souls[1] == 5) {
            EXPECT_TRUE(events_of(*g, mark, "damage").empty());
        }
        if (c.cards[0] + c.cards[1] == 0) {
            EXPECT_TRUE(events_of(*g, end, "draw").empty());
        }
        // The bet alone leaves 1 and the bet with Doble o Nada leaves 0. Adding Amplificador costs
        // no more than the skill by itself.
        EXPECT_EQ(g->pa, c.dob > 1 ? 0 : 1);
        if (c.check) c.check(*g);
    }
}

// ---- duels ----

TEST(CasinoDuelPayout, DiceDuelByOutcome) {
    // Seat 0 always challenges and bids first, then seat 1 doubts. A right bid therefore means
    // that the doubter, seat 1, loses.
    struct Case {
        const char* name;
        bool bid_right;  // seat 0 bids three fives, seat 1 doubts
        bool stake;      // seat 1 has intact senses and stakes its ojos
        std::map<int, std::vector<std::string_view>> hands;
        std::map<int, Action> skills;
        int winner;
        int m;
        int drawn;  // by the winner
        int loser_souls;
        bool ghost = false;      // the loser keeps its sense
        const char* bufon = "";  // "" none; the seat's character otherwise
    };
    // The winner draws 1 card times the multiplier and the loser pays as many souls and its staked
    // sense. Fantasma saves the sense for one more soul, which isn't doubled: 5 - 1 - 1 = 3 plain
    // and 5 - 2 - 1 = 2 doubled. The Bufón's card isn't doubled either: 2 + 1 = 3. In the rows
    // without a stake seat 1 starts at 3 souls, so losing leaves 2.
    const std::vector<Case> cases = {
        {"challenger wins", true, true, {}, {}, 0, 1, 1, 4},
        {"challenged wins", false, true, {}, {}, 1, 1, 1, 4},
        {"challenged loses with Fantasma",
         true,
         true,
         {{1, {"fantasmacasino"}}},
         {{1, react("fantasmacasino")}},
         0,
         1,
         1,
         3,
         true},
        {"challenger loses with Fantasma, doubled",
         false,
         true,
         {{0, {"fantasmacasino"}}, {1, {"dobleonada"}}},
         {{0, react("fantasmacasino")}, {1, react("dobleonada")}},
         1,
         2,
         2,
         2,
         true},
        {"a Bufón wins doubled",
         true,
         true,
         {{0, {"dobleonada"}}},
         {{0, react("dobleonada")}},
         0,
         2,
         3,
         3,
         false,
         "bufon"},
        {"challenged staked nothing and loses", true, false, {{1, {"fantasmacasino"}}}, {}, 0, 1, 1, 2},
        {"challenged staked nothing and wins", false, false, {}, {}, 1, 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table();
        GameProbe pr{*g};
        for (const auto& [s, ids] : c.hands)
            for (auto id : ids) g->players[s].hand.push_back(*Card::of(id));
        if (*c.bufon) g->players[c.winner].char_id = c.bufon;
        if (!c.stake) {
            // With every sense lost, seat 1 has nothing to stake. The maximum is lowered with the
            // souls so that 3 is a full count for this seat.
            g->players[1].parts.fill(P::Perdida);
            g->players[1].max_souls = g->players[1].souls = 3;
        }
        pr.open_duel(0, 1, "pulso", "dados");
        if (c.stake) {
            // The casino game starts only after the challenged seat has named its sense. Without
            // an intact one there is no such question, and answering it would upset the order of
            // actions.
            ASSERT_TRUE(g->apply(Action::choose("ojos")).accepted);
        }
        ASSERT_TRUE(pr.cas());
        // Written before any skill is offered, unlike in the bets above; play() answers the offers
        // and the two decisions in one run.
        steer(*g, {{"dice", c.bid_right ? dice({5, 5}, {5, 2}) : dice({5, 1}, {2, 2})}});
        const std::size_t mark = g->log.size();
        play(*g, {BID_3_FIVES, "dudo"}, c.skills);
        if (::testing::Test::HasFatalFailure()) return;
        // Every skill of the case was played (Fantasma is not even offered to a side that staked nothing).
        std::set<int> offered;
        // A set of seats, so a seat counts once however many skill events it has. In the row where
        // Fantasma is held without a stake the expected count is 0.
        for (const Json& e : events_of(*g, mark, "skill")) offered.insert(e["player"].get<int>());
        EXPECT_EQ(offered.size(), c.skills.size());
        back_to_turn(*g);

        const int w = c.winner, l = 1 - w;
        const Json& end = last(*g, "duel_end");
        EXPECT_EQ(end["winner"], w);
        EXPECT_EQ(end["pact"], "pulso");
        // Seats count from 0 in the data and from 1 in the text, hence w + 1.
        EXPECT_EQ(end["msg"], "El Casino del Diablo da la victoria a Jugador " + std::to_string(w + 1) + ".");
        // The two sides risk different senses: the challenger the manos that go with this pact,
        // the challenged seat the ojos it chose above.
        const auto sense = [&](int s) { return g->players[s].parts[s == 0 ? MANOS : OJOS]; };
        if (w == 0 || c.stake) {
            EXPECT_EQ(sense(w), P::Intacta);
        }
        if (l == 0 || c.stake) {
            // The loser's sense is lost unless Fantasma was played. Seat 1 is left out when it
            // staked nothing, because it has no sense to judge by.
            EXPECT_EQ(sense(l), c.ghost ? P::Intacta : P::Perdida);
        }
        if (!c.stake) {
            // Winning returns only what was staked, so a seat that came in with all its senses
            // lost leaves with all of them still lost.
            EXPECT_EQ(std::count(g->players[1].parts.begin(), g->players[1].parts.end(), P::Perdida),
                      N_PARTS);
        }
        EXPECT_EQ(g->players[l].souls, c.loser_souls);
        EXPECT_EQ(g->players[w].souls, w == 1 && !c.stake ? 3 : 5);
        // The deck holds only Garras.
        const auto drawn = [&](int s) {
            // Counting Garras and not the hand size leaves out skill cards that were dealt but
            // never played, such as the Fantasma of a side without a stake.
            return std::count(g->players[s].hand.begin(), g->players[s].hand.end(), "garra");
        };
        EXPECT_EQ(drawn(w), c.drawn);
        EXPECT_EQ(drawn(l), 0);
        if (*c.bufon) {
            EXPECT_EQ(last(*g, "ability")["player"], w);
        }
        // The order of the payout: the winner's sense, the loser's souls, then the winner's
        // cards.
        const std::size_t d = first_of(*g, mark, "duel_end");
        // The strict comparisons fix the order end, damage, draw. A missing damage event would
        // fail the second one, because the log's size can't be less than a later position.
        EXPECT_LT(d, first_of(*g, d, "damage"));
        EXPECT_LT(first_of(*g, d, "damage"), first_of(*g, d, "draw"));
    }
}

// ---- solo pacts ----

TEST(CasinoSoloPayout, ByOutcome) {
    // A won pact can stay open, waiting for the attack that uses its bonus, or be settled at once
    // and disappear. Ojo por Ojo does the first here and Sangre Fresca the second.
    enum class Left { Open, Gone };
    // resolve has three states: true or false is the ok value of the one pact_resolve event, and
    // nullopt means that no such event may appear. That is how a tie or a loss with Fantasma
    // differs from a plain win or loss.
    struct Case {
        const char* name;
        std::string card, game;
        Json state;
        Json value;
        Left pact;
        int bonus;  // of the open pact
        P sense;    // the pact's sense afterwards
        int souls, drawn;
        std::optional<bool> resolve;   // the pact_resolve recorded, if any
        std::string extra_skill = "";  // "dobleonada" or "fantasmacasino", played before the decision
        std::function<void(Game&)> setup = nullptr;
        std::function<void(const Game&)> check = nullptr;
    };
    // With a sense already lost, a win on a number returns that sense in place of the cards. The
    // bonus of the pact stays the same, 8 when doubled.
    const auto oidos_lost = [](Game& g) { g.players[0].parts[OIDOS] = P::Perdida; };
    // Ojo por Ojo gets a bonus of 2 from twenty-one or an even-money bet and 4 from a number,
    // which also draws 3 cards; doubled that is 8 and 6. A plain loss takes the sense and no soul.
    // Doubled, it takes 1 soul as well, and with Fantasma the sense is kept for 1 soul.
    const std::vector<Case> cases = {
        {"ojo por ojo, twenty-one won", "ojoporojo", "veintiuno", WON_21, "plantarse", Left::Open, 2,
         P::Intacta, 5, 0, std::nullopt},
        {"ojo por ojo, even-money", "ojoporojo", "ruleta", at(1), ROJO, Left::Open, 2, P::Intacta, 5, 0,
         std::nullopt},
        {"ojo por ojo, number", "ojoporojo", "ruleta", at(17), num(17), Left::Open, 4, P::Intacta, 5, 3,
         std::nullopt},
        {"ojo por ojo, number, Doble o Nada", "ojoporojo", "ruleta", at(17), num(17), Left::Open, 8,
         P::Intacta, 5, 6, std::nullopt, "dobleonada"},
        {"ojo por ojo, number, Doble o Nada, a lost sense", "ojoporojo", "ruleta", at(17), num(17),
         Left::Open, 8, P::Intacta, 5, 0, std::nullopt, "dobleonada", oidos_lost,
         [](const Game& g) {
             EXPECT_EQ(g.players[0].parts[OIDOS], P::Intacta);
             EXPECT_EQ(last(g, "part_back")["pleno"], true);
         }},
        {"sangre fresca, twenty-one won", "sangrefresca", "veintiuno", WON_21, "plantarse", Left::Gone, 0,
         P::Intacta, 5, 0, true, "", [](Game& g) { g.players[0].souls = 3; }},
        {"sangre fresca, dozen", "sangrefresca", "ruleta", at(30), dozen(3), Left::Gone, 0, P::Intacta, 5, 1,
         true, "", [](Game& g) { g.players[0].souls = 2; }},
        {"sangre fresca won by a Bufón", "sangrefresca", "veintiuno", WON_21, "plantarse", Left::Gone, 0,
         P::Intacta, 5, 3, true, "", [](Game& g) { g.players[0].char_id = "bufon"; },
         [](const Game& g) { EXPECT_EQ(last(g, "ability")["player"], 0); }},
        {"twenty-one tie", "ojoporojo", "veintiuno", TIE_21, "plantarse", Left::Gone, 0, P::Intacta, 5, 0,
         std::nullopt, "", nullptr,
         [](const Game& g) {
             // Only the sense's own return is recorded after the end.
             const std::size_t end = first_of(g, 0, "casino_end");
             EXPECT_EQ(since(g, end + 1), Types({"part_back"}));
         }},
        {"lost with Fantasma", "sangrefresca", "ruleta", at(2), ROJO, Left::Gone, 0, P::Intacta, 4, 0,
         std::nullopt, "fantasmacasino"},
        {"plain loss", "ojoporojo", "veintiuno", LOST_21, "plantarse", Left::Gone, 0, P::Perdida, 5, 0,
         false},
        {"plain loss, Doble o Nada", "ojoporojo", "ruleta", at(0), num(17), Left::Gone, 0, P::Perdida, 4, 0,
         false, "dobleonada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table();
        if (c.setup) c.setup(*g);
        g->players[0].hand = cards({c.card});
        if (!c.extra_skill.empty()) g->players[0].hand.push_back(*Card::of(c.extra_skill));
        // The sense at risk comes from the card's own definition, so the checks below work for
        // either pact.
        const int k = part_index(Cards::def(c.card)->part);
        ASSERT_TRUE(g->apply(pact_play(c.card, -1, {{"game", c.game}})).accepted);
        ASSERT_TRUE(GameProbe{*g}.cas()) << "the game ended at its start";
        // While the game runs the sense is pledged, neither intact nor lost. The outcome must move
        // it out of that state in every case.
        EXPECT_EQ(g->players[0].parts[k], P::Hipotecada);
        // Set after the card was played, so events of the play itself don't count as part of the
        // payout.
        const std::size_t mark = g->log.size();
        std::map<int, Action> skills;
        if (!c.extra_skill.empty())
            skills[0] = react(c.extra_skill);
        else if (g->pending["phase"] == "skill")
            ADD_FAILURE() << "an offer without a skill";
        // The skill offer comes first; the state is written just before the decision.
        if (!skills.empty()) {
            ASSERT_EQ(g->pending["phase"], "skill");
            // Answered here and not through play(), because the state must be written between the
            // skill and the decision.
            ASSERT_TRUE(g->apply(skills[0]).accepted);
        }
        steer(*g, c.state);
        play(*g, {c.value});
        if (::testing::Test::HasFatalFailure()) return;
        back_to_turn(*g);

        const Pact* pk = GameProbe{*g}.pact(0, c.card);
        // The pointer is null when the pact has been settled, so one comparison covers both
        // outcomes before anything is read through it.
        ASSERT_EQ(pk != nullptr, c.pact == Left::Open);
        if (pk) {
            EXPECT_TRUE(pk->won);
            EXPECT_TRUE(pk->armed);
            EXPECT_EQ(pk->bonus, c.bonus);
            EXPECT_EQ(
                last(*g, "pact_mod")["msg"],
                "El Casino concede el Beneficio: tu próximo Ataque hará +" + std::to_string(c.bonus) + ".");
        } else {
            // A pact that is gone must not have announced a bonus either.
            EXPECT_TRUE(events_of(*g, mark, "pact_mod").empty());
        }
        EXPECT_EQ(g->players[0].parts[k], c.sense);
        EXPECT_EQ(g->players[0].souls, c.souls);
        // The pact and any skill card have left the hand by now, so what remains was drawn as
        // payout.
        EXPECT_EQ(int(g->players[0].hand.size()), c.drawn);
        const auto resolved = events_of(*g, mark, "pact_resolve");
        // Also rules out a pact that is settled twice, which looking at the last event alone would
        // not show.
        ASSERT_EQ(resolved.size(), c.resolve ? 1u : 0u);
        if (c.resolve) {
            EXPECT_EQ(resolved[0]["ok"], *c.resolve);
            EXPECT_EQ(resolved[0]["pact"], c.card);
        }
        if (c.check) c.check(*g);
    }
}

// The bonus has to survive the end of the phase and the end of a round, and be used up by exactly
// one attack.
TEST(CasinoSoloPayout, WonOjoPorOjoWaitsForItsNextAttack) {
    auto g = table(3);
    GameProbe pr{*g};
    g->players[0].hand = cards({"ojoporojo"});
    ASSERT_TRUE(g->apply(pact_play("ojoporojo", -1, {{"game", "ruleta"}})).accepted);
    steer(*g, at(17));
    play(*g, {num(17)});
    ASSERT_TRUE(pr.pact(0, "ojoporojo"));
    // A round end leaves a won pact alone.
    pr.settle_pacts();
    ASSERT_TRUE(pr.pact(0, "ojoporojo"));
    EXPECT_EQ(pr.pact(0, "ojoporojo")->bonus, 4);
    // Its next attack carries the bonus past the turn cap and spends it.
    const std::size_t mark = g->log.size();
    pr.play_attack(0, "garra", 1);
    // The win on a number gave 4, so the Garra's own 1 becomes 5.
    EXPECT_EQ(events_of(*g, mark, "damage").at(0)["amount"], 5);
    EXPECT_FALSE(pr.pact(0, "ojoporojo"));
    EXPECT_EQ(last(*g, "pact_mod")["msg"], "Jugador 1 gasta el Beneficio de «Ojo por Ojo».");
    // Spending the bonus closes the pact with a pact_mod event only; a pact_resolve here would
    // report the same pact a second time.
    EXPECT_TRUE(events_of(*g, mark, "pact_resolve").empty());
    EXPECT_EQ(g->players[0].parts[OJOS], P::Intacta);
}

TEST(CasinoSoloPayout, NothingForAFallenHolderOrAGonePact) {
    // The results are built by hand and passed straight to solo_end(), since a normal game hardly
    // reaches its payout with the holder fallen or the pact gone.
    CasinoResult won;
    won.winners = {0};
    won.payout[0] = {0, 1};
    CasinoResult lost;
    lost.losers = {0};
    lost.payout[0] = {-1, 0};
    for (const CasinoResult* res : {&won, &lost})
        for (bool fallen : {false, true}) {
            SCOPED_TRACE(std::string(res == &won ? "won" : "lost") + (fallen ? ", fallen" : ", pact gone"));
            // Three seats, so that the fall of seat 0 doesn't end the match and mix that ending
            // into the log.
            auto g = table(3);
            GameProbe pr{*g};
            pr.open(0, "sangrefresca");
            if (fallen)
                pr.lose(0, 5);
            else
                g->players[0].pacts.clear();
            // A copy of the whole player, so that any change to souls, senses, hand or pacts shows
            // in a single comparison.
            const Player before = g->players[0];
            const std::size_t mark = g->log.size();
            pr.solo_end(0, "sangrefresca", *res, 2);
            EXPECT_EQ(g->log.size(), mark);
            EXPECT_EQ(g->players[0], before);
        }
}

// ---- roulette side bets ----

TEST(CasinoSideBets, EachIntactSenseCarriesOneBetAndTheSeatDecidesAgain) {
    auto g = table();
    // The card makes the phase open with a skill offer. It is declined and stays in hand, so a
    // repeated offer would show up after the first side bet.
    g->players[0].hand = cards({"dobleonada"});
    ASSERT_TRUE(g->apply(bet("ruleta")).accepted);
    ASSERT_EQ(g->pending["phase"], "skill");
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    ASSERT_EQ(g->pending["phase"], "decide");
    // Counts the side actions that name one sense. The legal list is fetched anew on each call, so
    // the counts follow the bets already placed.
    const auto count_side = [&](std::string_view part) {
        const auto legal = g->legal_actions();
        return std::count_if(legal.begin(), legal.end(), [&](const Action& a) {
            return a.type == "side" && a.part == std::string(part);
        });
    };
    // Every intact sense, on each of the 45 bets.
    for (std::string_view part : PARTS) EXPECT_EQ(count_side(part), 45) << part;
    ASSERT_TRUE(g->apply(side("oidos", NEGRO)).accepted);
    // The sense is pledged as soon as the bet is placed, well before the ball is settled.
    EXPECT_EQ(g->players[0].parts[OIDOS], P::Hipotecada);
    const Json& stake = last(*g, "part_stake");
    EXPECT_EQ(stake["player"], 0);
    EXPECT_EQ(stake["part"], "oidos");
    EXPECT_EQ(stake["msg"], "Jugador 1 apuesta también los Oídos en la Ruleta.");
    // Asked again, without a second skill offer, with the side bet shown.
    EXPECT_EQ(g->pending["phase"], "decide");
    EXPECT_EQ(g->pending["player"], 0);
    EXPECT_EQ(g->pending["side"], Json::array({{{"part", "oidos"}, {"bet", NEGRO}}}));
    // The side bets are public: the open part of the request shows the same list as the request
    // itself.
    EXPECT_EQ(g->pending["public"]["side"], g->pending["side"]);
    // A sense that carries a bet drops out altogether, while the others keep their full 45
    // options.
    EXPECT_EQ(count_side("oidos"), 0);
    EXPECT_EQ(count_side("ojos"), 45);
    ASSERT_TRUE(g->apply(side("ojos", num(7))).accepted);
    EXPECT_EQ(g->pending["phase"], "decide");
    EXPECT_EQ(g->pending["side"].size(), 2u);
    // A bet without skills leaves 1 as well, so the two side bets have cost nothing here.
    EXPECT_EQ(g->pa, 1);
}

// A side bet pays or costs a sense on its own, apart from the main bet. drawn counts from the hand
// as it stood before the side bets were placed, and after lists only the senses worth checking.
TEST(CasinoSideBets, SettledOnTheFinalSlotBeforeThePayout) {
    struct Case {
        const char* name;
        std::string card;  // "" a bet against the house, else the solo pact played
        int slot;
        std::vector<std::pair<std::string, Json>> sides;
        Json main;
        std::map<std::string, P> after;
        int souls, drawn;
        std::function<void(Game&)> setup = nullptr;
    };
    const auto olfato_lost = [](Game& g) { g.players[0].parts[OLFATO] = P::Perdida; };
    // Souls start at 2; each winning side bet adds 1 and a lost main bet takes 1. On pocket 1 the
    // dozen and red win, black and even lose: 2 + 2 - 1 = 3 souls, and 3 + 2 cards. A side number
    // pays 5 cards, or 2 and the lost sense. The main number after it would draw too, but the hand
    // is full.
    const std::vector<Case> cases = {
        // Losing side bets lose their senses; winning ones pay past the hand limit; the main bet loses.
        {"mixed on 1",
         "",
         1,
         {{"oidos", NEGRO}, {"lengua", dozen(1)}, {"manos", ROJO}},
         PAR,
         {{"oidos", P::Perdida}, {"lengua", P::Intacta}, {"manos", P::Intacta}},
         3,
         3 + 2},
        // A side number takes the lost sense, so the main number's pleno finds none.
        {"side number first",
         "",
         17,
         {{"ojos", num(17)}},
         num(17),
         {{"ojos", P::Intacta}, {"olfato", P::Intacta}},
         3,
         2,
         olfato_lost},
        {"side number, no lost sense", "", 17, {{"ojos", num(17)}}, ROJO, {{"ojos", P::Intacta}}, 2, 5},
        // A 0 loses every side bet, whatever it is.
        {"zero",
         "",
         0,
         {{"ojos", ROJO}, {"oidos", num(17)}, {"lengua", PAR}},
         ROJO,
         {{"ojos", P::Perdida}, {"oidos", P::Perdida}, {"lengua", P::Perdida}},
         1,
         0},
        // Before a solo pact: the side number's pleno returns the lost sense, so the pact's pleno pays cards.
        {"before the pact",
         "ojoporojo",
         17,
         {{"lengua", num(17)}},
         num(17),
         {{"lengua", P::Intacta}, {"olfato", P::Intacta}, {"ojos", P::Intacta}},
         3,
         2 + 3,
         olfato_lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table();
        if (c.setup) c.setup(*g);
        // Leaves room below the maximum, so the souls won by side bets can be seen.
        g->players[0].souls = 2;
        if (c.card.empty()) {
            // A full hand of defences: the bets' draws meet the hand limit, the side bets' do not.
            g->players[0].hand = cards({"escudo", "escudo", "escudo", "escudo", "escudo", "escudo"});
            ASSERT_TRUE(g->apply(bet("ruleta")).accepted);
        } else {
            g->players[0].hand = cards({c.card});
            ASSERT_TRUE(g->apply(pact_play(c.card, -1, {{"game", "ruleta"}})).accepted);
        }
        ASSERT_EQ(g->pending["phase"], "decide");
        // Measured once the bet or pact has been played: 6 for a bet and 0 for a pact, whose card
        // has left the hand.
        const std::size_t hand = g->players[0].hand.size();
        for (const auto& [part, b] : c.sides) ASSERT_TRUE(g->apply(side(part, b)).accepted);
        const std::size_t mark = g->log.size();
        // The pocket is written after all side bets are placed, so one final slot decides both
        // them and the main bet.
        steer(*g, {{"slot", c.slot}});
        play(*g, {c.main});
        if (::testing::Test::HasFatalFailure()) return;
        back_to_turn(*g);
        for (const auto& [part, state] : c.after)
            EXPECT_EQ(g->players[0].parts[part_index(part)], state) << part;
        EXPECT_EQ(g->players[0].souls, c.souls);
        EXPECT_EQ(g->players[0].hand.size(), hand + c.drawn);
        // The side bets' senses settle before anything the main bet pays or costs.
        const std::size_t end = first_of(*g, mark, "casino_end");
        std::size_t side_at = g->log.size();
        // Takes the earlier of the two events, because a case may have only lost senses or only
        // returned ones. Starting at the end of the game leaves out anything from before the
        // payout.
        for (const char* t : {"part_lost", "part_back"}) side_at = std::min(side_at, first_of(*g, end, t));
        ASSERT_LT(side_at, g->log.size());
        EXPECT_LT(end, side_at);
        // A type that doesn't occur in a case gives the log's size and passes, so one loop serves
        // bets and pacts alike.
        for (const char* t : {"damage", "pact_mod", "pact_resolve"})
            EXPECT_LT(side_at, first_of(*g, mark, t)) << t;
    }
}

// ---- cancelling ----

TEST(CasinoCancel, SideBetSensesComeBackToALivingPlayer) {
    // cas_cancel() is called directly while the roulette waits for its main bet, so the pledged
    // senses are the only thing left to clear up.
    for (bool alive : {true, false}) {
        SCOPED_TRACE(alive ? "alive" : "fallen");
        auto g = table(3);
        GameProbe pr{*g};
        ASSERT_TRUE(g->apply(bet("ruleta")).accepted);
        ASSERT_TRUE(g->apply(side("oidos", num(3))).accepted);
        ASSERT_TRUE(g->apply(side("manos", dozen(2))).accepted);
        // Takes all 5 souls. With three seats the match goes on, and the phase is still open when
        // it is cancelled.
        if (!alive) pr.lose(0, 5);
        const std::size_t mark = g->log.size();
        pr.cas_cancel();
        const Json& end = last(*g, "casino_end");
        EXPECT_EQ(end["cancelled"], true);
        EXPECT_EQ(end["kind"], "ruleta");
        EXPECT_EQ(end["msg"], "Un jugador ha caído: el Tallador cancela el juego.");
        EXPECT_FALSE(pr.cas());
        // A fallen player's senses stay pledged. Only a living one gets them back, one part_back
        // event for each of the two bets.
        const P want = alive ? P::Intacta : P::Hipotecada;
        EXPECT_EQ(g->players[0].parts[OIDOS], want);
        EXPECT_EQ(g->players[0].parts[MANOS], want);
        EXPECT_EQ(events_of(*g, mark, "part_back").size(), alive ? 2u : 0u);
        // Nothing is paid.
        EXPECT_EQ(g->players[0].souls, alive ? 5 : 0);
        EXPECT_TRUE(events_of(*g, mark, "draw").empty());
    }
}

// Sabotaje with Contracláusula makes one side of a dice duel fall: the other gets its stake back.
TEST(CasinoCancel, DuelStakesComeBackToTheLiving) {
    // falls is the seat that dies; the other seat is the saboteur. Both ways round are played
    // because the two stakes are different senses held by different sides.
    struct Case {
        const char* name;
        int falls;
    };
    for (const Case& c : {Case{"challenger falls", 0}, Case{"challenged falls", 1}}) {
        SCOPED_TRACE(c.name);
        auto g = table(3);
        GameProbe pr{*g};
        const int saboteur = 1 - c.falls;
        g->players[c.falls].hand = cards({"dobleonada"});
        // One soul left, so the Sabotaje with Contracláusula is enough to bring this seat down in
        // the middle of the game.
        g->players[c.falls].souls = 1;
        g->players[saboteur].hand = cards({"sabotaje", "contraclausula"});
        pr.open_duel(0, 1, "pulso", "dados");
        ASSERT_TRUE(g->apply(Action::choose("ojos")).accepted);
        const std::size_t mark = g->log.size();
        // Seat 0 decides first, and a seat is offered its skill just before its own decision. For
        // seat 1 to get the offer, seat 0 must have made its bid.
        if (c.falls == 1) {
            ASSERT_EQ(g->pending["phase"], "decide");
            ASSERT_TRUE(g->apply(Action::choose(BID_3_FIVES)).accepted);
        }
        ASSERT_EQ(g->pending["phase"], "skill");
        ASSERT_TRUE(g->apply(react("dobleonada")).accepted);
        ASSERT_EQ(g->pending["phase"], "sabotage");
        ASSERT_TRUE(g->apply(react("sabotaje", "contraclausula")).accepted);
        EXPECT_FALSE(g->players[c.falls].alive);
        EXPECT_FALSE(pr.cas());
        // The third seat keeps the match alive; with two seats the fall would end it and the
        // return of the stake couldn't be seen.
        EXPECT_FALSE(g->is_over());
        EXPECT_EQ(last(*g, "casino_end")["cancelled"], true);
        EXPECT_TRUE(events_of(*g, mark, "duel_end").empty());
        const auto backs = events_of(*g, mark, "part_back");
        ASSERT_EQ(backs.size(), 1u);
        EXPECT_EQ(backs[0]["player"], saboteur);
        // Manos belongs to seat 0 and ojos to seat 1. The stake of the fallen side stays pledged,
        // as with cancelled side bets.
        EXPECT_EQ(g->players[0].parts[MANOS], c.falls == 0 ? P::Hipotecada : P::Intacta);
        EXPECT_EQ(g->players[1].parts[OJOS], c.falls == 1 ? P::Hipotecada : P::Intacta);
        EXPECT_EQ(g->players[saboteur].souls, 5);
        for (const char* id : {"sabotaje", "contraclausula"})
            EXPECT_EQ(std::count(g->players[saboteur].hand.begin(), g->players[saboteur].hand.end(), id), 0);
        EXPECT_TRUE(g->pending.empty());
    }
}

// ---- the automatic coin duel ----

TEST(CasinoAutoDuel, UsesTheGamesWinnerElseDrawsOne) {
    // A game that cannot be made: no casino events, a winner drawn by index from the match generator.
    std::set<int> drawn;
    for (int seed = 1; seed <= 8; ++seed) {
        auto g = table(3, seed);
        // A copy of the generator from before the call. Repeating the expected draw on it predicts
        // the winner, and comparing the two afterwards shows that nothing else was drawn.
        Rng replay = g->rng;
        const std::size_t mark = g->log.size();
        const CasinoResult res = GameProbe{*g}.run_casino("nada", {2, 0, 1});
        // The index picks from the list as it was passed, not from sorted seats: index 0 means
        // seat 2 here.
        const int w = std::vector<int>{2, 0, 1}[replay.index(3)];
        EXPECT_EQ(res.winners, std::vector<int>{w});
        std::vector<int> others;
        // Losers keep the order of the list as well; if seat 0 wins they are 2 and then 1.
        for (int s : {2, 0, 1})
            if (s != w) others.push_back(s);
        EXPECT_EQ(res.losers, others);
        EXPECT_TRUE(res.payout.empty());
        EXPECT_TRUE(res.text.empty());
        EXPECT_EQ(g->log.size(), mark);
        EXPECT_TRUE(g->rng == replay) << "one draw only";
        drawn.insert(w);
    }
    // Eight seeds reach all three seats, which a fixed choice or a shortened range would not.
    EXPECT_EQ(drawn.size(), 3u);

    // The rat race ends without a winner unless the rat comes first: then a seat is drawn for it.
    std::set<std::string> seen;
    for (int seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        auto g = table(2, seed);
        const std::size_t mark = g->log.size();
        const CasinoResult res = GameProbe{*g}.run_casino("ratas", {0, 1});
        EXPECT_EQ(since(*g, mark).front(), "casino_start");
        const Json& end = last(*g, "casino_end");
        ASSERT_EQ(res.winners.size(), 1u);
        // Only the text for a rat in first place contains this word, so it tells a real win from a
        // race that left no winner.
        const bool first = end["msg"].get<std::string>().find("primera") != std::string::npos;
        if (first) {
            EXPECT_EQ(res.winners, std::vector<int>{0});
            // The game's own 3 cards, without the extra card that a bet against the house would
            // add.
            EXPECT_EQ(res.payout.at(0).cards, 3);
            EXPECT_EQ(res.text, end["msg"]);
            seen.insert("game");
        } else {
            EXPECT_EQ(res.losers, std::vector<int>{1 - res.winners[0]});
            // When the seat is drawn, the payout and text of the finished race are dropped, so its
            // loss can't be charged to a seat that the draw made the winner.
            EXPECT_TRUE(res.payout.empty());
            EXPECT_TRUE(res.text.empty());
            seen.insert("drawn " + std::to_string(res.winners[0]));
        }
    }
    // Makes sure the 24 seeds covered a win by the game and a draw for either seat; otherwise one
    // of the branches above might never have run.
    EXPECT_EQ(seen, (std::set<std::string>{"game", "drawn 0", "drawn 1"}));
}

// ---- the match ends in the payout ----

TEST(CasinoPayout, MatchEndingInThePayoutLeavesNoCasinoState) {
    // run plays a whole phase up to the payout that ends the match. The checks after it are the
    // same for every kind of payout.
    struct Case {
        const char* name;
        std::function<void(Game&)> run;
        int winner;
    };
    // Souls are set so that the payout is exactly fatal. The house bet costs 1 × 4 of 4 souls. The
    // solo pact needs the doubling, because a plain loss takes only the sense and leaves the last
    // soul.
    const std::vector<Case> cases = {
        {"a dice bet's loser, with a secret held",
         [](Game& g) {
             g.players[0].hand = cards({"ojocubilete"});
             g.players[1].souls = 1;
             ASSERT_TRUE(g.apply(bet("dados", 1)).accepted);
             ASSERT_TRUE(g.apply(react("ojocubilete")).accepted);
             // Confirms that a secret is really held at this point; without it the later check for
             // empty secrets would prove nothing.
             ASSERT_FALSE(GameProbe::secrets(g)[0].empty());
             steer(g, {{"dice", dice({5, 5}, {5, 2})}});
             play(g, {BID_3_FIVES, "dudo"});
         },
         0},
        {"a house bet lost four times over",
         [](Game& g) {
             g.players[0].hand = cards({"dobleonada", "amplificador"});
             g.players[0].souls = 4;
             ASSERT_TRUE(g.apply(bet("ataudes")).accepted);
             ASSERT_TRUE(g.apply(react("dobleonada", "amplificador")).accepted);
             steer(g, {{"alma", 0}});
             play(g, {2});
         },
         1},
        {"a dice duel's loser",
         [](Game& g) {
             g.players[1].souls = 1;
             GameProbe{g}.open_duel(0, 1, "pulso", "dados");
             ASSERT_TRUE(g.apply(Action::choose("ojos")).accepted);
             steer(g, {{"dice", dice({5, 5}, {5, 2})}});
             play(g, {BID_3_FIVES, "dudo"});
         },
         0},
        {"a solo pact lost doubled",
         [](Game& g) {
             g.players[0].hand = cards({"ojoporojo", "dobleonada"});
             g.players[0].souls = 1;
             ASSERT_TRUE(g.apply(pact_play("ojoporojo", -1, {{"game", "ruleta"}})).accepted);
             ASSERT_TRUE(g.apply(react("dobleonada")).accepted);
             steer(g, at(0));
             play(g, {num(17)});
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table();
        c.run(*g);
        // The assertions inside run leave only the lambda, so a failure there has to be picked up
        // here.
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(g->is_over());
        EXPECT_EQ(g->winner(), c.winner);
        EXPECT_FALSE(GameProbe::cas(*g));
        for (const auto& s : GameProbe::secrets(*g)) EXPECT_TRUE(s.empty());
        // -1 stands for no seat at all, where a phase that ends normally hands the turn back to
        // seat 0.
        EXPECT_EQ(g->waiting_for, -1);
        EXPECT_TRUE(g->pending.empty());
        EXPECT_TRUE(g->legal_actions().empty());
        // The casino's end is recorded before the match's end, so the log closes the inner game
        // first even though the payout is what finishes the match.
        EXPECT_LT(first_of(*g, 0, "casino_end"), first_of(*g, 0, "game_over"));
    }
}
