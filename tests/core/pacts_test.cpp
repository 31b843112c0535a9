/*
 * Exercises the pact rules of Game: opening, rescue, alliances, exchange, gag and the list of
 * legal actions. Most tests rig a small match with table(), then drive it by apply(), as a player
 * would, or by GameProbe, which opens pacts, lands attacks and settles rounds directly. They then
 * check three things that must agree: the pacts a seat holds, the state of the mortgaged sense and
 * the events in the log. Seats count from 0 while log messages name players from 1, so seat 0 is
 * "Jugador 1". The random-play test has no rigged position and drives whole matches over a range
 * of seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <tuple>

#include "core/card.h"
#include "core/game.h"
#include "support/actions.h"
#include "support/events.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::cards;
using vesko::testing::last;
using vesko::testing::pact_play;
using vesko::testing::since;

namespace {

// With both options off, a test moves the turn on with an explicit pass and assigns a law by hand
// where it needs one, so nothing but the rule under test changes the position.
const Json QUIET = {{"auto_pass", false}, {"laws", false}};

// A three-seat match at seat 0's turn, with the given hands and empty piles.
std::unique_ptr<Game> table(std::vector<std::vector<Card>> hands, int seats = 3) {
    // The fixed arguments make each call start from the same match, and the lines below then
    // overwrite whatever the constructor dealt.
    auto g = std::make_unique<Game>(seats, 5, QUIET);
    // A deck of identical cards makes each draw predictable whatever the order. The last element
    // is the top, which matters to the tests that set a deck of their own.
    g->deck = cards({"garra", "garra", "garra", "garra", "garra", "garra", "garra", "garra"});
    g->discard.clear();
    // Each seat is overwritten, also those past the end of hands, so no dealt card survives:
    // table({}) leaves all hands empty. The size is cast to int to compare it with the signed seat
    // number.
    for (int s = 0; s < seats; ++s)
        g->players[s].hand = s < int(hands.size()) ? hands[s] : std::vector<Card>{};
    return g;
}

Action play(std::string_view card, int target = -1) {
    Action a("play");
    a.card = std::string(card);
    // Seat 0 is a valid target, so a negative number stands for "no target" and leaves the field
    // unset.
    if (target >= 0) a.target = target;
    return a;
}

Action react(std::string_view card) {
    Action a("react");
    a.card = std::string(card);
    return a;
}

// The whole Action is compared, extras included: the same card and target with another "foe" or
// "game" is a different action. The list is kept in a local so that both iterators come from one
// vector.
bool offered(const Game& g, const Action& a) {
    const auto legal = g.legal_actions();
    return std::find(legal.begin(), legal.end(), a) != legal.end();
}

// The sense is looked up from the card's own definition, so the table-driven tests need not name
// it. The card must have a definition, as the result of def() is dereferenced unchecked.
PartState sense(const Game& g, int p, std::string_view card) {
    return g.players[p].parts[part_index(Cards::def(card)->part)];
}

// Ids come in hand order, so comparisons against this also pin where a gained card is put.
std::vector<std::string> hand_ids(const Game& g, int p) {
    return ids(g.players[p].hand);
}

}  // namespace

// Each case starts from a fresh table with seat 0 to move and opens its pact by a legal action.
// The checks common to all pacts come first, then the case's own check of the benefit.
TEST(Pacts, OpeningMortgagesTheSenseAndAppliesTheBenefit) {
    // A target of -1 means the pact is opened without one. mine and theirs are the hands of seats
    // 0 and 1; seat 2 gets none. check runs after the pact has been opened.
    struct Case {
        const char* card;
        int target;
        std::vector<Card> mine, theirs;
        std::function<void(Game&)> check;
    };
    // Souls start at 5 in these matches, which is what the expected values below count from unless
    // the loop changes them first.
    const std::vector<Case> cases = {
        {"vigilia", -1, cards({"vigilia", "garra"}), {}, [](Game& g) { EXPECT_TRUE(g.players[0].shield); }},
        {"ojoporojo",
         -1,
         cards({"ojoporojo", "garra"}),
         {},
         [](Game& g) { EXPECT_TRUE(GameProbe{g}.pact(0, "ojoporojo")->armed); }},
        {"serpiente",
         -1,
         cards({"serpiente"}),
         {},
         [](Game& g) {
             EXPECT_EQ(g.pa, 3);  // 2 - 1 + 2
             // The pact card was the whole hand, so all three cards here come from the benefit.
             EXPECT_EQ(g.players[0].hand.size(), 3u);
             // The pact card counts as the first play of its own rescue, which needs three.
             EXPECT_EQ(GameProbe{g}.pact(0, "serpiente")->plays, 1);
         }},
        {"sangrefresca",
         -1,
         cards({"sangrefresca"}),
         {},
         [](Game& g) {  // at full souls both souls become cards
             EXPECT_EQ(g.players[0].souls, 5);
             EXPECT_EQ(g.players[0].hand.size(), 2u);
         }},
        {"titiritero", 1, cards({"titiritero", "garra"}), cards({"garra"}),
         [](Game& g) {
             EXPECT_TRUE(g.players[1].skip);
             EXPECT_EQ(g.players[0].hand.size(), 3u);
             EXPECT_EQ(GameProbe{g}.pact(0, "titiritero")->target, 1);
         }},
        {"sirena", 1, cards({"sirena", "garra"}), cards({"garra", "colmillo", "escudo"}),
         [](Game& g) {  // the strongest attack hurts its holder
             // Damage is read from the card table instead of written out, so a change of
             // colmillo's value does not break the case as long as it stays the strongest attack
             // in that hand.
             EXPECT_EQ(g.players[1].souls, 5 - Cards::def("colmillo")->dmg);
             EXPECT_EQ(hand_ids(g, 1), (std::vector<std::string>{"garra", "escudo"}));
             EXPECT_EQ(g.discard.back(), "colmillo");
         }},
        {"testimonio", 1, cards({"testimonio", "garra"}), cards({"garra", "colmillo", "escudo"}),
         [](Game& g) {
             // Two of three cards go. Which ones is not checked, just the count.
             EXPECT_EQ(g.players[1].hand.size(), 1u);
             EXPECT_EQ(last(g, "plague")["msg"], "Jugador 2 pierde cartas por un Falso Testimonio.");
         }},
        {"midas", 1, cards({"midas", "garra"}), cards({"escudo"}),
         [](Game& g) {  // up to 2: the only card
             EXPECT_TRUE(g.players[1].hand.empty());
             EXPECT_EQ(hand_ids(g, 0), (std::vector<std::string>{"garra", "escudo"}));
         }},
        {"intercambio",
         1,
         cards({"intercambio", "garra"}),
         {},
         [](Game& g) {
             // Seat 0 was set to 2 souls and the target has 5, so the totals trade places and the
             // logged heal is 5 - 2 = 3.
             EXPECT_EQ(g.players[0].souls, 5);
             EXPECT_EQ(g.players[1].souls, 2);
             EXPECT_EQ(last(g, "heal")["amount"], 3);
             EXPECT_EQ(since(g, 0).end()[-1], "heal");  // no damage event
         }},
        {"flor",
         1,
         cards({"flor", "garra"}),
         {},
         [](Game& g) {
             // Seat 0 was set to 1 soul: it gains 3 and ends at 4, while the target loses 1 and
             // goes from 5 to 4.
             EXPECT_EQ(g.players[0].souls, 4);
             EXPECT_EQ(g.players[1].souls, 4);
             EXPECT_EQ(last(g, "damage")["src"], 0);
         }},
        {"dragon",
         -1,
         cards({"dragon", "garra"}),
         {},
         [](Game& g) {
             EXPECT_EQ(g.players[1].souls, 4);
             EXPECT_EQ(g.players[2].souls, 4);
         }},
        {"rastro",
         -1,
         cards({"rastro", "garra"}),
         {},
         [](Game& g) {  // the topmost attack, then the topmost pact
             EXPECT_EQ(hand_ids(g, 0), (std::vector<std::string>{"garra", "colmillo", "vision"}));
             EXPECT_EQ(last(g, "draw")["n"], 2);
         }},
        {"ecos",
         -1,
         cards({"ecos", "garra"}),
         {},
         [](Game& g) {  // the two topmost cards of the discard that are not Ecos
             EXPECT_EQ(hand_ids(g, 0), (std::vector<std::string>{"garra", "caliz", "hoz"}));
             EXPECT_EQ(ids(g.discard), (std::vector<std::string>{"escudo", "ecos"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        auto g = table({c.mine, c.theirs});
        // Intercambio is legal just when the target is richer, so at equal souls the offered()
        // check below would fail.
        if (std::string_view(c.card) == "intercambio") g->players[0].souls = 2;
        if (std::string_view(c.card) == "flor") g->players[0].souls = 1;
        // The top is at the end: escudo is neither attack nor pact and has to be skipped, and
        // vision lies above colmillo. The hand still receives colmillo first, which shows that the
        // search order decides and not the deck order.
        if (std::string_view(c.card) == "rastro") g->deck = cards({"colmillo", "vision", "escudo"});
        // Ecos lies on this pile itself when its effect looks for cards. It passes over its own
        // copy, takes caliz and then hoz from the top, and leaves escudo below ecos.
        if (std::string_view(c.card) == "ecos") g->discard = cards({"escudo", "hoz", "caliz"});
        const Action a = pact_play(c.card, c.target);
        // Legality is asserted before applying, so a failure here points at the legal list and not
        // at the effect. A failed ASSERT leaves the test, and the cases after it do not run.
        ASSERT_TRUE(offered(*g, a));
        ASSERT_TRUE(g->apply(a).accepted);
        EXPECT_EQ(sense(*g, 0, c.card), PartState::Hipotecada);
        // Several checks dereference the pact, so its presence must be certain before c.check
        // runs.
        ASSERT_NE(GameProbe{*g}.pact(0, c.card), nullptr);
        EXPECT_EQ(last(*g, "pact_open")["pact"], c.card);
        EXPECT_TRUE(g->pact_played);
        c.check(*g);
    }
}

// Unlike the pacts in the table above, this one stops for a decision: the opener chooses, and the
// steal happens when the choice is applied.
TEST(Pacts, CuervoPicksACardOfTheTarget) {
    // The target holds escudo twice, yet the choices list it once: equal cards collapse into one
    // option, in the order of first appearance.
    auto g = table({cards({"cuervo", "garra"}), cards({"escudo", "colmillo", "escudo"})});
    g->apply(pact_play("cuervo", 1));
    ASSERT_EQ(g->pending["kind"], "cuervo");
    EXPECT_EQ(g->waiting_for, 0);
    EXPECT_EQ(g->legal_actions(),
              (std::vector<Action>{Action::choose("escudo"), Action::choose("colmillo")}));
    g->apply(Action::choose("colmillo"));
    EXPECT_TRUE(g->pending.empty());
    EXPECT_EQ(hand_ids(*g, 0), (std::vector<std::string>{"garra", "colmillo"}));
    EXPECT_EQ(last(*g, "steal")["msg"], "El cuervo de Jugador 1 le quita una carta a Jugador 2.");
    // An empty hand makes no decision.
    auto e = table({cards({"cuervo", "garra"})});
    // The pact is opened and its effect run by hand, so the log mark can be taken between the two
    // and the effect is seen to add no event of its own.
    GameProbe{*e}.open(0, "cuervo", 1);
    const std::size_t mark = e->log.size();
    GameProbe{*e}.pact_effect(0, "cuervo", 1);
    EXPECT_TRUE(e->pending.empty());
    EXPECT_EQ(e->log.size(), mark);
}

TEST(Pacts, RoundEndSettlesByTheRescueCondition) {
    // kept: the sense comes back; failed: it is lost; stays: still open and mortgaged.
    enum Out { Kept, Failed, Stays };
    // set receives the freshly opened pact and the match, and puts them in the state the round end
    // will judge.
    struct Case {
        const char* card;
        int target;
        std::function<void(Pact&, Game&)> set;
        Out out;
    };
    // Leaves the pact as opened. Pacts that ask for a deed fail this way, while those that ask to
    // avoid something, such as sangrefresca, are kept.
    const auto none = [](Pact&, Game&) {};
    // Paired cases sit on both sides of a threshold: serpiente fails at 2 plays and is kept at 3,
    // dosuno fails with foe_lost 1 and is kept with 2. A fallen seat 1 cuts both ways: it saves a
    // pact aimed at it, like testimonio, but fails juramento, where it is the partner.
    const std::vector<Case> cases = {
        {"vision", -1, none, Failed},
        {"vision", -1, [](Pact& k, Game&) { k.dealt = 1; }, Kept},
        {"puno", -1, [](Pact& k, Game&) { k.dealt = 2; }, Kept},
        {"serpiente", -1, [](Pact& k, Game&) { k.plays = 2; }, Failed},
        {"serpiente", -1, [](Pact& k, Game&) { k.plays = 3; }, Kept},
        {"sangrefresca", -1, none, Kept},
        {"sangrefresca", -1, [](Pact& k, Game&) { k.broken = true; }, Failed},
        {"ojoporojo", -1, none, Failed},
        {"sirena", 1, none, Kept},
        {"intercambio", 1, [](Pact& k, Game&) { k.broken = true; }, Failed},
        {"maldeojo", 1, none, Failed},
        {"maldeojo", 1, [](Pact& k, Game&) { k.foe_lost = 1; }, Kept},
        {"testimonio", 1, [](Pact&, Game& g) { g.players[1].alive = false; }, Kept},
        {"mordaza", 1, [](Pact& k, Game&) { k.hit = true; }, Stays},  // waits for the gag
        {"mordaza", 1, [](Pact&, Game& g) { g.players[1].alive = false; }, Kept},
        {"dosuno", -1, [](Pact& k, Game&) { k.foe = 2, k.foe_lost = 1; }, Failed},
        {"dosuno", -1, [](Pact& k, Game&) { k.foe = 2, k.foe_lost = 2; }, Kept},
        {"juramento", -1, [](Pact& k, Game&) { k.partner = 1; }, Kept},
        {"juramento", -1, [](Pact& k, Game& g) { k.partner = 1, g.players[1].alive = false; }, Failed},
        {"mercado", -1, none, Failed},
        {"mercado", -1, [](Pact& k, Game&) { k.played = true; }, Kept},
        // Prórroga postpones with its counters kept; Fianza absorbs a failure with fresh ones.
        {"vision", -1, [](Pact& k, Game&) { k.defer = 1; }, Stays},
        {"vision", -1, [](Pact& k, Game&) { k.fian = 1, k.dealt = 0; }, Stays},
        {"vision", -1, [](Pact& k, Game&) { k.fian = 1, k.dealt = 1; }, Kept},
        // A won pact is left alone at round end.
        {"vision", -1, [](Pact& k, Game&) { k.won = true; }, Stays},
    };
    for (const Case& c : cases) {
        // Cards repeat in the table, so the index is traced too. It is a pointer difference, which
        // works because c is a reference into cases and not a copy.
        SCOPED_TRACE(::testing::Message() << c.card << " #" << (&c - cases.data()));
        auto g = table({});
        GameProbe pr{*g};
        Pact& k = pr.open(0, c.card, c.target);
        c.set(k, *g);
        // Settling can remove the pact and leave k dangling. The copy keeps the earlier defer and
        // fian for the checks, and the pact is looked up anew afterwards.
        const Pact before = k;
        pr.settle_pacts();
        const Pact* after = pr.pact(0, c.card);
        // Two of the staying cases, the hit mordaza and the won pact, use up neither defer nor
        // fian, so for them just the open pact and the untouched sense are checked.
        if (c.out == Stays) {
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(sense(*g, 0, c.card), PartState::Hipotecada);
            if (before.defer) {
                // The postponement is used up by one settling, so the next round end judges the
                // pact again.
                EXPECT_EQ(after->defer, 0);
                EXPECT_EQ(last(*g, "pact_mod")["msg"],
                          "El Rescate de «Visión del Abismo» sigue abierto otra ronda.");
            }
            // A pact that meets its rescue while covered is simply kept, as the last fian case in
            // the table shows. Cover is spent when it absorbs a failure.
            if (before.fian) {
                EXPECT_EQ(after->fian, 0);
                EXPECT_EQ(last(*g, "pact_mod")["msg"],
                          "El Rescate de «Visión del Abismo» de Jugador 1 sigue abierto otra ronda.");
            }
            continue;
        }
        EXPECT_EQ(after, nullptr);
        // The sense, the missing pact and the logged "ok" must tell the same outcome.
        EXPECT_EQ(sense(*g, 0, c.card), c.out == Kept ? PartState::Intacta : PartState::Perdida);
        const Json& e = last(*g, "pact_resolve");
        EXPECT_EQ(e["ok"], c.out == Kept);
        EXPECT_EQ(e["pact"], c.card);
    }
}

// The first half follows one covered pact through two failures, the second a won pact through the
// attack that uses it up.
TEST(Pacts, FianzaResetsTheCountersAndAWonPactIsSpent) {
    auto g = table({});
    GameProbe pr{*g};
    Pact& k = pr.open(0, "dosuno");
    // foe_lost 1 is one short of the 2 needed, so the pact fails and the cover has to act. The
    // other counters are set to non-zero values so that a missed reset would show.
    k.foe = 2, k.foe_lost = 1, k.fian = 1, k.broken = true, k.hit = true, k.plays = 2, k.dealt = 3;
    pr.settle_pacts();
    const Pact* a = pr.pact(0, "dosuno");
    ASSERT_NE(a, nullptr);
    // Comparing tuples checks all five fields at once, and a failure prints both sides.
    EXPECT_EQ(std::tuple(a->foe_lost, a->dealt, a->plays, a->broken, a->hit),
              std::tuple(0, 0, 0, false, false));
    pr.settle_pacts();  // the next failure loses the sense
    EXPECT_EQ(pr.pact(0, "dosuno"), nullptr);
    EXPECT_EQ(g->players[0].parts[MANOS], PartState::Perdida);

    // A won Ojo por Ojo is spent by its next attack, whatever it does.
    Pact& w = pr.open(1, "ojoporojo");
    w.won = w.armed = true;
    g->players[1].parts[OJOS] = PartState::Intacta;  // a won pact has its sense back
    // The escudo lets the target react, so the attack is answered and the benefit is seen to be
    // spent even then.
    g->players[2].hand = cards({"escudo"});
    pr.play_attack(1, "garra", 2);
    g->apply(react("escudo"));
    EXPECT_EQ(pr.pact(1, "ojoporojo"), nullptr);
    EXPECT_EQ(last(*g, "pact_mod")["msg"], "Jugador 2 gasta el Beneficio de «Ojo por Ojo».");
    // Spending the benefit closes the pact without a settlement, so the sense already given back
    // must not be touched.
    EXPECT_EQ(g->players[1].parts[OJOS], PartState::Intacta);
}

// Settling removes pacts from the collection it walks, and may end the match on the way. Both need
// care in any change to that loop.
TEST(Pacts, SettlingWalksSafelyWhileThePlayerFallsOrTheMatchEnds) {
    // Campana Fúnebre with several pacts open: all settle in order, once each.
    auto g = table({cards({"campana"})});
    GameProbe pr{*g};
    // One pact for each outcome: vision is met, puno fails, testimonio is postponed, and sirena
    // belongs to another seat. The postponed one stands behind two that are removed, so a walk
    // that lost its place after a removal would miss it.
    pr.open(0, "vision").dealt = 1;
    pr.open(0, "puno");
    pr.open(0, "testimonio", 1).defer = 1;
    pr.open(1, "sirena", 2);
    g->apply(play("campana"));
    // The one left is the postponed testimonio.
    EXPECT_EQ(g->players[0].pacts.size(), 1u);
    EXPECT_EQ(g->players[0].parts[OJOS], PartState::Intacta);
    EXPECT_EQ(g->players[0].parts[LENGUA], PartState::Hipotecada);  // postponed
    EXPECT_EQ(g->players[0].parts[MANOS], PartState::Perdida);
    EXPECT_EQ(g->players[1].parts[OIDOS], PartState::Intacta);
    EXPECT_EQ(g->round, 2);
    EXPECT_EQ(g->waiting_for, 0);  // the turn goes on

    // Pacts settle before hunger, and a drain that ends the match stops the round end.
    auto h = table({}, 2);
    GameProbe ph{*h};
    // Both seats are on their last soul, so the drain of this round ends the match. The vision
    // pact has dealt nothing, and its lost sense proves that settling came before the drain.
    h->round = HUNGER_ROUND;
    h->players[0].souls = h->players[1].souls = 1;
    ph.open(0, "vision");
    ph.end_round();
    EXPECT_EQ(h->players[0].parts[OJOS], PartState::Perdida);
    EXPECT_TRUE(h->is_over());
    // With game_over as the last event, no later step of the round end has logged anything.
    EXPECT_EQ(since(*h, 0).back(), "game_over");
}

// Opening an alliance takes two steps: the proposal pays for the card and hands the decision to
// the partner, and the pact with its mortgage comes into being on both sides when the partner
// accepts.
TEST(Pacts, AlliancesProposalAnswerAndJuramento) {
    auto g = table({cards({"juramento", "garra"})});
    ASSERT_TRUE(offered(*g, pact_play("juramento", 1)));
    g->apply(pact_play("juramento", 1));
    ASSERT_EQ(g->pending["kind"], "alianza");
    EXPECT_EQ(g->pending["from"], 0);
    // This alliance names no common enemy, hence -1; dosuno is the one that carries a foe.
    EXPECT_EQ(g->pending["foe"], -1);
    EXPECT_EQ(g->waiting_for, 1);
    EXPECT_EQ(g->players[0].parts[OLFATO], PartState::Intacta);  // nothing mortgaged yet
    EXPECT_EQ(g->legal_actions(),
              (std::vector<Action>{Action::choose("aceptar"), Action::choose("rechazar")}));
    g->apply(Action::choose("aceptar"));
    GameProbe pr{*g};
    for (int s : {0, 1}) {
        ASSERT_NE(pr.pact(s, "juramento"), nullptr);
        // The two pacts point at each other: seat 0 holds partner 1, seat 1 holds partner 0.
        EXPECT_EQ(pr.pact(s, "juramento")->partner, 1 - s);
        EXPECT_EQ(g->players[s].parts[OLFATO], PartState::Hipotecada);
    }
    // The last opening logged is the partner's, so the proposer's pact is opened first.
    EXPECT_EQ(last(*g, "pact_open")["msg"],
              "Jugador 2 hipoteca el Olfato en la Alianza «Juramento de Sangre».");
    EXPECT_EQ(g->waiting_for, 0);
    // Half of a hit (rounded down) goes to the partner.
    pr.damage(0, 3, 2);
    EXPECT_EQ(g->players[0].souls, 3);
    EXPECT_EQ(g->players[1].souls, 4);
    // Half of 1 rounds down to 0, so nothing is passed on, and the partner stays at 3.
    pr.damage(1, 1, 2);
    EXPECT_EQ(g->players[1].souls, 3);
    EXPECT_EQ(g->players[0].souls, 3);

    auto r = table({cards({"mercado", "garra"})});
    r->apply(pact_play("mercado", 2));
    r->apply(Action::choose("rechazar"));
    EXPECT_EQ(last(*r, "proposal_refused")["player"], 2);
    EXPECT_TRUE(r->players[0].pacts.empty());
    EXPECT_EQ(r->discard.back(), "mercado");  // the card stays spent
    // A refusal gives back neither the card nor its cost: one of the two PA is gone.
    EXPECT_EQ(r->pa, 1);
}

TEST(Pacts, JuramentoShareEndingTheMatchLeavesTheWinnerStanding) {
    auto g = table({}, 2);
    GameProbe pr{*g};
    pr.open(0, "juramento").partner = 1;
    pr.open(1, "juramento").partner = 0;
    g->players[0].souls = 1;
    g->players[1].souls = 1;
    // The share is 3 / 2 = 1, which fells seat 1 and ends the match. The remaining 2 would fell
    // seat 0 as well, so the damage must stop once the match is over, or there would be no winner
    // left standing.
    pr.damage(0, 3, -1);  // the partner's share ends the match
    ASSERT_TRUE(g->is_over());
    EXPECT_EQ(g->winner(), 0);
    EXPECT_TRUE(g->players[0].alive);
    EXPECT_EQ(g->players[0].souls, 1);
    EXPECT_EQ(since(*g, 0).back(), "game_over");
}

TEST(Pacts, DosContraUnoHitsTheFoeHarderAndBetrayalEndsIt) {
    auto g = table({cards({"dosuno", "garra"})}, 4);
    // Seat 1 is the partner and seat 2 the foe. The two must differ, which is why naming seat 1
    // twice is not offered.
    const Action a = pact_play("dosuno", 1, {{"foe", 2}});
    ASSERT_TRUE(offered(*g, a));
    EXPECT_FALSE(offered(*g, pact_play("dosuno", 1, {{"foe", 1}})));
    g->apply(a);
    g->apply(Action::choose("aceptar"));
    GameProbe pr{*g};
    ASSERT_EQ(pr.pact(1, "dosuno")->foe, 2);
    pr.play_attack(0, "garra", 2);
    // The alliance adds 1 to what the attack does by itself.
    EXPECT_EQ(g->players[2].souls, 5 - Cards::def("garra")->dmg - 1);
    pr.play_attack(1, "garra", 2);
    // Both allies have now hit the foe, and each pact shows the same total: losses count for the
    // alliance, whoever caused them.
    EXPECT_EQ(pr.pact(0, "dosuno")->foe_lost, pr.pact(1, "dosuno")->foe_lost);
    EXPECT_GE(pr.pact(0, "dosuno")->foe_lost, 2);
    pr.play_attack(0, "garra", 3);
    EXPECT_EQ(g->players[3].souls, 5 - Cards::def("garra")->dmg);  // no +1 on anyone else

    // Hoz on the ally: the traitor's sense comes back, the victim's is lost, the hit lands.
    const std::size_t mark = g->log.size();
    // Taken just before the attack, since the exact damage to the ally does not matter here, just
    // that the betrayal does not cancel it.
    const int before = g->players[1].souls;
    pr.play_attack(0, "hoz", -1);
    // The first event after the mark is the betrayal, so the alliance breaks before any damage is
    // logged.
    EXPECT_EQ(since(*g, mark)[0], "betrayal");
    EXPECT_EQ(pr.pact(0, "dosuno"), nullptr);
    EXPECT_EQ(pr.pact(1, "dosuno"), nullptr);
    EXPECT_EQ(g->players[0].parts[MANOS], PartState::Intacta);
    EXPECT_EQ(g->players[1].parts[MANOS], PartState::Perdida);
    EXPECT_LT(g->players[1].souls, before);
}

TEST(Pacts, MercadoNegroExchangesOneCard) {
    // The proposer can only receive a Moneda del Diablo: its rescue is met from the start.
    auto g = table({cards({"mercado", "garra"}), cards({"moneda"})});
    // The deck holds just enough for two cards each. The escudos on top go to the proposer and the
    // monedas to the partner, whose hand is then all moneda, so the random pick has one possible
    // result.
    g->deck = cards({"moneda", "moneda", "escudo", "escudo"});  // top last
    g->apply(pact_play("mercado", 1));
    g->apply(Action::choose("aceptar"));
    GameProbe pr{*g};
    const Pact* mine = pr.pact(0, "mercado");
    const Pact* theirs = pr.pact(1, "mercado");
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->recv, "moneda");
    EXPECT_TRUE(mine->played);
    EXPECT_NE(theirs->recv, "moneda");
    EXPECT_FALSE(theirs->played);
    // The spent card leaves one in the proposer's hand, two are drawn, and the swap changes no
    // count: 1 + 2 = 3 on both sides.
    EXPECT_EQ(g->players[0].hand.size(), 3u);
    EXPECT_EQ(g->players[1].hand.size(), 3u);
    EXPECT_EQ(last(*g, "swap")["msg"], "Jugador 1 y Jugador 2 intercambian una carta.");
    // Spending the received card (here in a reaction) meets the rescue.
    pr.pact(1, "mercado")->recv = "escudo";
    // Both the recorded card and the hand are forced to escudo, so the reaction spends exactly the
    // received card, whichever one the exchange had picked.
    g->players[1].hand = cards({"escudo"});
    pr.play_attack(2, "garra", 1);
    ASSERT_EQ(g->pending["kind"], "reaction");
    g->apply(react("escudo"));
    ASSERT_NE(pr.pact(1, "mercado"), nullptr);
    EXPECT_TRUE(pr.pact(1, "mercado")->played);

    // Nothing to exchange: both pacts start met.
    auto e = table({cards({"mercado"})});
    // Both hands are empty once the card is played, and with no deck there is nothing to draw for
    // the exchange either.
    e->deck.clear();
    e->apply(pact_play("mercado", 1));
    e->apply(Action::choose("aceptar"));
    EXPECT_TRUE(GameProbe{*e}.pact(0, "mercado")->played);
    EXPECT_TRUE(GameProbe{*e}.pact(1, "mercado")->played);
    EXPECT_TRUE(
        std::none_of(e->log.begin(), e->log.end(), [](const Event& v) { return (*v)["t"] == "swap"; }));
}

// This pact is not judged at round end but when its target's turn starts, so passing once is
// enough to see both the gag and the settlement.
TEST(Pacts, MordazaGagsAtTheTargetsTurnStart) {
    for (const bool hit : {false, true}) {
        SCOPED_TRACE(hit);
        auto g = table({cards({"mordaza", "garra"}), cards({"garra", "caliz"})});
        g->apply(pact_play("mordaza", 1));
        EXPECT_EQ(GameProbe{*g}.pact(0, "mordaza")->target, 1);
        // The loss of a soul before the target's turn is what meets the rescue; without it the
        // sense is lost, though the gag falls either way.
        if (hit) GameProbe{*g}.lose(1, 1, 2);
        g->apply(Action::pass());
        ASSERT_EQ(g->current, 1);
        EXPECT_TRUE(g->players[1].gag);
        EXPECT_EQ(last(*g, "gag")["msg"], "Jugador 2 está amordazado: no puede jugar cartas.");
        // Gagged: pass, or bet in any casino game.
        const auto legal = g->legal_actions();
        EXPECT_EQ(legal[0], Action::pass());
        // The size, the pass in front and the type check on the rest together pin the entire list,
        // so a playable card slipping through would fail here.
        EXPECT_EQ(int(legal.size()), 1 + 2 * (g->n - 1) + 8);
        EXPECT_TRUE(
            std::all_of(legal.begin() + 1, legal.end(), [](const Action& a) { return a.type == "casino"; }));
        EXPECT_TRUE(g->players[0].pacts.empty());
        EXPECT_EQ(g->players[0].parts[LENGUA], hit ? PartState::Intacta : PartState::Perdida);
        g->apply(Action::pass());
        EXPECT_FALSE(g->players[1].gag);  // the gag ends when the turn passes
    }
    // Mordaza is not offered on a gagged or skipping target.
    auto g = table({cards({"mordaza", "garra"})});
    GameProbe pr{*g};
    // An open Mordaza on seat 1 is enough to rule that seat out, before the gag itself has fallen.
    pr.open(2, "mordaza", 1);
    g->players[2].parts[LENGUA] = PartState::Intacta;
    g->players[2].skip = true;
    EXPECT_FALSE(offered(*g, pact_play("mordaza", 1)));
    EXPECT_FALSE(offered(*g, pact_play("mordaza", 2)));
    g->players[2].skip = false;
    // With the skip cleared the same action is offered, so the skip alone had ruled it out.
    EXPECT_TRUE(offered(*g, pact_play("mordaza", 2)));
    // Nor while the player's own Mordaza is still open.
    pr.open(0, "mordaza", 1);
    g->players[0].parts[LENGUA] = PartState::Intacta;  // as if freed by Llave del Infierno
    EXPECT_FALSE(offered(*g, pact_play("mordaza", 2)));
}

// Both runs play the same three cards; they differ in whether the last one falls in the opening
// turn or in the extra turn that reloj grants.
TEST(Pacts, SerpienteCountsCardsOfItsOpeningTurnOnly) {
    for (const bool extra_turn : {false, true}) {
        SCOPED_TRACE(extra_turn);
        auto g = table({cards({"serpiente", "reloj"})});
        g->deck = cards({"caliz", "garra", "garra", "garra", "garra", "garra"});
        g->apply(pact_play("serpiente"));
        EXPECT_EQ(g->pa, 3);
        g->apply(play("reloj"));  // plays 2
        // Passing leads straight back to seat 0, but in a new turn, so the garra below no longer
        // counts.
        if (extra_turn) {
            g->apply(Action::pass());
            ASSERT_EQ(g->current, 0);
        }
        g->apply(play("garra", 1));
        // Serpiente, reloj and garra make 3 in one turn and meet the rescue. With the turn ended
        // after reloj the count stays at 2, and the sense is lost.
        EXPECT_EQ(GameProbe{*g}.pact(0, "serpiente")->plays, extra_turn ? 2 : 3);
        GameProbe{*g}.settle_pacts();
        EXPECT_EQ(g->players[0].parts[LENGUA], extra_turn ? PartState::Perdida : PartState::Intacta);
    }
}

TEST(Pacts, SangreFrescaBreaksOnAnyLoss) {
    auto g = table({cards({"sangrefresca", "sangria"})});
    // One below the maximum splits the benefit of two souls: one heals to 5, the other becomes a
    // card next to the sangria in hand.
    g->players[0].souls = 4;
    g->apply(pact_play("sangrefresca"));
    EXPECT_EQ(g->players[0].souls, 5);
    EXPECT_EQ(g->players[0].hand.size(), 2u);  // the soul that did not fit became a card
    g->apply(play("sangria", 1));              // its own cost
    // The loss was self-inflicted, and the pact fails all the same.
    GameProbe{*g}.settle_pacts();
    EXPECT_EQ(g->players[0].parts[OLFATO], PartState::Perdida);
}

// Each block starts from an offered action and changes one condition at a time, often restoring it
// afterwards, so that a refusal can be put down to that condition.
TEST(Pacts, LegalList) {
    // One pact card per turn, and never a second pact of a card already open.
    auto g = table({cards({"vision", "puno", "maldeojo", "garra"})});
    EXPECT_TRUE(offered(*g, pact_play("puno")));
    g->apply(pact_play("vision"));
    EXPECT_FALSE(offered(*g, pact_play("puno")));
    // The once-per-turn mark and the PA are restored, so the refusal of the second vision below
    // comes from the pact still open.
    g->pact_played = false;
    g->pa = 2;
    g->players[0].hand.push_back(*Card::of("vision"));
    g->players[0].parts[OJOS] = PartState::Intacta;  // as if freed by Llave del Infierno
    EXPECT_FALSE(offered(*g, pact_play("vision")));
    EXPECT_TRUE(offered(*g, pact_play("puno")));
    // A pact needs its sense intact, and the PA of the pact cost.
    g->players[0].parts[MANOS] = PartState::Hipotecada;
    EXPECT_FALSE(offered(*g, pact_play("puno")));
    g->players[0].parts[MANOS] = PartState::Intacta;
    g->pa = 0;
    EXPECT_FALSE(offered(*g, pact_play("puno")));
    // A "dmg" rescue needs a PA left after paying, an Espejo, or Prisa with an attack.
    g->pa = 1;
    EXPECT_FALSE(offered(*g, pact_play("puno")));
    g->players[0].hand.push_back(*Card::of("espejo"));
    EXPECT_TRUE(offered(*g, pact_play("puno")));

    // Alliances need the proposer's lengua and the partner's sense; no second of a card on either side.
    auto a = table({cards({"juramento", "mercado", "garra"})});
    GameProbe pa{*a};
    EXPECT_TRUE(offered(*a, pact_play("juramento", 1)));
    a->players[1].parts[OLFATO] = PartState::Perdida;
    EXPECT_FALSE(offered(*a, pact_play("juramento", 1)));
    EXPECT_TRUE(offered(*a, pact_play("juramento", 2)));
    // The open pact rules out seat 2 as a partner but leaves seat 1 available.
    pa.open(2, "mercado").partner = 1;
    EXPECT_FALSE(offered(*a, pact_play("mercado", 2)));
    EXPECT_TRUE(offered(*a, pact_play("mercado", 1)));
    // Juramento and mercado mortgage other senses, yet losing this one blocks both, as the
    // proposer needs it to propose.
    a->players[0].parts[LENGUA] = PartState::Perdida;
    EXPECT_FALSE(offered(*a, pact_play("juramento", 2)));
    EXPECT_FALSE(offered(*a, pact_play("mercado", 1)));
    a->players[0].parts[LENGUA] = PartState::Intacta;
    pa.open(0, "mercado").partner = 2;
    a->players[0].parts[OIDOS] = PartState::Intacta;  // as if freed by Llave del Infierno
    EXPECT_FALSE(offered(*a, pact_play("mercado", 1)));

    // Intercambio: a richer target while below the maximum; Testimonio: a target with cards.
    auto i = table({cards({"intercambio", "testimonio", "garra"}), cards({"garra"})});
    // Both seats have 5 souls, so nobody is richer. At 4 against 5 the pact is offered, and at 4
    // against 4 it is refused again.
    EXPECT_FALSE(offered(*i, pact_play("intercambio", 1)));
    i->players[0].souls = 4;
    EXPECT_TRUE(offered(*i, pact_play("intercambio", 1)));
    i->players[1].souls = 4;
    EXPECT_FALSE(offered(*i, pact_play("intercambio", 1)));
    EXPECT_TRUE(offered(*i, pact_play("testimonio", 1)));
    EXPECT_FALSE(offered(*i, pact_play("testimonio", 2)));
    // Duels on every enemy, each followed by its dice variant unless the law plays every duel with the coin.
    auto d = table({cards({"pulso", "moneda", "garra"}), cards({"monedadoble"})});
    for (int t : {1, 2})
        for (const char* card : {"pulso", "moneda"}) {
            EXPECT_TRUE(offered(*d, pact_play(card, t)));
            EXPECT_TRUE(offered(*d, pact_play(card, t, {{"game", "dados"}})));
        }
    // The law is found by its effect and not by name or position, and the ASSERT below stops the
    // test if no law has that effect.
    for (const Law& l : Ley::LEYES())
        if (l.mod_key == "duel_game") d->law = l;
    ASSERT_TRUE(d->law && d->law->mod_key == "duel_game");
    EXPECT_TRUE(offered(*d, pact_play("pulso", 1)));
    EXPECT_FALSE(offered(*d, pact_play("pulso", 1, {{"game", "dados"}})));
    EXPECT_FALSE(offered(*d, pact_play("moneda", 2, {{"game", "dados"}})));

    // Ojo por Ojo and Sangre Fresca through the casino, reachable rescue or not; not Sangre Fresca under
    // sin_curar.
    auto o = table({cards({"ojoporojo", "sangrefresca"}), cards({"garra"})});
    o->pa = 1;  // Ojo por Ojo's rescue is out of reach after paying
    EXPECT_FALSE(offered(*o, pact_play("ojoporojo")));
    // Through the casino the pact is offered even though its rescue cannot be reached, unlike the
    // plain form refused just above.
    for (const char* g : {"veintiuno", "ruleta"}) {
        EXPECT_TRUE(offered(*o, pact_play("ojoporojo", -1, {{"game", g}})));
        EXPECT_TRUE(offered(*o, pact_play("sangrefresca", -1, {{"game", g}})));
    }
    EXPECT_FALSE(offered(*o, pact_play("ojoporojo", -1, {{"game", "dados"}})));
    for (const Law& l : Ley::LEYES())
        if (l.mod_key == "no_heal") o->law = l;
    EXPECT_FALSE(offered(*o, pact_play("sangrefresca", -1, {{"game", "ruleta"}})));
    // The ban on healing does not touch Ojo por Ojo, so the casino route itself is still open.
    EXPECT_TRUE(offered(*o, pact_play("ojoporojo", -1, {{"game", "ruleta"}})));
}

// Covers positions nobody thought to rig. The checks during play are left to the driver; this test
// adds that the pact events occur at all.
TEST(Pacts, RandomPlayKeepsTheInvariants) {
    // Collected over all seeds together, so an event needs to turn up in just one of the matches.
    std::set<std::string> seen;
    for (int seed = 1; seed <= 24; ++seed) {
        // Seats run from 2 (seed 5) to 6 (seed 4), and the two options switch on at different
        // rhythms, so all four combinations of them occur.
        Game g(2 + seed % 5, seed * 31, {{"gulag", seed % 2 == 0}, {"skills", seed % 3 == 0}});
        vesko::testing::drive(g, seed);
        // A fatal failure inside a helper leaves just that helper, so without this check the loop
        // would go on with a broken match.
        if (::testing::Test::HasFatalFailure()) return;
        for (const Event& e : g.log) seen.insert((*e)["t"].get<std::string>());
    }
    // The driver really reaches the pact rules.
    for (const char* t : {"pact_open", "pact_resolve", "proposal", "gag", "part_lost", "pulso", "steal"})
        EXPECT_TRUE(seen.count(t)) << t;
}

TEST(Pacts, DragonStopsWhenTheMatchEnds) {
    // The first enemy's fall drags the second down with its Última Palabra: the match ends mid-breath.
    auto g = table({cards({"dragon", "garra"})});
    GameProbe pr{*g};
    g->players[1].souls = 1;
    // The breath takes 1 soul from each enemy, which alone would leave seat 2 with 2. If the match
    // ends, the Última Palabra of seat 1 must have brought it down.
    g->players[2].souls = 3;
    pr.open(1, "ultima", 2);
    g->apply(pact_play("dragon"));
    ASSERT_TRUE(g->is_over());
    EXPECT_EQ(g->winner(), 0);
    // Had the breath gone on to seat 2 after the end, an event could follow game_over.
    EXPECT_EQ(since(*g, 0).back(), "game_over");
    EXPECT_TRUE(g->players[0].alive);
    // A finished match must not be left waiting for a decision.
    EXPECT_TRUE(g->pending.empty());
}
