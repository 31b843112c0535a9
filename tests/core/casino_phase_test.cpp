// Casino phases inside a match, the flow: which bets the turn list offers,
// who is asked what and in which order while a casino game runs (skill offers
// before a first decision, windows after a closing one, the sabotage chain,
// the twenty-one bust window), cancellation when a seat falls, what skills
// cost, and what every seat sees of each casino decision. Payouts are tested
// on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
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
#include "support/view_check.h"

using namespace vesko;
using vesko::testing::bet;
using vesko::testing::cards;
using vesko::testing::last;
using vesko::testing::pact_play;
using vesko::testing::react;
using vesko::testing::secrecy_faults;
using vesko::testing::since;

namespace {

// Default options of table(), with automatic passing and laws both set to false. A test that needs
// one more option copies this object and adds its key, as the gulag cases do, so the shared
// constant stays as it is.
const Json QUIET = {{"auto_pass", false}, {"laws", false}};
using Strs = std::vector<std::string>;

// A match of `seats` at seat 0's turn with 2 PA, the given hands and a deck of Garras.
std::unique_ptr<Game> table(std::vector<std::vector<Card>> hands, int seats = 3, Json opts = QUIET) {
    // The constructor's second argument is the same for each table, so a given hand setup starts
    // from the same game each time. Tests that need exact dice, cards or a ball position still
    // write them in afterwards.
    auto g = std::make_unique<Game>(seats, 5, opts);
    g->deck =
        cards({"garra", "garra", "garra", "garra", "garra", "garra", "garra", "garra", "garra", "garra"});
    g->discard.clear();
    g->pa = 2;
    // Hands are assigned for each seat, which replaces whatever the constructor left there. Seats
    // beyond the list get an empty hand: with one hand given and three seats, seats 1 and 2 hold
    // nothing, so they can neither be offered a skill nor sabotage.
    for (int s = 0; s < seats; ++s)
        g->players[s].hand = s < int(hands.size()) ? hands[s] : std::vector<Card>{};
    return g;
}

// Flattens the pending options to strings so that they can be compared with plain lists. Skill
// names come through as they are, structured options as their JSON dump, and a pending object
// without options gives an empty list.
Strs options(const Game& g) {
    Strs out;
    for (const Json& o : g.pending.value("options", Json::array()))
        out.push_back(o.is_string() ? o.get<std::string>() : dump(o));
    return out;
}

// Counts events of one type from log position `from` on. Callers take g.log.size() as a mark
// before the action under test, or pass 0 to search the whole log.
int count_of(const Game& g, std::size_t from, const std::string& type) {
    const auto t = since(g, from);
    return int(std::count(t.begin(), t.end(), type));
}

// True while the match waits on a casino decision. An empty pending object or one without a kind
// falls back to "" and gives false, so this can be asked at any moment of the match.
bool casino_pending(const Game& g) {
    return g.pending.value("kind", "") == "casino";
}

// One casino decision as it was asked.
struct Asked {
    int player;
    std::string phase;
    // True for an offer made after a closing decision, false for the offer before a seat's first
    // decision and for the other phases, where the key may be missing.
    bool window;
    Strs options;
    bool game_done;  // whether the casino game was already done when asked
};

// Answers casino decisions until the phase ends: skill and sabotage offers are
// declined, game decisions taken by `decide` (the first legal one when empty).
std::vector<Asked> walk(Game& g, const std::function<Action(const Game&)>& decide = {}) {
    std::vector<Asked> out;
    // Both conditions must hold, since the walk reads the pending decision and also reaches into
    // the running casino game. The bound of 60 turns a flow that never ends into the failure
    // reported below instead of a hanging test.
    for (int i = 0; i < 60 && casino_pending(g) && GameProbe{g}.cas(); ++i) {
        const std::string phase = g.pending.value("phase", "");
        // The decision is recorded before it is answered, because apply() replaces the pending
        // object and may end the casino phase, after which neither the options nor the done flag
        // could be read.
        out.push_back({g.pending.value("player", -1), phase, g.pending.value("window", false), options(g),
                       GameProbe{g}.cas()->cg->is_done()});
        // Checked at each step, so each test that uses walk() also tests that no seat's view leaks
        // something during the offers, decisions and windows it passes through.
        EXPECT_EQ(secrecy_faults(g), "");
        // Anything that is not a game decision is declined, so walk() itself never starts a
        // sabotage chain. With no `decide` given, the first legal action is taken, which at dice
        // means an opening bid and then the doubt.
        const Action a = phase != "decide" ? Action::decline() : decide ? decide(g) : g.legal_actions()[0];
        // A refused action leaves nothing to move the walk on, so it stops here rather than repeat
        // the same refusal up to the bound. The check after the loop then fails as well.
        if (!g.apply(a).accepted) {
            ADD_FAILURE() << "refused " << dump(a.to_json());
            break;
        }
    }
    EXPECT_FALSE(GameProbe{g}.cas()) << "the casino phase did not end";
    return out;
}

// The first offer to seat s inside (or outside) a window; nullptr when none.
const Asked* offer(const std::vector<Asked>& asked, int s, bool window) {
    for (const Asked& a : asked)
        if (a.player == s && a.phase == "skill" && a.window == window) return &a;
    return nullptr;
}

const Law& law_with(std::string_view mod) {
    for (const Law& l : Ley::LEYES())
        if (l.mod_key == mod) return l;
    ADD_FAILURE() << "no law " << mod;
    // The function returns a reference, so even the failure path needs an object that outlives the
    // call. The static empty law lets the test go on after the reported failure without a dangling
    // reference.
    static const Law none{};
    return none;
}

}  // namespace

// ---- casino bets in the turn list ----

TEST(CasinoBets, OpenGamesFollowTheHandTheStuckFlagAndTheGag) {
    const Strs house = {"revolver", "mayor_menor", "ratas", "guillotina", "ataudes", "rasca"};
    // Puts the given table games in front of the house games. The order matters, as the expected
    // lists are compared element by element with the order of the turn list.
    auto with = [&](Strs front) {
        front.insert(front.end(), house.begin(), house.end());
        return front;
    };
    const Strs every = with({"dados>1", "dados>2", "moneda>1", "moneda>2", "veintiuno", "ruleta"});
    // One state of seat 0 and the exact casino bets it should be offered. `dead1` marks seat 1 as
    // fallen; the other fields are written straight into the match after it is built.
    struct Case {
        const char* name;
        std::vector<Card> hand;
        int souls = 5, pa = 2;
        bool gag = false, dead1 = false;
        Strs want;
    };
    const std::vector<Case> cases = {
        {"stuck: an empty hand", {}, 5, 2, false, false, every},
        {"stuck: only casino skills", cards({"dobleonada", "asmanga"}), 5, 2, false, false, every},
        {"no casino skill", cards({"garra"}), 5, 2, false, false, {}},
        {"Sabotaje opens the house games", cards({"garra", "sabotaje"}), 5, 2, false, false, with({})},
        {"Doble o Nada opens no table game", cards({"garra", "dobleonada"}), 5, 2, false, false, with({})},
        {"Dado Cargado opens the dice", cards({"garra", "dadocargado"}), 5, 2, false, false,
         with({"dados>1", "dados>2"})},
        {"each table game by its own skill", cards({"garra", "bolapesada", "monedadoble", "asmanga"}), 5, 2,
         false, false, with({"moneda>1", "moneda>2", "veintiuno", "ruleta"})},
        {"one soul", {}, 1, 2, false, false, {}},
        {"no PA", {}, 5, 0, false, false, {}},
        {"gagged with PA", cards({"garra"}), 5, 1, true, false, every},
        {"gagged without PA", cards({"garra", "dadocargado"}), 5, 0, true, false, {}},
        {"a fallen enemy is no rival",
         {},
         5,
         2,
         false,
         true,
         with({"dados>2", "moneda>2", "veintiuno", "ruleta"})},
    };
    // Each case builds its own match and then overwrites souls, PA and the gag, so no case depends
    // on the one before. The hand matters in two ways: an empty or purely casino hand opens the
    // whole list, while a mixed hand opens games according to the skills in it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table({c.hand});
        g->players[0].souls = c.souls;
        g->pa = c.pa;
        g->players[0].gag = c.gag;
        if (c.dead1) {
            g->players[1].alive = false;
            // A fallen seat is given no hand either, so the state resembles a real fall. The case
            // then expects the targets to skip seat 1: "dados>2" stays while "dados>1" is gone.
            g->players[1].hand.clear();
        }
        Strs got;
        const auto legal = g->legal_actions();
        // Each bet becomes "game>seat" when it has a target and just "game" when it has none, so a
        // dice bet on seat 2 reads "dados>2" and a roulette bet reads "ruleta".
        for (const Action& a : legal)
            if (a.type == "casino")
                got.push_back(*a.game + (a.target ? ">" + std::to_string(*a.target) : ""));
        EXPECT_EQ(got, c.want);
        // The bets close the list.
        const auto first =
            std::find_if(legal.begin(), legal.end(), [](const Action& a) { return a.type == "casino"; });
        // If no bet is on offer, `first` equals the end and the check holds on an empty range.
        // Otherwise a single other action after the first bet makes it fail.
        EXPECT_TRUE(std::all_of(first, legal.end(), [](const Action& a) { return a.type == "casino"; }));
        // A gagged seat has exactly one action besides its bets. Without PA there are no bets, so
        // the whole list has length 1.
        if (c.gag) {
            EXPECT_EQ(legal.size(), 1 + got.size());
        }
    }
}

TEST(CasinoBets, ABetCostsOnePaAndOpensTheGame) {
    auto g = table({{}});
    // Taken before the bet, so the comparison below covers everything the bet logs and would also
    // catch a stray event.
    const std::size_t mark = g->log.size();
    ASSERT_TRUE(g->apply(bet("dados", 2)).accepted);
    EXPECT_EQ(g->pa, 1);
    EXPECT_EQ(last(*g, "casino_bet")["msg"],
              "Jugador 1 apuesta 1 alma en el Casino (dados) contra Jugador 3.");
    // Seats count from 0 in the data and from 1 in the messages: the bet on seat 2 reads "Jugador
    // 3" in the text above and 2 here.
    EXPECT_EQ(last(*g, "casino_start")["seats"], Json::array({0, 2}));
    EXPECT_EQ(since(*g, mark), Strs({"casino_bet", "casino_start"}));
    ASSERT_TRUE(casino_pending(*g));
    EXPECT_EQ(g->pending["stake"], "alma");
    // Nobody at this table holds a card, so there is no skill offer to make and the game opens
    // directly on the first decision.
    EXPECT_EQ(g->pending["phase"], "decide");
    auto h = table({{}});
    // Roulette has no rival. The message therefore names no opponent, and the list of seats in the
    // game holds the bettor alone.
    ASSERT_TRUE(h->apply(bet("ruleta")).accepted);
    EXPECT_EQ(last(*h, "casino_bet")["msg"], "Jugador 1 apuesta 1 alma en el Casino (ruleta).");
    EXPECT_EQ(last(*h, "casino_start")["seats"], Json::array({0}));
}

// ---- who is asked what, and when ----

// A dice bet of seat 0 on seat 1: bid, raise, bid again, doubt. Each seat gets
// one offer before its first bid, never again after declining it; "dudo" opens
// the windows in seat order, and the doubt is applied only after the last one.
TEST(CasinoFlow, DiceBetOffersWindowsInOrderBeforeTheReveal) {
    // The hands of the two dice players and the full sequence of questions expected. Comparing the
    // whole sequence catches a missing, doubled or misplaced offer.
    struct Case {
        const char* name;
        std::vector<Card> h0, h1;
        std::vector<std::string> want;  // player:phase, "w" for a window offer
    };
    const std::vector<Case> cases = {
        {"both hold dice skills",
         cards({"dadocargado", "garra"}),
         cards({"cubiletedoble"}),
         {"0:skill", "0:decide", "1:skill", "1:decide", "0:decide", "1:decide", "0:w", "1:w"}},
        {"Ojo en el Cubilete has no window",
         cards({"ojocubilete"}),
         cards({"dadocargado"}),
         {"0:skill", "0:decide", "1:skill", "1:decide", "0:decide", "1:decide", "1:w"}},
        {"no skill, no offer",
         {},
         cards({"dobleonada", "sabotaje"}),
         {"0:decide", "1:skill", "1:decide", "0:decide", "1:decide", "1:w"}},
        {"nothing at all", {}, cards({"garra"}), {"0:decide", "1:decide", "0:decide", "1:decide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seat 2 holds a dice skill and a Sabotaje on purpose. It is not in the game, so any
        // question put to it would show up in the check on the asked seats below.
        auto g = table({c.h0, c.h1, cards({"dadocargado", "sabotaje"})});
        ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
        int decisions = 0;
        const auto asked = walk(*g, [&](const Game& m) {
            // Once a bid stands, the doubt is the first legal action, so index 1 is a raise.
            // Decision 1 takes the opening bid, decisions 2 and 3 raise with index 1, and decision
            // 4 takes index 0, the doubt. Since the bids alternate from seat 0, the doubter is
            // seat 1. Offers do not advance the counter, as walk() calls this for game decisions
            // alone.
            const auto legal = m.legal_actions();
            // three bids, then the doubt
            const bool doubt_first = legal[0].value && *legal[0].value == "dudo";
            return ++decisions < 4 ? legal[doubt_first ? 1 : 0] : legal[0];
        });
        std::vector<std::string> got;
        for (const Asked& a : asked) {
            got.push_back(fmt::format("{}:{}", a.player, a.window ? "w" : a.phase));
            EXPECT_NE(a.player, 2) << "a seat outside the game is asked";
            // This covers the windows too: the doubt has been chosen by then but not yet applied,
            // so the game must still be unfinished while the skills are offered.
            EXPECT_FALSE(a.game_done) << "asked after the game was done";
        }
        EXPECT_EQ(got, c.want);
        EXPECT_FALSE(GameProbe{*g}.cas());
        EXPECT_EQ(last(*g, "casino_end")["kind"], "dados");
        EXPECT_EQ(count_of(*g, 0, "casino_end"), 1);
    }
}

// Plays one dice bet step by step, where the previous test compares just the order. It shows that
// the decision that opens the windows is held back, and that what happens to the dice in between
// counts at the reveal.
TEST(CasinoFlow, AnOfferIsMadeOnceAndTheDecisionWaitsForEveryWindow) {
    auto g = table({cards({"dadocargado"}), cards({"cubiletedoble"})});
    ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
    ASSERT_EQ(g->pending["phase"], "skill");
    // Dado Cargado: die 0 then 1, each with values 1 to 6, then decline.
    const auto legal = g->legal_actions();
    // Two dice with six values each give 12 ways to play the card, and the decline makes 13. The
    // list runs through the values of die 0 first, so die 1 with value 6 sits at index 11.
    ASSERT_EQ(legal.size(), 13u);
    EXPECT_EQ(legal[0], react("dadocargado", "", {{"die", 0}, {"value", 1}}));
    EXPECT_EQ(legal[11], react("dadocargado", "", {{"die", 1}, {"value", 6}}));
    EXPECT_EQ(legal[12], Action::decline());
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    EXPECT_EQ(last(*g, "decline")["msg"], "Jugador 1 no juega Habilidades.");
    EXPECT_EQ(g->pending["phase"], "decide");
    EXPECT_EQ(g->pending["player"], 0);
    ASSERT_TRUE(g->apply(Action::choose({{"bid", 1}, {"face", 2}})).accepted);
    EXPECT_EQ(last(*g, "casino_choice")["msg"], "Jugador 1 toma su decisión en el Casino.");
    ASSERT_TRUE(g->apply(Action::decline()).accepted);  // seat 1's first offer
    ASSERT_TRUE(g->apply(Action::choose("dudo")).accepted);
    // Seat 0 declined before deciding, yet is asked again in the window; the doubt waits.
    ASSERT_EQ(g->pending["player"], 0);
    EXPECT_EQ(g->pending["window"], true);
    // The reference reaches into the running casino phase. It may be used up to the last window's
    // answer, which ends the phase, and must not be touched after that.
    CasinoGame& cg = *GameProbe{*g}.cas()->cg;
    EXPECT_FALSE(cg.is_done());
    // Dado Cargado in the window works on the dice before the reveal.
    ASSERT_TRUE(g->apply(react("dadocargado", "", {{"die", 0}, {"value", 2}})).accepted);
    ASSERT_EQ(g->pending["player"], 1);
    // The skill has already changed seat 0's first die although the doubt is still waiting. A
    // skill played in a window therefore acts at once, and the held decision is what comes later.
    EXPECT_EQ(cg.peek("dice")["0"][0], 2);
    // The reveal still waits for seat 1's window: dice set now are the ones counted.
    Json dice = cg.peek("dice");
    dice["0"] = {2, 2};
    dice["1"] = {3, 4};
    cg.set_value("dice", dice);
    EXPECT_FALSE(cg.is_done());
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    EXPECT_FALSE(GameProbe{*g}.cas());
    // Two 2s stand against the bid of one 2: the doubter, seat 1, loses.
    EXPECT_EQ(g->players[1].souls, 4);
    EXPECT_EQ(g->players[0].souls, 5);
}

// ---- which skills a seat is offered ----

TEST(CasinoOffers, EachSkillOnlyAtItsMoment) {
    // `start` opens the casino phase on a prepared table, and `seat` is the one whose offers are
    // compared. `before` is its first offer outside a window and `window` its first inside one; an
    // empty list means that no such offer is made.
    struct Case {
        const char* name;
        std::vector<Card> h0, h1;
        std::function<void(Game&)> start;
        int seat;
        Strs before, window;
    };
    // These hands hold more skills than any single moment allows, so each case tests what is left
    // out as well as what is offered. Fantasma, for instance, should appear only where a sense is
    // at stake, and so is missing from the plain bets for a soul.
    const auto wheel = cards({"bolapesada", "casillamaldita", "dobleonada", "fantasmacasino"});
    // The solo pact is opened by playing its own card, so that card has to be in the hand besides
    // the skills under test. The hand is taken by value and the shared `wheel` list keeps its
    // contents.
    auto with_pact = [](std::vector<Card> h) {
        h.push_back(*Card::of("ojoporojo"));
        return h;
    };
    const auto coin = cards({"moneda", "monedadoble", "dobleonada", "fantasmacasino"});
    const auto dice = cards({"dadocargado", "ojocubilete", "dobleonada", "fantasmacasino"});
    // Returns a starter that places the bet and then fixes the ball. The slot is captured by value
    // because the starter runs long after this call has returned. Slot 0 against slot 7 is what
    // separates a window with Casilla Maldita from one without it.
    auto ball_on = [](int slot) {
        return [slot](Game& g) {
            ASSERT_TRUE(g.apply(bet("ruleta")).accepted);
            GameProbe{g}.cas()->cg->set_value("slot", slot);
        };
    };
    auto solo_roulette = [](Game& g) {
        ASSERT_TRUE(g.apply(pact_play("ojoporojo", -1, {{"game", "ruleta"}})).accepted);
        GameProbe{g}.cas()->cg->set_value("slot", 0);
    };
    auto bet_on = [](std::string game) {
        return [game](Game& g) { ASSERT_TRUE(g.apply(bet(game, 1)).accepted); };
    };
    // With `stake` false all of seat 1's parts are mortgaged first, so it has nothing to put up
    // against the challenge.
    auto coin_duel = [](bool stake) {
        return [stake](Game& g) {
            if (!stake)
                for (auto& s : g.players[1].parts) s = PartState::Hipotecada;
            ASSERT_TRUE(g.apply(pact_play("moneda", 1)).accepted);
            // The question for a part comes up just when the rival still has one to stake, hence
            // the test before answering. The unstaked rival gets the coin skills in its window but
            // no Fantasma, as it has no sense in the game.
            if (g.pending.value("kind", "") == "choose_part") {
                ASSERT_TRUE(g.apply(Action::choose("ojos")).accepted);
            }
        };
    };
    // A seat that makes no decision has no offer before one: the rival in a coin game never calls,
    // so its `before` is empty and it is asked in the window alone. At dice both seats bid or
    // doubt, so both get the two kinds of offer.
    const std::vector<Case> cases = {
        {"roulette bet, ball on 0",
         wheel,
         {},
         ball_on(0),
         0,
         {"dobleonada"},
         {"bolapesada", "casillamaldita"}},
        {"roulette bet, ball off 0", wheel, {}, ball_on(7), 0, {"dobleonada"}, {"bolapesada"}},
        {"solo roulette pact",
         with_pact(wheel),
         {},
         solo_roulette,
         0,
         {"dobleonada", "fantasmacasino"},
         {"bolapesada", "casillamaldita", "fantasmacasino"}},
        {"coin bet", coin, coin, bet_on("moneda"), 0, {"dobleonada"}, {"monedadoble", "dobleonada"}},
        {"coin bet, the rival", coin, coin, bet_on("moneda"), 1, {}, {"monedadoble", "dobleonada"}},
        {"dice bet",
         dice,
         dice,
         bet_on("dados"),
         0,
         {"dadocargado", "ojocubilete", "dobleonada"},
         {"dadocargado", "dobleonada"}},
        {"dice bet, the rival",
         dice,
         dice,
         bet_on("dados"),
         1,
         {"dadocargado", "ojocubilete", "dobleonada"},
         {"dadocargado", "dobleonada"}},
        {"coin duel, challenger",
         coin,
         coin,
         coin_duel(true),
         0,
         {"dobleonada", "fantasmacasino"},
         {"monedadoble", "dobleonada", "fantasmacasino"}},
        {"coin duel, staked rival",
         coin,
         coin,
         coin_duel(true),
         1,
         {},
         {"monedadoble", "dobleonada", "fantasmacasino"}},
        {"coin duel, unstaked rival", coin, coin, coin_duel(false), 1, {}, {"monedadoble", "dobleonada"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table({c.h0, c.h1});
        c.start(*g);
        // A failed ASSERT inside a starter leaves just that lambda, not the test. Without this
        // check the loop would go on with a phase that was never opened.
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(GameProbe{*g}.cas());
        const auto asked = walk(*g);
        const Asked* before = offer(asked, c.seat, false);
        const Asked* window = offer(asked, c.seat, true);
        EXPECT_EQ(before ? before->options : Strs{}, c.before);
        EXPECT_EQ(window ? window->options : Strs{}, c.window);
        // walk() declines each skill, so no sabotage phase can arise here. Any "sabotaje" among
        // the options would thus have to come from a skill offer or a game decision, which is what
        // this rules out.
        for (const Asked& a : asked)
            for (const std::string& o : a.options) EXPECT_NE(o, "sabotaje") << "Sabotaje as a skill offer";
    }
}

// Sello is left out where nobody could sabotage, and skips the chain elsewhere.
TEST(CasinoOffers, SelloSkipsTheSabotageChain) {
    // Revolver is played without a rival, so no other seat could answer the skill. Amplificador is
    // still offered as a companion of Doble o Nada, which shows that Sello alone is dropped and
    // not companions in general.
    auto house = table({cards({"dobleonada", "sello", "amplificador"})});
    ASSERT_TRUE(house->apply(bet("revolver")).accepted);
    ASSERT_EQ(house->pending["phase"], "skill");
    EXPECT_EQ(
        house->legal_actions(),
        std::vector<Action>({react("dobleonada"), react("dobleonada", "amplificador"), Action::decline()}));

    auto g = table({cards({"dobleonada", "sello"}), cards({"sabotaje"})});
    ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
    EXPECT_EQ(g->legal_actions(),
              std::vector<Action>({react("dobleonada"), react("dobleonada", "sello"), Action::decline()}));
    // Seat 1 does hold a Sabotaje, so without Sello the chain would open at this point. The log
    // after the mark holds one skill event, the phase moves straight to seat 0's decision, the
    // multiplier is already 2, and both cards have left the hand.
    const std::size_t mark = g->log.size();
    ASSERT_TRUE(g->apply(react("dobleonada", "sello")).accepted);
    EXPECT_EQ(since(*g, mark), Strs({"skill"}));
    EXPECT_EQ(g->pending["phase"], "decide");
    EXPECT_EQ(g->pending["player"], 0);
    EXPECT_EQ(g->pending["mult"], 2);
    EXPECT_TRUE(g->players[0].hand.empty());
}

// ---- sabotage ----

TEST(CasinoSabotage, TheChainAnnulsOrLetsTheSkillWork) {
    // The answer of seat 1 to Doble o Nada and its result: the multiplier after the chain, the
    // souls left to seat 0, and whether the skill was annulled.
    struct Case {
        const char* name;
        Action answer;
        int mult, souls0;
        bool annulled;
    };
    const std::vector<Case> cases = {
        {"let through", Action::decline(), 2, 5, false},
        {"Sabotaje", react("sabotaje"), 1, 5, true},
        {"with Contracláusula", react("sabotaje", "contraclausula"), 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seat 2 holds Sabotaje too but plays no part in the game.
        auto g = table({cards({"dobleonada"}), cards({"sabotaje", "contraclausula", "cubiletedoble"}),
                        cards({"sabotaje"})});
        ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
        ASSERT_TRUE(g->apply(react("dobleonada")).accepted);
        EXPECT_EQ(last(*g, "skill")["player"], 0);
        // The multiplier is still 1, since the skill takes effect only after the chain. `from`
        // names the seat whose skill is in question, `player` the seat that may answer. The
        // options list names Sabotaje alone, while the legal actions also contain it paired with
        // Contracláusula.
        const Json sab = {{"kind", "casino"},
                          {"phase", "sabotage"},
                          {"player", 1},
                          {"game", "dados"},
                          {"options", Json::array({"sabotaje"})},
                          {"mult", 1},
                          {"public", {{"phase", "sabotage"}, {"game", "dados"}, {"mult", 1}, {"from", 0}}}};
        EXPECT_EQ(g->pending, sab);
        EXPECT_EQ(
            g->legal_actions(),
            std::vector<Action>({react("sabotaje"), react("sabotaje", "contraclausula"), Action::decline()}));
        const std::size_t mark = g->log.size();
        ASSERT_TRUE(g->apply(c.answer).accepted);
        // Let through, Doble o Nada takes the multiplier from 1 to 2. Annulled, it stays at 1, and
        // Contracláusula takes one soul from seat 0 on top, from 5 to 4.
        EXPECT_EQ(GameProbe{*g}.cas()->mult(), c.mult);
        EXPECT_EQ(g->players[0].souls, c.souls0);
        EXPECT_EQ(count_of(*g, mark, "skill_annul"), c.annulled ? 1 : 0);
        if (c.annulled) {
            // A Sabotaje is logged as a skill of its own, so the last skill event names seat 1.
            // The annul event names the other side, the owner of the skill that was stopped.
            EXPECT_EQ(last(*g, "skill")["player"], 1);
            EXPECT_EQ(last(*g, "skill_annul")["player"], 0);
            EXPECT_EQ(last(*g, "skill_annul")["msg"], "La Habilidad de Jugador 1 queda anulada.");
        } else {
            EXPECT_EQ(last(*g, "decline")["msg"], "Jugador 2 deja pasar la Habilidad.");
        }
        // The game goes on with seat 0's bid; seat 1 keeps its own offer only if it played nothing.
        ASSERT_EQ(g->pending["phase"], "decide");
        ASSERT_EQ(g->pending["player"], 0);
        ASSERT_TRUE(g->apply(g->legal_actions()[0]).accepted);
        EXPECT_EQ(g->pending["player"], 1);
        // Seat 1 holds Cubilete Doble in each case, so its hand does not explain the difference.
        // Having answered with Sabotaje counts as its play before the first decision, and it is
        // asked to bid at once.
        EXPECT_EQ(g->pending["phase"], c.annulled ? "decide" : "skill");
    }
}

// A Contracláusula on the seat of the annulled skill: a loss, a fall that
// cancels the game (a dice duel, so that senses are at stake), a gulag wait
// that does not, and a fall that ends the match.
TEST(CasinoSabotage, ContraclausulaFallCancelsTheGame) {
    // `souls1` is what seat 1 has before Contracláusula takes one. `cancelled` and `over` say how
    // the casino phase should end; with both false the game must carry on.
    struct Case {
        const char* name;
        int seats, souls1;
        bool gulag;
        bool cancelled, over;
    };
    const std::vector<Case> cases = {
        {"a soul lost", 3, 3, false, false, false},
        {"a fall for good", 3, 1, false, true, false},
        {"a wait for the gulag", 3, 1, true, false, false},
        {"the last rival falls", 2, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json opts = QUIET;
        opts["gulag"] = c.gulag;
        auto g = table({cards({"pulso", "sabotaje", "contraclausula"}), cards({"dadocargado", "garra"})},
                       c.seats, opts);
        g->players[1].souls = c.souls1;
        // The dice duel stakes a sense on each side: the challenger's hands go in with the pact,
        // and the rival's eyes are chosen next. This gives the cancellation something to hand
        // back.
        ASSERT_TRUE(g->apply(pact_play("pulso", 1, {{"game", "dados"}})).accepted);
        ASSERT_TRUE(g->apply(Action::choose("ojos")).accepted);
        ASSERT_EQ(g->pending["phase"], "decide");  // Sabotaje is no skill offer of its own
        ASSERT_TRUE(g->apply(g->legal_actions()[0]).accepted);
        ASSERT_EQ(g->pending["phase"], "skill");
        ASSERT_TRUE(g->apply(react("dadocargado", "", {{"die", 1}, {"value", 6}})).accepted);
        ASSERT_EQ(g->pending["phase"], "sabotage");
        const int pa = g->pa;
        const std::size_t mark = g->log.size();
        // Here the roles are turned round: seat 1 has played the skill and seat 0, whose turn it
        // is, annuls it. That is why a PA is paid, and why the fall strikes a seat that is not the
        // current one.
        ASSERT_TRUE(g->apply(react("sabotaje", "contraclausula")).accepted);
        EXPECT_EQ(g->pa, pa - 1) << "the current player pays for its Sabotaje";
        EXPECT_EQ(g->players[1].souls, std::max(0, c.souls1 - 1));
        const auto types = since(*g, mark);
        // Neither a draw nor the end of the duel may be logged in any of the four cases: the
        // cancelled game has no winner, and the ones that go on are not settled yet.
        EXPECT_EQ(std::count(types.begin(), types.end(), "draw"), 0) << "nothing is paid";
        EXPECT_EQ(std::count(types.begin(), types.end(), "duel_end"), 0);
        // With two seats, the fall leaves a single survivor, so the match itself ends. The casino
        // phase must be gone too, and no action may remain, not even for the winner.
        if (c.over) {
            EXPECT_TRUE(g->is_over());
            EXPECT_EQ(g->winner(), 0);
            EXPECT_FALSE(GameProbe{*g}.cas());
            EXPECT_TRUE(g->legal_actions().empty());
            continue;
        }
        // With three seats, seat 2 is still alive, so the match goes on while the duel cannot. The
        // cancellation is logged as a casino_end with its own flag, and the stake is released
        // without a soul changing hands.
        if (c.cancelled) {
            EXPECT_FALSE(g->players[1].alive);
            const Json& end = last(*g, "casino_end");
            EXPECT_EQ(end["cancelled"], true);
            EXPECT_EQ(end["kind"], "dados");
            EXPECT_EQ(end["msg"], "Un jugador ha caído: el Tallador cancela el juego.");
            EXPECT_FALSE(GameProbe{*g}.cas());
            EXPECT_EQ(g->players[0].parts[MANOS], PartState::Intacta) << "the challenger's sense comes back";
            EXPECT_EQ(g->players[0].souls, 5);
            // Back to seat 0's free turn.
            EXPECT_TRUE(g->pending.empty());
            EXPECT_EQ(g->waiting_for, 0);
            EXPECT_EQ(g->legal_actions()[0], Action::pass());
            continue;
        }
        // The game goes on: seat 1 bids (its skill spent), no end yet.
        EXPECT_EQ(count_of(*g, mark, "casino_end"), 0);
        // In the gulag case seat 1 is down to 0 souls but still counts as alive and waiting. It
        // therefore keeps its place in the game and must bid next, and the challenger's hands stay
        // mortgaged.
        EXPECT_TRUE(g->players[1].alive);
        EXPECT_EQ(g->players[1].gulag_wait, c.gulag);
        ASSERT_TRUE(GameProbe{*g}.cas());
        EXPECT_EQ(g->pending["phase"], "decide");
        EXPECT_EQ(g->pending["player"], 1);
        EXPECT_EQ(g->players[0].parts[MANOS], PartState::Hipotecada);
        EXPECT_EQ(secrecy_faults(*g), "");
    }
}

// ---- the twenty-one bust window ----

TEST(CasinoBust, ABustOffersFantasmaOnceBeforeTheEnd) {
    // The three hands differ in whether Fantasma can still be played when the bust comes. `window`
    // says whether the match should stop to ask before the game is closed.
    struct Case {
        const char* name;
        std::vector<Card> hand;
        bool play_before;  // Fantasma played before the first decision
        bool window;
    };
    const std::vector<Case> cases = {
        {"held and unused", cards({"sangrefresca", "fantasmacasino", "dobleonada"}), false, true},
        {"already played", cards({"sangrefresca", "fantasmacasino"}), true, false},
        {"not held", cards({"sangrefresca", "dobleonada"}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table({c.hand});
        ASSERT_TRUE(g->apply(pact_play("sangrefresca", -1, {{"game", "veintiuno"}})).accepted);
        // The opening deal comes from the match's own shuffle. If it were a 21 there would be no
        // first offer to answer, so the test stops with a clear message instead of failing later
        // on.
        ASSERT_EQ(g->pending["phase"], "skill") << "seed dealt a 21";
        ASSERT_TRUE(g->apply(c.play_before ? react("fantasmacasino") : Action::decline()).accepted);
        ASSERT_EQ(g->pending["phase"], "decide");
        CasinoGame& cg = *GameProbe{*g}.cas()->cg;
        // The hand is set to 19 and a 5 is put at the back of the deck, which is where the next
        // card is drawn from. Asking for a card then gives 10 + 9 + 5 = 24, a bust.
        cg.set_value("player", {10, 9});
        Json deck = cg.peek("deck");
        deck.push_back(5);
        cg.set_value("deck", deck);
        const std::size_t mark = g->log.size();
        ASSERT_TRUE(g->apply(Action::choose("pedir")).accepted);
        // Without a Fantasma to offer, the bust settles the game within the same apply(). The
        // phase is gone at this point, so `cg` may no longer be used.
        if (!c.window) {
            EXPECT_FALSE(GameProbe{*g}.cas());
            EXPECT_EQ(count_of(*g, mark, "casino_end"), 1);
            continue;
        }
        ASSERT_TRUE(GameProbe{*g}.cas());
        // The reverse of the dice windows: here the game is already done while the offer is open,
        // and just the closing of the phase waits for the answer.
        EXPECT_TRUE(cg.is_done());
        EXPECT_EQ(count_of(*g, mark, "casino_end"), 0);
        const Json dealer_up = cg.peek("dealer")[0];
        // The part all seats may see. The player's cards and the bust are open, while of the
        // dealer's hand just the first card is shown.
        const Json pub = {{"phase", "skill"},   {"game", "veintiuno"},    {"stake", "parte"}, {"mult", 1},
                          {"hand", {10, 9, 5}}, {"dealer_up", dealer_up}, {"bust", true}};
        // The decider's object is the public part with the keys of the decision added, and the
        // public part once more under "public". Doble o Nada is in the hand but not in the
        // options: after a bust, Fantasma is the one skill on offer.
        Json want = pub;
        want["kind"] = "casino";
        want["player"] = 0;
        want["options"] = Json::array({"fantasmacasino"});
        want["window"] = true;
        want["public"] = pub;
        EXPECT_EQ(g->pending, want);
        // The other seats see the public part only.
        Json foreign = pub;
        foreign["kind"] = "casino";
        foreign["player"] = 0;
        EXPECT_EQ(g->view(1).pending, foreign);
        EXPECT_EQ(secrecy_faults(*g), "");
        EXPECT_EQ(g->legal_actions(), std::vector<Action>({react("fantasmacasino"), Action::decline()}));
        ASSERT_TRUE(g->apply(react("fantasmacasino")).accepted);
        EXPECT_FALSE(GameProbe{*g}.cas());
        EXPECT_EQ(count_of(*g, mark, "casino_end"), 1);
        // The ghost keeps the sense at the cost of a soul.
        EXPECT_EQ(g->players[0].parts[OLFATO], PartState::Intacta);
        EXPECT_EQ(g->players[0].souls, 4);
    }
}

// ---- the coin duel ----

TEST(CasinoCoinDuel, PlayedAtOnceUnlessAHandHoldsACoinSkill) {
    // The same duel twice. Seat 0's Dado Cargado and seat 1's As en la Manga are casino skills but
    // do nothing to a coin, so they must not make the match stop to ask.
    for (const bool skill : {false, true}) {
        SCOPED_TRACE(skill);
        auto g =
            table({cards({"moneda", "dadocargado"}), skill ? cards({"monedadoble"}) : cards({"asmanga"})});
        ASSERT_TRUE(g->apply(pact_play("moneda", 1)).accepted);
        const auto res = g->apply(Action::choose("ojos"));
        ASSERT_TRUE(res.accepted);
        Strs types;
        // The types are taken from the events returned by this one apply(), so they show how much
        // of the duel was played without another question.
        for (const Event& e : res.events) types.push_back((*e)["t"]);
        if (skill) {
            EXPECT_EQ(types, Strs({"part_stake", "casino_start"}));
            ASSERT_TRUE(GameProbe{*g}.cas());
            EXPECT_EQ(g->pending["phase"], "decide");
            EXPECT_EQ(g->pending["player"], 0);
            EXPECT_EQ(g->pending["options"], Json::array({"cara", "cruz"}));
            ASSERT_TRUE(g->apply(Action::choose("cara")).accepted);
            EXPECT_EQ(g->pending["player"], 1);  // the rival's window for Moneda Doble
            EXPECT_EQ(g->pending["call"], "cara");
            ASSERT_TRUE(g->apply(Action::decline()).accepted);
            EXPECT_EQ(last(*g, "duel_end")["pact"], "moneda");
            continue;
        }
        // The shortest complete run has five events: part_stake, casino_start, one casino_step,
        // casino_end and duel_end. This check also makes the fixed index below valid.
        ASSERT_GE(types.size(), 5u);
        EXPECT_EQ(types[1], "casino_start");
        const auto end = std::find(types.begin(), types.end(), "casino_end");
        ASSERT_NE(end, types.end());
        EXPECT_TRUE(
            std::all_of(types.begin() + 2, end, [](const std::string& t) { return t == "casino_step"; }));
        // The end event sits at index 3 or later, which leaves room for at least one step after
        // the first two events. An empty range would have passed the check above without any coin
        // being thrown.
        EXPECT_GE(end - types.begin(), 3);
        // Guards the dereference in the next check, as casino_end could be the last event of the
        // list.
        ASSERT_NE(end + 1, types.end());
        EXPECT_EQ(*(end + 1), "duel_end");
        EXPECT_FALSE(GameProbe{*g}.cas());
        EXPECT_TRUE(g->pending.empty());
    }
}

// ---- what skills cost ----

TEST(CasinoPay, OnlyTheCurrentPlayerPaysWhileItHasPa) {
    // `pa` is what seat 0 has before the bet, and the bet itself takes 1. `script` runs after it,
    // and `pa_after` is the balance right after the last action of the script.
    struct Case {
        const char* name;
        int pa;
        bool free;
        std::vector<Action> script;  // after the bet
        int pa_after;
    };
    const Action bid = Action::choose({{"bid", 1}, {"face", 1}});
    // From 2 PA the bet leaves 1 and Doble o Nada leaves 0. From 1 PA the bet leaves 0, and the
    // skill is still accepted with the balance staying at 0. When seat 1 plays the skill nothing
    // is paid, so 1 remains; if seat 0 then answers with Sabotaje, it pays that 1.
    const std::vector<Case> cases = {
        {"the current player pays", 2, false, {react("dobleonada")}, 0},
        {"never below 0", 1, false, {react("dobleonada")}, 0},
        {"another seat plays free", 2, false, {Action::decline(), bid, react("dobleonada")}, 1},
        {"the law makes it free", 2, true, {react("dobleonada")}, 1},
        {"Sabotaje costs the current player",
         2,
         false,
         {Action::decline(), bid, react("dobleonada"), react("sabotaje")},
         0},
        {"Sabotaje at 0 PA", 1, false, {Action::decline(), bid, react("dobleonada"), react("sabotaje")}, 0},
        {"the law frees Sabotaje too",
         2,
         true,
         {Action::decline(), bid, react("dobleonada"), react("sabotaje")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = table({cards({"dobleonada", "sabotaje"}), cards({"dobleonada"})});
        g->pa = c.pa;
        // The law is set directly on the match, which works although the table was built with laws
        // turned off. It has to be in place before the script, as the skills are paid for when
        // they are played.
        if (c.free) g->law = law_with("free_casino_skills");
        ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
        // A script may stop in the middle of the game. The case of another seat playing free ends
        // with the sabotage offer to seat 0 still open, so no payout disturbs the balance.
        for (const Action& a : c.script) ASSERT_TRUE(g->apply(a).accepted) << dump(a.to_json());
        EXPECT_EQ(g->pa, c.pa_after);
    }
}

// ---- views ----

// A dice bet of seats 0 and 1 watched by seat 2: each phase as the decider,
// the other seat of the game and the outsider see it.
TEST(CasinoViews, EachSeatSeesItsShareOfADiceGame) {
    auto g =
        table({cards({"ojocubilete", "garra"}), cards({"sabotaje", "cubiletedoble"}), cards({"sabotaje"})});
    ASSERT_TRUE(g->apply(bet("dados", 1)).accepted);
    // The rolled dice are read once and kept, and the expected views are built from them. The test
    // therefore holds for any roll.
    const Json dice = GameProbe{*g}.cas()->cg->peek("dice");
    const Json d0 = dice["0"], d1 = dice["1"];
    auto seen = [&](int p) { return g->view(p).pending; };
    // What an outsider sees at the first offer, and the core of the other views. The two players
    // see it with their own dice added, and the decider also gets the options, the window flag and
    // the public copy.
    const Json base = {{"kind", "casino"}, {"player", 0}, {"phase", "skill"}, {"game", "dados"},
                       {"stake", "alma"},  {"mult", 1},   {"bid", nullptr},   {"total_dice", 4}};

    // Skill before seat 0's first decision.
    Json full = base;
    full.erase("kind");
    full.erase("player");
    Json want = base;
    want["options"] = Json::array({"ojocubilete"});
    want["window"] = false;
    want["dice"] = d0;
    want["public"] = full;
    EXPECT_EQ(g->pending, want);
    EXPECT_EQ(seen(0), want);
    // Seat 1 is in the game but is not deciding, so it sees its own dice and nothing of what seat
    // 0 could play.
    Json other = base;
    other["dice"] = d1;
    EXPECT_EQ(seen(1), other);
    EXPECT_EQ(seen(2), base);
    EXPECT_EQ(secrecy_faults(*g), "");

    // Sabotage offer to seat 1.
    ASSERT_TRUE(g->apply(react("ojocubilete")).accepted);
    ASSERT_EQ(g->pending["phase"], "sabotage");
    // In this phase the outsider sees who may answer and whose skill it is, but no options, which
    // would show that seat 1 holds a Sabotaje.
    const Json sab = {{"kind", "casino"}, {"player", 1}, {"phase", "sabotage"},
                      {"game", "dados"},  {"mult", 1},   {"from", 0}};
    EXPECT_EQ(seen(2), sab);
    Json sab0 = sab;
    sab0["dice"] = d0;
    EXPECT_EQ(seen(0), sab0);
    EXPECT_EQ(seen(1)["dice"], d1);
    EXPECT_EQ(secrecy_faults(*g), "");

    // Let through: the secret is seat 0's alone. Then seat 0 decides.
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    const auto& secrets = GameProbe::secrets(*g);
    ASSERT_EQ(secrets[0].size(), 1u);
    // Ojo en el Cubilete reveals one of seat 1's two dice, and the test cannot tell which, so
    // either text is accepted. The message calls seat 1 "Jugador 2".
    EXPECT_TRUE(secrets[0][0] == fmt::format("Bajo el cubilete de Jugador 2 hay un {}.", d1[0].get<int>()) ||
                secrets[0][0] == fmt::format("Bajo el cubilete de Jugador 2 hay un {}.", d1[1].get<int>()))
        << secrets[0][0];
    EXPECT_EQ(g->view(0).secret, secrets[0]);
    EXPECT_TRUE(g->view(1).secret.empty());
    EXPECT_TRUE(g->view(2).secret.empty());
    ASSERT_EQ(g->pending["phase"], "decide");
    Json dec = base;
    dec["phase"] = "decide";
    EXPECT_EQ(seen(2), dec);
    EXPECT_EQ(seen(0)["dice"], d0);
    // Four dice in play and six faces give 4 * 6 = 24 opening bids. No bid stands yet, so there is
    // no doubt in the list.
    EXPECT_EQ(seen(0)["options"].size(), 24u);
    EXPECT_EQ(secrecy_faults(*g), "");

    // Seat 1: its offer (Cubilete Doble; Sabotaje is never offered as a skill), its doubt, its window.
    ASSERT_TRUE(g->apply(Action::choose({{"bid", 2}, {"face", 5}})).accepted);
    ASSERT_EQ(g->pending["phase"], "skill");
    EXPECT_EQ(g->pending["options"], Json::array({"cubiletedoble"}));
    // A bid is sent with its number under "bid" but shown with it under "q", together with the
    // seat that made it. All seats can see it.
    EXPECT_EQ(seen(2)["bid"], Json({{"q", 2}, {"face", 5}, {"seat", 0}}));
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    ASSERT_TRUE(g->apply(Action::choose("dudo")).accepted);
    ASSERT_EQ(g->pending["window"], true);
    EXPECT_EQ(g->pending["player"], 1);  // seat 0 has used its skill: no window
    EXPECT_EQ(seen(1)["dice"], d1);
    // The others are told that seat 1 has an offer but not that it is a window, as the key is
    // missing from their views. The dice remain with their owners up to the reveal.
    EXPECT_FALSE(seen(0).contains("window"));
    EXPECT_EQ(seen(0)["dice"], d0);
    EXPECT_FALSE(seen(2).contains("dice"));
    EXPECT_EQ(secrecy_faults(*g), "");

    // The end empties the secrets.
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    EXPECT_FALSE(GameProbe{*g}.cas());
    // The secrets are fetched again here, after the phase has ended. A peeked die is worth nothing
    // once the game is over, so it must not linger in seat 0's view.
    EXPECT_TRUE(GameProbe::secrets(*g)[0].empty());
    EXPECT_TRUE(g->view(0).secret.empty());
    EXPECT_TRUE(g->view(0).pending.empty());
    EXPECT_EQ(secrecy_faults(*g), "");
}

// In a roulette window the ball and the bet are the decider's; in a coin
// window the call.
TEST(CasinoViews, WindowKeysStayWithTheDecider) {
    auto g = table({cards({"bolapesada"})});
    ASSERT_TRUE(g->apply(bet("ruleta")).accepted);
    ASSERT_EQ(g->pending["phase"], "decide");  // Bola Pesada waits for the window
    // Fixes the ball on 17 before the bet, so that a straight bet on 34 misses by one pocket and
    // the skill has something to correct.
    GameProbe{*g}.cas()->cg->set_value("slot", 17);
    const Json num = {{"num", 34}};
    ASSERT_TRUE(g->apply(Action::choose(num)).accepted);
    ASSERT_EQ(g->pending["window"], true);
    EXPECT_EQ(g->pending["slot"], 17);
    EXPECT_EQ(g->pending["bet"], num);
    // The same object is expected for both other seats. It lacks the ball, the chosen bet and the
    // window flag, so nobody can tell that seat 0 is still able to move the ball.
    const Json foreign = {{"kind", "casino"}, {"player", 0}, {"phase", "skill"},     {"game", "ruleta"},
                          {"stake", "alma"},  {"mult", 1},   {"side", Json::array()}};
    EXPECT_EQ(g->view(1).pending, foreign);
    EXPECT_EQ(g->view(2).pending, foreign);
    EXPECT_EQ(secrecy_faults(*g), "");
    // Bola Pesada has one variant for each direction. The step follows the order of the pockets on
    // the wheel and not the numbers, which is why 34 lies next to 17.
    EXPECT_EQ(g->legal_actions(),
              std::vector<Action>({react("bolapesada", "", {{"dir", -1}}),
                                   react("bolapesada", "", {{"dir", 1}}), Action::decline()}));
    // The ball moves one pocket on, from 17 to 34, before the bet lands.
    ASSERT_TRUE(g->apply(react("bolapesada", "", {{"dir", 1}})).accepted);
    EXPECT_FALSE(GameProbe{*g}.cas());
    EXPECT_EQ(last(*g, "casino_end")["msg"], "Cae el 34 rojo. ¡Pleno!");

    auto c = table({{}, cards({"monedadoble"})});
    ASSERT_TRUE(c->apply(bet("moneda", 1)).accepted);
    ASSERT_TRUE(c->apply(Action::choose("cruz")).accepted);
    ASSERT_EQ(c->pending["player"], 1);
    EXPECT_EQ(c->pending["call"], "cruz");
    // Seat 0 made the call itself, yet its own view does not repeat it while seat 1 has the
    // window.
    EXPECT_FALSE(c->view(0).pending.contains("call"));
    EXPECT_EQ(secrecy_faults(*c), "");
}

// The challenger of a dice duel falls on its own turn: the game is cancelled,
// the rival's stake comes back and the turn goes on to the next seat.
TEST(CasinoSabotage, TheChallengersFallPassesTheTurn) {
    auto g = table({cards({"pulso", "dadocargado"}), cards({"sabotaje", "contraclausula"})});
    // With a single soul left, the one Contracláusula takes is seat 0's last. No gulag is asked
    // for here, so the fall is expected to be final.
    g->players[0].souls = 1;
    ASSERT_TRUE(g->apply(pact_play("pulso", 1, {{"game", "dados"}})).accepted);
    ASSERT_TRUE(g->apply(Action::choose("ojos")).accepted);
    ASSERT_EQ(g->pending["phase"], "skill");
    ASSERT_TRUE(g->apply(react("dadocargado", "", {{"die", 0}, {"value", 3}})).accepted);
    const std::size_t mark = g->log.size();
    ASSERT_TRUE(g->apply(react("sabotaje", "contraclausula")).accepted);
    EXPECT_FALSE(g->players[0].alive);
    EXPECT_EQ(last(*g, "casino_end")["cancelled"], true);
    EXPECT_EQ(count_of(*g, mark, "duel_end"), 0);
    // The eyes staked by seat 1 are released and its souls are untouched, although its own
    // Sabotaje brought the challenger down: it gains nothing from the duel.
    EXPECT_EQ(g->players[1].parts[OJOS], PartState::Intacta);
    EXPECT_EQ(g->players[1].souls, 5);
    EXPECT_FALSE(GameProbe{*g}.cas());
    EXPECT_FALSE(g->is_over());
    EXPECT_TRUE(g->pending.empty());
    // Seats 1 and 2 are still alive, so the match goes on. The turn cannot return to the fallen
    // seat and moves to seat 1 with nothing pending.
    EXPECT_EQ(g->current, 1);
    EXPECT_EQ(g->waiting_for, 1);
    EXPECT_EQ(secrecy_faults(*g), "");
}

// ---- roulette side bets ----

TEST(CasinoFlow, ASideBetAsksForTheMainBetAgainWithoutANewOffer) {
    auto g = table({cards({"dobleonada"})});
    ASSERT_TRUE(g->apply(bet("ruleta")).accepted);
    ASSERT_EQ(g->pending["phase"], "skill");
    ASSERT_TRUE(g->apply(Action::decline()).accepted);
    // Reads the legal actions anew on each call, so the same helper gives the side bets before and
    // after one has been placed.
    auto sides = [&] {
        std::vector<Action> out;
        for (const Action& a : g->legal_actions())
            if (a.type == "side") out.push_back(a);
        return out;
    };
    // There are 45 possible bets. As main bets they count once, and as side bets once for each of
    // the five senses: 45 + 45 * 5 = 45 * 6 = 270.
    ASSERT_EQ(g->legal_actions().size(), 45u * 6);
    const Action first = sides().front();
    EXPECT_EQ(*first.part, "ojos");
    EXPECT_EQ(*first.bet, Json({{"mitad", "falta"}}));
    Action side("side");
    side.part = "oidos";
    side.bet = Json({{"docena", 2}});
    ASSERT_TRUE(g->apply(side).accepted);
    EXPECT_EQ(last(*g, "part_stake")["player"], 0);
    EXPECT_EQ(g->players[0].parts[OIDOS], PartState::Hipotecada);
    // The same seat decides again, with no new offer; the sense carries no second side bet.
    EXPECT_EQ(g->pending["phase"], "decide");
    EXPECT_EQ(g->pending["player"], 0);
    // A side bet is open information, so the outsider's view must show the same array, with the
    // staked sense and its bet.
    const Json shown = Json::array({{{"part", "oidos"}, {"bet", {{"docena", 2}}}}});
    EXPECT_EQ(g->pending["side"], shown);
    EXPECT_EQ(g->view(1).pending["side"], shown);
    const auto left = sides();
    // One of the five senses is now mortgaged, which leaves 45 bets for each of the other four,
    // 180 in all.
    EXPECT_EQ(left.size(), 45u * 4);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const Action& a) { return *a.part == "oidos"; }));
    EXPECT_EQ(secrecy_faults(*g), "");
    // The main bet closes the decision. The Doble o Nada still in hand has no window at roulette,
    // so the phase ends in this same call, with one end event for the main and side bets together.
    ASSERT_TRUE(g->apply(Action::choose({{"color", "rojo"}})).accepted);
    EXPECT_FALSE(GameProbe{*g}.cas());
    EXPECT_EQ(count_of(*g, 0, "casino_end"), 1);
}
