// The free turn's legal list and its order, card play, the utilities, the
// trembling hand, Carta Falsa doubts and the characters' actions.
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
#include "support/events.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::cards;
using vesko::testing::last;
using vesko::testing::since;

namespace {

// Passing stays explicit: tests count single `Action::pass()` calls, and some expect a list
// holding nothing but "pass". Cases about a law put it into `g.law` themselves.
const Json QUIET = {{"auto_pass", false}, {"laws", false}};

// A compact form of an action: "play colmillo @1 +ecosangre +amplificador as=garra".
std::string show(const Action& a) {
    // Parts are appended in a fixed order, with the skill before its meta, and the expected
    // strings depend on it. The option picked by a "choose" is not printed, so two different
    // choices both read "choose" and have to be compared as Action objects.
    std::string s = a.type;
    if (a.card) s += " " + *a.card;
    if (a.game) s += " " + *a.game;
    if (a.target) s += " @" + std::to_string(*a.target);
    if (a.part) s += " #" + *a.part;
    if (a.with) s += " +" + *a.with;
    if (a.meta) s += " +" + *a.meta;
    // "?" shows up in the test output when the extra object has no "as", instead of an exception
    // from the lookup.
    if (a.extra) s += " as=" + a.extra->value("as", std::string("?"));
    return s;
}

std::vector<std::string> shown(const std::vector<Action>& list) {
    std::vector<std::string> out;
    for (const Action& a : list) out.push_back(show(a));
    return out;
}

// The list without its casino bets, for cases about the cards and abilities
// (a seat with nothing to play may bet in every game).
std::vector<std::string> no_bets(const std::vector<Action>& list) {
    std::vector<std::string> out;
    for (const Action& a : list)
        if (a.type != "casino") out.push_back(show(a));
    return out;
}

// `from` is a log size taken before the step under test, so events from earlier steps of the same
// match are not counted.
int count(const Game& g, std::size_t from, const std::string& type) {
    const auto t = since(g, from);
    return int(std::count(t.begin(), t.end(), type));
}

const Law& law_of(std::string_view id) {
    for (const Law& l : Ley::LEYES())
        if (l.id == id) return l;
    // ADD_FAILURE marks the test as failed but does not leave the function, so a valid reference
    // still has to be returned.
    ADD_FAILURE() << "no law " << id;
    return Ley::LEYES()[0];
}

// The legal action whose compact form is `text`; fails the test when absent.
Action find(const Game& g, const std::string& text) {
    // The first match wins, so this suits only texts that name one action. Choices, which share
    // the text "choose", are applied directly with `Action::choose`. When nothing matches, the
    // test is already marked as failed and the returned pass lets it run on to its other checks.
    for (const Action& a : g.legal_actions())
        if (show(a) == text) return a;
    ADD_FAILURE() << "not legal: " << text;
    return Action::pass();
}

ApplyResult play(Game& g, const std::string& text) {
    // The action comes out of the current legal list, so a play checks both that the card is
    // offered and that the engine accepts it. Hands, parts and souls must therefore be set up
    // before this call.
    const auto r = g.apply(find(g, text));
    EXPECT_TRUE(r.accepted) << text;
    return r;
}

// A match of n seats at seat 0's free turn, with the given hands (the deck keeps the rest).
std::unique_ptr<Game> table(int n, std::vector<std::vector<Card>> hands, const Json& opts = QUIET) {
    // The match seed is fixed at 5, so every table with the same seat count and options starts
    // from the same state. Tests that need varied draws replace `g->rng` afterwards.
    auto g = std::make_unique<Game>(n, 5, opts);
    // Every dealt hand is overwritten. Seats past the end of `hands` get an empty one: `table(3,
    // {a, b})` leaves seat 2 without cards. The given cards are not taken out of the deck, so
    // tests that depend on the deck or the discard pile set those too.
    for (int s = 0; s < n; ++s) g->players[s].hand = s < int(hands.size()) ? hands[s] : std::vector<Card>{};
    return g;
}

}  // namespace

TEST(TurnActions, OrderOfTheList) {
    // Lists are compared as whole vectors, so a missing action, an extra one or a changed order
    // all fail. `setup` may stay null when a case needs nothing beyond its hand and PA.
    struct Case {
        const char* name;
        std::vector<Card> hand;
        int pa;
        std::vector<std::string> expected;
        std::function<void(Game&)> setup = nullptr;
    };
    // The plain attack comes first, then one variant per skill. Amplificador appears only behind
    // Eco de Sangre, never as a skill of its own, and Carta Falsa yields one entry for each card
    // that may be declared, the card's own name included.
    const std::vector<std::string> colmillo_all = {
        "pass",
        "play colmillo @1",
        "play colmillo @1 +golpetraicionero",
        "play colmillo @1 +ecosangre",
        "play colmillo @1 +ecosangre +amplificador",
        "play colmillo @1 +prisa",
        "play colmillo @1 +cartafalsa as=garra",
        "play colmillo @1 +cartafalsa as=colmillo",
        "play colmillo @1 +cartafalsa as=maldicion",
        "play colmillo @1 +cartafalsa as=cadena",
        "play colmillo @1 +cartafalsa as=mano",
    };
    // Three cases share this hand: with 2 PA, with 0 PA, and under the law sin_defensa.
    // Differences between their lists thus come from the PA or the law and not from the cards.
    const auto skilled =
        cards({"colmillo", "golpetraicionero", "ecosangre", "amplificador", "prisa", "cartafalsa"});
    // In the first case the hand holds two Garras but the list has one Garra entry, so equal cards
    // give one action. Its Escudo gives none, and the 4 souls are there because Cáliz is not
    // offered at full souls.
    const std::vector<Case> cases = {
        {"no PA: pass and the Prisa variants",
         cards({"garra", "caliz", "prisa", "escudo", "cadena", "garra"}),
         0,
         {"pass", "play garra @1 +prisa", "play caliz +prisa", "play cadena @1 +prisa"},
         [](Game& g) { g.players[0].souls = 4; }},
        {"every skill of an attack, in order", skilled, 2, colmillo_all},
        {"no PA keeps only Prisa", skilled, 0, {"pass", "play colmillo @1 +prisa"}},
        {"sin_defensa: no Golpe Traicionero",
         skilled,
         2,
         {"pass", "play colmillo @1", "play colmillo @1 +ecosangre",
          "play colmillo @1 +ecosangre +amplificador", "play colmillo @1 +prisa",
          "play colmillo @1 +cartafalsa as=garra", "play colmillo @1 +cartafalsa as=colmillo",
          "play colmillo @1 +cartafalsa as=maldicion", "play colmillo @1 +cartafalsa as=cadena",
          "play colmillo @1 +cartafalsa as=mano"},
         [](Game& g) { g.law = law_of("sin_defensa"); }},
        {"sin_curar: no Eco de Sangre, no Cáliz",
         cards({"caliz", "garra", "ecosangre", "amplificador", "golpetraicionero"}),
         2,
         {"pass", "play garra @1", "play garra @1 +golpetraicionero"},
         [](Game& g) {
             // With 3 souls the Cáliz would have something to heal, so its absence from the list
             // is due to the law and not to full souls.
             g.law = law_of("sin_curar");
             g.players[0].souls = 3;
         }},
        {"Maldición gets no Eco de Sangre",
         cards({"maldicion", "ecosangre"}),
         2,
         {"pass", "play maldicion @1"}},
        {"without lengua only Garra may be declared",
         cards({"colmillo", "cartafalsa"}),
         2,
         {"pass", "play colmillo @1", "play colmillo @1 +cartafalsa as=garra"},
         [](Game& g) { g.players[0].parts[LENGUA] = PartState::Perdida; }},
        {"declared Cadena needs a target without skip, Mano one with cards",
         cards({"garra", "cartafalsa"}),
         2,
         {"pass", "play garra @1", "play garra @1 +cartafalsa as=garra",
          "play garra @1 +cartafalsa as=colmillo", "play garra @1 +cartafalsa as=maldicion"},
         [](Game& g) {
             // `skip` rules out a declared Cadena and the empty hand rules out a declared Mano,
             // which leaves the three attacks as declarations.
             g.players[1].skip = true;
             g.players[1].hand.clear();
         }},
        {"a protected target: no attack, utilities and declared utilities only",
         cards({"garra", "cadena", "hoz", "cartafalsa"}),
         2,
         {"pass", "play cadena @1", "play cadena @1 +cartafalsa as=cadena",
          "play cadena @1 +cartafalsa as=mano"},
         [](Game& g) { g.players[1].shield = true; }},
        {"a gagged player with 1 soul may only pass",
         cards({"garra", "caliz"}),
         2,
         {"pass"},
         [](Game& g) {
             // The seat still has 2 PA, an attack and a Cáliz it could use at 1 soul, so the gag
             // at that soul count is what empties the list.
             g.players[0].gag = true;
             g.players[0].souls = 1;
         }},
    };
    // Seat 1 holds one card so that Mano has a target by default. `setup` runs after the PA is set
    // and may change anything in the state before the list is built.
    for (const Case& c : cases) {
        auto g = table(2, {c.hand, cards({"garra"})});
        g->pa = c.pa;
        if (c.setup) c.setup(*g);
        // The bets are not filtered out here, so a casino action in any of these positions would
        // fail the case as well.
        EXPECT_EQ(shown(g->legal_actions()), c.expected) << c.name;
    }
}

TEST(TurnActions, TargetsAndConditions) {
    // All cases run on four seats at the PA of a fresh turn, which is 2. The three rivals start
    // with one Garra each, so a target missing from a list is missing because of what `setup`
    // changed.
    struct Case {
        const char* name;
        std::vector<Card> hand;
        std::function<void(Game&)> setup;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"one action per open enemy; Hoz once without target",
         cards({"garra", "hoz"}),
         [](Game& g) { g.players[2].leash = {0}; },
         {"pass", "play garra @1", "play garra @3", "play hoz"}},
        {"dead seats are no targets",
         cards({"garra"}),
         [](Game& g) { g.players[2].alive = false; },
         {"pass", "play garra @1", "play garra @3"}},
        {"Sangría needs 2 souls", cards({"sangria"}), [](Game& g) { g.players[0].souls = 1; }, {"pass"}},
        {"Sangría at 2 souls",
         cards({"sangria"}),
         [](Game& g) { g.players[0].souls = 2; },
         {"pass", "play sangria @1", "play sangria @2", "play sangria @3"}},
        {"Juicio at 3 souls", cards({"juicio"}), [](Game& g) { g.players[0].souls = 3; }, {"pass"}},
        {"Rayo without a lost sense",
         cards({"rayo"}),
         [](Game& g) { g.players[0].parts[OJOS] = PartState::Hipotecada; },
         {"pass"}},
        {"Rayo with a lost sense",
         cards({"rayo"}),
         [](Game& g) { g.players[0].parts[OJOS] = PartState::Perdida; },
         {"pass", "play rayo @1", "play rayo @2", "play rayo @3"}},
        {"utilities with their conditions",
         cards({"caliz", "cadena", "mano", "peste", "diezmo", "ladron", "reloj", "bola", "campana", "llave",
                "destinos"}),
         [](Game& g) {
             // The state rules out Cáliz, Diezmo, Ladrón and Reloj altogether and narrows the
             // targets of the others. Diezmo drops out because no rival has 3 cards: seats 1 and 3
             // have none and seat 2 has one.
             g.players[0].souls = 5;    // no Cáliz at full souls
             g.players[1].skip = true;  // no Cadena on seat 1
             g.players[1].hand.clear();
             g.players[2].hand = cards({"garra"});  // Mano and Destinos only on seat 2
             g.players[3].hand.clear();
             g.players[0].extra_turn = true;  // no Reloj
             // The pile is not empty, but its one card is a Ladrón, which Ladrón cannot take, so
             // the play is not offered.
             g.discard = cards({"ladron"});   // no Ladrón
             // Two mortgaged senses give two Llave actions, one per sense, with oidos listed
             // before manos.
             g.players[0].parts[OIDOS] = PartState::Hipotecada;
             g.players[0].parts[MANOS] = PartState::Hipotecada;
         },
         {"pass", "play cadena @2", "play cadena @3", "play mano @2", "play peste", "play bola",
          "play campana", "play llave #oidos", "play llave #manos", "play destinos @2"}},
        {"Diezmo needs an enemy with 3 cards",
         cards({"diezmo"}),
         [](Game& g) {
             // One rival with 3 cards is enough to offer the play; seats 1 and 2 still hold a
             // single card.
             g.players[3].hand = cards({"garra", "garra", "garra"});
         },
         {"pass", "play diezmo"}},
        {"abilities: Umbra skips seats already spied",
         {},
         [](Game& g) {
             g.players[0].char_id = "umbra";
             // Seat 2 counts as already spied on, so the ability remains open against seats 1 and
             // 3 only.
             g.players[0].spy = {2};
         },
         {"pass", "ability @1", "ability @3"}},
        {"abilities: the mirage needs 2 PA",
         {},
         [](Game& g) { g.players[0].char_id = "embustero"; },
         {"pass", "ability"}},
        {"abilities: no mirage while one is up",
         {},
         [](Game& g) {
             g.players[0].char_id = "embustero";
             g.players[0].mirage = true;
         },
         {"pass"}},
        {"abilities: La Directora skips leashed seats and needs uses",
         {},
         [](Game& g) {
             g.players[0].char_id = "directora";
             // The leash lists seats by number: seat 1 is already on it and drops out. One use is
             // left, because without uses the ability would vanish for every target and the case
             // would show nothing about the leash.
             g.players[0].leash = {1};
             g.players[0].uses = 1;
         },
         {"pass", "ability @2", "ability @3"}},
    };
    for (const Case& c : cases) {
        auto g = table(4, {c.hand, cards({"garra"}), cards({"garra"}), cards({"garra"})});
        c.setup(*g);
        // Bets are dropped here because several cases leave the seat with nothing to play, which
        // is when bets may join the list.
        EXPECT_EQ(no_bets(g->legal_actions()), c.expected) << c.name;
    }
    // Counterpart of the mirage case above: the same character with 1 PA instead of the 2 of a
    // fresh turn is no longer offered the ability.
    auto g = table(2, {});
    g->players[0].char_id = "embustero";
    g->pa = 1;
    EXPECT_EQ(no_bets(g->legal_actions()), std::vector<std::string>{"pass"}) << "mirage at 1 PA";
}

TEST(CardPlay, PaysRecordsAndDiscardsSkills) {
    // One match runs through three plays, and the PA tell their cost: 2 stays 2 with Prisa, then
    // Cadena makes it 1 and the face-down card 0. Each block takes a new log mark so that it sees
    // its own events alone.
    auto g =
        table(2, {cards({"caliz", "caliz", "prisa", "cadena", "cartafalsa", "garra"}), cards({"garra"})});
    g->players[0].souls = 2;
    std::size_t mark = g->log.size();
    play(*g, "play caliz +prisa");
    // Prisa makes the play free. Without it the Cáliz would have left 1 PA.
    EXPECT_EQ(g->pa, 2);
    EXPECT_EQ(since(*g, mark), (std::vector<std::string>{"play", "skill", "heal"}));
    EXPECT_EQ(last(*g, "play")["msg"], "Jugador 1 juega Cáliz de Sangre.");
    // -1 in the event stands for a play without a target; seat numbers start at 0, so 0 could not
    // serve for that.
    EXPECT_EQ(last(*g, "play")["target"], -1);
    EXPECT_EQ(last(*g, "skill")["msg"], "Jugador 1 usa la Habilidad «Prisa».");
    // The skill ends up on top of the pile, which matters to whatever later takes cards from the
    // discard.
    EXPECT_EQ(g->discard.back(), "prisa");

    mark = g->log.size();
    play(*g, "play cadena @1");
    EXPECT_EQ(g->pa, 1);
    EXPECT_TRUE(g->players[1].skip);
    EXPECT_EQ(since(*g, mark), std::vector<std::string>{"play"});
    EXPECT_EQ(last(*g, "play")["msg"], "Jugador 1 juega Cadena contra Jugador 2.");

    // Face down: the declared card is shown, never the skill.
    mark = g->log.size();
    // The real card is a Garra declared as Maldición. The event must carry the declared name,
    // since the log is how the other seats learn of the play.
    play(*g, "play garra @1 +cartafalsa as=maldicion");
    EXPECT_EQ(g->pa, 0);
    const Json& pl = last(*g, "play");
    EXPECT_EQ(pl["card"], "maldicion");
    EXPECT_EQ(pl["facedown"], true);
    EXPECT_EQ(pl["msg"], "Jugador 1 juega una carta boca abajo como Maldición contra Jugador 2.");
    // A "skill" event would name Carta Falsa. The `facedown` flag on the play event stands in for
    // it.
    EXPECT_EQ(count(*g, mark, "skill"), 0);
    // Both the Garra and the skill have left the hand while the doubt is still open, so only the
    // second Cáliz remains.
    EXPECT_EQ(g->players[0].hand, cards({"caliz"}));
    EXPECT_EQ(g->discard.back(), "cartafalsa");
    EXPECT_EQ(g->pending["kind"], "duda");
}

TEST(CardPlay, SkillWithMetaIsDiscardedAndRecorded) {
    // Seat 1 has no cards and so nothing to answer the attack with. The souls can be checked
    // straight after the single play, with no pending step in between.
    auto g = table(2, {cards({"colmillo", "ecosangre", "amplificador"}), {}});
    g->players[0].souls = 3;
    const std::size_t mark = g->log.size();
    play(*g, "play colmillo @1 +ecosangre +amplificador");
    EXPECT_EQ(last(*g, "skill")["meta"], "amplificador");
    EXPECT_EQ(last(*g, "skill")["msg"], "Jugador 1 usa la Habilidad «Eco de Sangre» con «Amplificador».");
    EXPECT_TRUE(g->players[0].hand.empty());
    const auto t = since(*g, mark);
    // Only the first two events are compared, because those of the damage and the healing follow
    // them. The play has to be recorded before its skill.
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 2),
              (std::vector<std::string>{"play", "skill"}));
    // Colmillo takes 2 souls, 5 to 3. The attacker starts at 3 so that the whole healing of 2 fits
    // below 5.
    EXPECT_EQ(g->players[1].souls, 3);
    EXPECT_EQ(g->players[0].souls, 5);  // Eco de Sangre with Amplificador heals 2
}

TEST(Utilities, Effects) {
    {  // Peste: every enemy with cards discards one
        // Three cards reach the pile: the Peste itself and one each from seats 1 and 3. Seat 2 has
        // an empty hand and is passed over.
        auto g = table(4, {cards({"peste"}), cards({"garra", "escudo"}), {}, cards({"caliz"})});
        play(*g, "play peste");
        EXPECT_EQ(g->players[1].hand.size(), 1u);
        EXPECT_TRUE(g->players[3].hand.empty());
        EXPECT_EQ(g->discard.size(), 3u);
        EXPECT_EQ(last(*g, "plague")["msg"], "La peste recorre la mesa: cada rival descarta una carta.");
    }
    {  // Diezmo: only those with 3 cards pay, each its own event, payer named first
        // Seat 2 holds three equal cards, so the payment is a Cáliz whichever of them is taken.
        // Seat 1 has 2 cards, one short of paying.
        auto g = table(3, {cards({"diezmo"}), cards({"garra", "garra"}), cards({"caliz", "caliz", "caliz"})});
        const std::size_t mark = g->log.size();
        play(*g, "play diezmo");
        EXPECT_EQ(g->players[0].hand, cards({"caliz"}));
        EXPECT_EQ(g->players[1].hand.size(), 2u);
        EXPECT_EQ(count(*g, mark, "steal"), 1);
        EXPECT_EQ(last(*g, "steal")["msg"], "Jugador 3 paga el diezmo a Jugador 1.");
        // The event's target is the payer. Seats count from 0 and names from 1, so seat 2 is
        // "Jugador 3".
        EXPECT_EQ(last(*g, "steal")["target"], 2);
    }
    {  // Ladrón: the topmost card that is not a Ladrón
        auto g = table(2, {cards({"ladron"}), cards({"garra"})});
        // The back of the vector is the top of the pile. The search passes over the Ladrón on top
        // and takes the Hoz below it; the Ladrón just played then lies on top, which gives caliz,
        // ladron, ladron.
        g->discard = cards({"caliz", "hoz", "ladron"});
        play(*g, "play ladron");
        EXPECT_EQ(g->players[0].hand, cards({"hoz"}));
        EXPECT_EQ(g->discard, cards({"caliz", "ladron", "ladron"}));
        EXPECT_EQ(last(*g, "draw")["msg"], "Jugador 1 saca una carta del descarte.");
    }
    {  // Reloj: the same player plays again
        auto g = table(2, {cards({"reloj"}), cards({"garra"})});
        play(*g, "play reloj");
        EXPECT_EQ(last(*g, "extra_turn")["msg"], "Jugador 1 jugará otro turno seguido.");
        // Passing would normally hand the turn to seat 1. Here seat 0 starts anew with 2 PA, and
        // the flag is cleared at once, so one Reloj gives one extra turn.
        g->apply(Action::pass());
        EXPECT_EQ(g->current, 0);
        EXPECT_FALSE(g->players[0].extra_turn);
        EXPECT_EQ(g->pa, 2);
    }
    {  // Llave: the mortgaged sense is intact again
        auto g = table(2, {cards({"llave"}), cards({"garra"})});
        g->players[0].parts[LENGUA] = PartState::Hipotecada;
        play(*g, "play llave #lengua");
        EXPECT_EQ(g->players[0].parts[LENGUA], PartState::Intacta);
        EXPECT_EQ(last(*g, "part_back")["part"], "lengua");
    }
    {  // Destinos: whole hands change places
        // The Destinos card leaves the hand before the exchange, so seat 1 receives the Garra
        // alone.
        auto g = table(2, {cards({"destinos", "garra"}), cards({"caliz", "hoz", "escudo"})});
        play(*g, "play destinos @1");
        EXPECT_EQ(g->players[0].hand, cards({"caliz", "hoz", "escudo"}));
        EXPECT_EQ(g->players[1].hand, cards({"garra"}));
        EXPECT_EQ(last(*g, "steal")["msg"], "Jugador 1 y Jugador 2 intercambian sus manos.");
    }
    {  // Cáliz: 1 soul; the Monja 2 with her ability
        auto g = table(2, {cards({"caliz", "caliz"}), cards({"garra"})});
        // The first Cáliz takes 2 souls to 3 and the second, after the change of character in the
        // same match, 3 to 5. Starting at 2 leaves room for both without reaching the full count
        // early.
        g->players[0].souls = 2;
        play(*g, "play caliz");
        EXPECT_EQ(g->players[0].souls, 3);
        g->players[0].char_id = "monja";
        const std::size_t mark = g->log.size();
        play(*g, "play caliz");
        EXPECT_EQ(g->players[0].souls, 5);
        EXPECT_EQ(since(*g, mark), (std::vector<std::string>{"play", "ability", "heal"}));
    }
    {  // Cadena on a Diablilla: only her ability
        auto g = table(2, {cards({"cadena"}), cards({"garra"})});
        // The card is still offered and recorded against this character. The ability event then
        // takes the place of the effect and belongs to the target, seat 1, not to the seat that
        // played.
        g->players[1].char_id = "diablilla";
        const std::size_t mark = g->log.size();
        play(*g, "play cadena @1");
        EXPECT_FALSE(g->players[1].skip);
        EXPECT_EQ(since(*g, mark), (std::vector<std::string>{"play", "ability"}));
        EXPECT_EQ(last(*g, "ability")["player"], 1);
    }
    {  // Mano Ajena: one card of the target's hand
        // A single card in the target's hand makes the result certain, whatever the random pick.
        auto g = table(2, {cards({"mano"}), cards({"hoz"})});
        play(*g, "play mano @1");
        EXPECT_EQ(g->players[0].hand, cards({"hoz"}));
        EXPECT_TRUE(g->players[1].hand.empty());
        EXPECT_EQ(last(*g, "steal")["msg"], "Jugador 1 roba una carta a Jugador 2.");
    }
}

TEST(Utilities, CardsTakenIgnoreTheHandLimit) {
    // Without manos the limit is 4; a hand already past it still takes from the
    // discard pile, and the next turn-start draw takes nothing.
    auto g = table(2, {cards({"ladron", "garra", "garra", "garra", "garra"}), cards({"garra"})});
    // The hand has 5 cards against a limit of 4. Playing Ladrón brings it to 4 and the Hoz taken
    // from the pile back to 5, so the limit does not stop the gain.
    g->players[0].parts[MANOS] = PartState::Perdida;
    g->discard = cards({"hoz"});
    play(*g, "play ladron");
    EXPECT_EQ(g->players[0].hand.size(), 5u);
    g->apply(Action::pass());
    g->apply(Action::pass());
    // Two passes go once round a table of two. If the turn were not back at seat 0, the last draw
    // event would be another seat's and the checks below would say nothing.
    ASSERT_EQ(g->current, 0);
    EXPECT_EQ(last(*g, "draw")["player"], 0);
    // A turn start with no room in the hand still records its draw, with a count of 0.
    EXPECT_EQ(last(*g, "draw")["n"], 0);
    EXPECT_EQ(g->players[0].hand.size(), 5u);
}

TEST(Utilities, BolaDeCristal) {
    {  // three from the top; the others go under the deck in the order taken
        auto g = table(2, {cards({"bola"}), cards({"garra"})});
        // The back of the vector is the top of the deck: hoz, garra and hoz come off in that
        // order, and hacha and caliz stay.
        g->deck = cards({"hacha", "caliz", "hoz", "garra", "hoz"});
        g->discard.clear();
        play(*g, "play bola");
        EXPECT_EQ(g->pending["kind"], "bola");
        EXPECT_EQ(g->pending["cards"], Json({"hoz", "garra", "hoz"}));
        // Three cards give two choices, since the two Hoz count as one. The compact form cannot
        // tell them apart, so the next check compares the action itself.
        EXPECT_EQ(shown(g->legal_actions()), (std::vector<std::string>{"choose", "choose"}));
        EXPECT_EQ(g->legal_actions()[1], Action::choose("garra"));
        // The other seat learns that a choice is pending but not which cards are on offer.
        EXPECT_TRUE(g->view(1).pending.contains("kind") && !g->view(1).pending.contains("cards"));
        const std::size_t mark = g->log.size();
        g->apply(Action::choose("hoz"));
        EXPECT_EQ(g->players[0].hand, cards({"hoz"}));
        // The first Hoz goes to the hand. The remaining garra and hoz are put at the front of the
        // vector, the bottom of the deck, ahead of hacha and caliz.
        EXPECT_EQ(g->deck, cards({"garra", "hoz", "hacha", "caliz"}));
        EXPECT_TRUE(g->pending.empty());
        EXPECT_EQ(since(*g, mark), std::vector<std::string>{"draw"});
        EXPECT_EQ(last(*g, "draw")["msg"], "Jugador 1 elige una carta en la bola de cristal.");
    }
    {  // fewer than 3 in the deck: the discard pile goes under it, the old deck stays on top
        auto g = table(2, {cards({"bola"}), cards({"garra"})});
        // One card in the deck and one in the pile still make three, because the played Bola has
        // already reached the discard when the refill happens.
        g->deck = cards({"hacha"});
        g->discard = cards({"caliz"});
        play(*g, "play bola");
        EXPECT_TRUE(g->discard.empty());
        // The old deck card is drawn first because the refill goes beneath it. The order of the
        // other two depends on the shuffle, so only their number is checked.
        EXPECT_EQ(g->pending["cards"][0], "hacha");
        EXPECT_EQ(g->pending["cards"].size(), 3u);  // hacha, then caliz and bola in a shuffled order
        EXPECT_TRUE(g->deck.empty());
    }
}

TEST(Utilities, CampanaInRoundSeven) {
    auto g = table(3, {cards({"campana", "garra"}), cards({"garra"}), cards({"garra"})});
    // The round is set by hand to one whose end brings hunger. The bell closes it at once: one
    // hunger event for the whole table, each seat down from 5 souls to 4, and the counter at 8.
    g->round = 7;
    const std::size_t mark = g->log.size();
    play(*g, "play campana");
    EXPECT_EQ(last(*g, "bell")["msg"], "Jugador 1 hace sonar la campana: la ronda acaba ya.");
    EXPECT_EQ(count(*g, mark, "hunger"), 1);
    EXPECT_EQ(g->round, 8);
    // Seat 0 keeps the turn across the end of the round and has paid just the 1 PA for the card.
    EXPECT_EQ(g->current, 0);
    EXPECT_EQ(g->pa, 1);
    for (const Player& p : g->players) EXPECT_EQ(p.souls, 4);
    // The turn goes on; when the seat order wraps, round 8 ends too.
    play(*g, "play garra @1");
    // Seats 0 and 1 pass without ending round 8. The pass of seat 2 wraps the order, so round 9
    // begins and hunger takes seat 2 from 4 souls to 3.
    g->apply(Action::pass());
    g->apply(Action::pass());
    EXPECT_EQ(g->round, 8);
    g->apply(Action::pass());
    EXPECT_EQ(g->round, 9);
    EXPECT_EQ(g->players[2].souls, 3);
}

TEST(TremblingHand, RedirectsOnlyWhereTheCardMayGo) {
    // These counters show that the loop really met each outcome. Without the bounds at the end, a
    // hand that never trembled would pass every check inside it.
    int shakes_attack = 0, shakes_utility = 0, onto_shielded = 0;
    for (int seed = 1; seed <= 300; ++seed) {
        for (const char* card : {"garra", "cadena"}) {
            auto g = table(4, {cards({card}), cards({"hoz"}), cards({"hoz"}), cards({"hoz"})});
            g->players[0].parts[MANOS] = PartState::Perdida;
            // Seats 2 and 3 are closed to seat 0's attacks in two different ways, by the shield
            // and by the leash. Seat 1 is then the one legal target for a Garra, while a Cadena
            // may go to any of the three.
            g->players[2].shield = true;
            g->players[3].leash = {0};
            // The generator is replaced after the setup, so the seed decides what happens during
            // the play and not the deal.
            g->rng = Rng(seed);
            const std::size_t mark = g->log.size();
            play(*g, std::string("play ") + card + " @1");
            const int target = last(*g, "play")["target"];
            // Without a shake event the card has to land where it was aimed.
            if (count(*g, mark, "shake") == 0) {
                EXPECT_EQ(target, 1);
                continue;
            }
            const bool attack = std::string(card) == "garra";
            (attack ? shakes_attack : shakes_utility)++;
            // A shaken attack chooses among permitted targets alone, so it comes back to seat 1.
            // The shake is still recorded, which is why the message below is checked in this case
            // too.
            if (attack) {
                EXPECT_EQ(target, 1) << "an attack never lands on a protected seat";
            } else if (target != 1) {
                ++onto_shielded;
            }
            EXPECT_EQ(
                last(*g, "shake")["msg"],
                fmt::format("A Jugador 1 le tiembla el pulso: la carta cae sobre Jugador {}.", target + 1));
        }
    }
    EXPECT_GT(shakes_attack, 20);
    EXPECT_GT(shakes_utility, 20);
    EXPECT_GT(onto_shielded, 0);  // a utility may fall on anyone

    // With manos no draw is taken at all.
    auto g = table(2, {cards({"garra"}), cards({"hoz"})});
    // A copy of the generator's state is compared after the play, so even one extra draw would
    // show. That matters because an unneeded draw would shift every later random result of the
    // match.
    const Rng before = g->rng;
    play(*g, "play garra @1");
    EXPECT_EQ(g->rng, before);
}

TEST(TremblingHand, OntoAnEmptyHand) {
    // Mano Ajena takes nothing; Barajar Destinos with both hands empty exchanges nothing but still says so.
    struct Case {
        const char* card;
        std::vector<std::string> events;
        std::string msg;  // of the last event
    };
    const std::vector<Case> cases = {
        {"mano", {"shake", "play"}, "Jugador 1 juega Mano Ajena contra Jugador 3."},
        {"destinos", {"shake", "play", "steal"}, "Jugador 1 y Jugador 3 intercambian sus manos."},
    };
    for (const Case& c : cases) {
        // Up to 300 seeds are tried until three of them send the card to seat 2, whose hand is
        // empty. Neither card can be aimed there directly, so the play names seat 1 and the
        // tremble has to move it.
        int seen = 0;
        for (int seed = 1; seed <= 300 && seen < 3; ++seed) {
            auto g = table(3, {cards({c.card}), cards({"hoz", "garra"}), {}});
            g->players[0].parts[MANOS] = PartState::Perdida;
            g->rng = Rng(seed);
            const std::size_t mark = g->log.size();
            play(*g, std::string("play ") + c.card + " @1");
            if (last(*g, "play")["target"] != 2) continue;
            ++seen;
            // The shake comes before the play because the play event already carries the final
            // target.
            EXPECT_EQ(since(*g, mark), c.events) << c.card;
            EXPECT_EQ((*g->log.back())["msg"], c.msg) << c.card;
            EXPECT_TRUE(g->players[0].hand.empty()) << c.card;
            EXPECT_TRUE(g->players[2].hand.empty()) << c.card;
            // Seat 1, the seat first aimed at, keeps both of its cards.
            EXPECT_EQ(g->players[1].hand.size(), 2u) << c.card;
            // The tremble's two draws and nothing for the empty hand.
            Rng expected(seed);
            expected.real();
            expected.index(2);
            EXPECT_EQ(g->rng, expected) << c.card;
        }
        // If no seed had reached seat 2, the checks in the loop would all have been skipped
        // without a failure.
        EXPECT_GT(seen, 0) << c.card;
    }
}

TEST(CartaFalsa, Doubts) {
    // Seat 0 plays a Garra face down at seat 1; seats 1 and 2 are asked in seat order.
    auto start = [](const char* declared) {
        // The real card is a Garra in every match started here, so "garra" is the truth and any
        // other declaration a bluff. Seats 1 and 2 hold a Cáliz each.
        auto g = table(3, {cards({"garra", "cartafalsa"}), cards({"caliz"}), cards({"caliz"})});
        play(*g, std::string("play garra @1 +cartafalsa as=") + declared);
        return g;
    };
    {  // believed by all: the declared card takes effect
        auto g = start("colmillo");
        EXPECT_EQ(g->waiting_for, 1);
        EXPECT_EQ(g->pending["options"], Json({"dudar", "creer"}));
        EXPECT_EQ(g->legal_actions(),
                  (std::vector<Action>{Action::choose("dudar"), Action::choose("creer")}));
        // Seat 2 is not the one being asked. Its view holds the declared card and no options, and
        // because the whole object is compared, any extra field such as the real card would fail.
        const Json seen = g->view(2).pending;
        EXPECT_EQ(seen,
                  Json({{"kind", "duda"}, {"player", 1}, {"from", 0}, {"card", "colmillo"}, {"target", 1}}));
        g->apply(Action::choose("creer"));
        EXPECT_EQ(last(*g, "decline")["msg"], "Jugador 2 se lo cree.");
        EXPECT_EQ(g->waiting_for, 2);
        g->apply(Action::choose("creer"));
        // The loss from 5 to 3 is what tells the two cards apart: the Garra underneath would have
        // left 4.
        EXPECT_EQ(g->players[1].souls, 3);  // Colmillo, as declared
        // The probe looks at the engine's own record of the doubt, which has to be gone along with
        // the public `pending`.
        EXPECT_FALSE(GameProbe{*g}.duda());
        EXPECT_TRUE(g->pending.empty());
        EXPECT_EQ(g->waiting_for, 0);
    }
    {  // a doubted bluff costs the bluffer 1 soul and does nothing
        auto g = start("colmillo");
        const std::size_t mark = g->log.size();
        g->apply(Action::choose("dudar"));
        // The bluff is revealed, then annulled, then paid for. Seat 2 is not asked any more, and
        // the turn returns to seat 0 within the same step.
        EXPECT_EQ(since(*g, mark), (std::vector<std::string>{"duda", "skill_annul", "damage"}));
        EXPECT_EQ(last(*g, "duda")["msg"], "Jugador 2 duda de Jugador 1: la carta era Garra.");
        EXPECT_EQ(last(*g, "duda")["real"], "garra");
        EXPECT_EQ(last(*g, "skill_annul")["msg"], "¡Farol descubierto! La jugada de Jugador 1 se anula.");
        EXPECT_EQ(g->players[0].souls, 4);
        EXPECT_EQ(g->players[1].souls, 5);
        EXPECT_TRUE(g->pending.empty());
        EXPECT_EQ(g->waiting_for, 0);
    }
    {  // a doubted truthful card costs the doubter and takes effect at once
        auto g = start("garra");
        // Seat 1 believes and seat 2 doubts, so the two losses fall on different seats: 5 to 4 for
        // the wrong doubt and 5 to 4 for the attack.
        g->apply(Action::choose("creer"));
        const std::size_t mark = g->log.size();
        g->apply(Action::choose("dudar"));
        EXPECT_EQ(count(*g, mark, "skill_annul"), 0);
        EXPECT_EQ(g->players[2].souls, 4);
        EXPECT_EQ(g->players[1].souls, 4);  // the Garra
        EXPECT_EQ(g->players[0].souls, 5);
        EXPECT_TRUE(g->pending.empty());
    }
    {  // the first doubter of a truthful card ends the row
        auto g = start("garra");
        g->apply(Action::choose("dudar"));
        // Doubter and target are the same seat here, so both losses add up, 5 to 3. Seat 2 is
        // never asked.
        EXPECT_EQ(g->players[1].souls, 3);  // 1 for doubting, 1 from the Garra
        EXPECT_EQ(g->players[2].souls, 5);
        EXPECT_TRUE(g->pending.empty());
    }
    {  // a declared utility takes effect as that utility
        auto g = start("cadena");
        g->apply(Action::choose("creer"));
        g->apply(Action::choose("creer"));
        EXPECT_TRUE(g->players[1].skip);
    }
    {  // a doubter who falls for doubting a truthful card ends the match: the card does nothing more
        auto g = table(2, {cards({"garra", "cartafalsa"}), cards({"caliz"})});
        // With 1 soul the price of the wrong doubt already eliminates the seat. The event list
        // must stop at game_over with a single damage event, so the Garra adds none of its own.
        g->players[1].souls = 1;
        play(*g, "play garra @1 +cartafalsa as=garra");
        const std::size_t mark = g->log.size();
        g->apply(Action::choose("dudar"));
        EXPECT_EQ(since(*g, mark), (std::vector<std::string>{"duda", "damage", "eliminated", "game_over"}));
        EXPECT_TRUE(g->is_over());
        EXPECT_EQ(g->winner(), 0);
        EXPECT_FALSE(GameProbe{*g}.duda());
    }
}

TEST(Abilities, MirageUmbraAndDirectora) {
    {
        auto g = table(2, {{}, cards({"garra"})});
        g->players[0].char_id = "embustero";
        g->apply(find(*g, "ability"));
        const Player& p = g->players[0];
        EXPECT_TRUE(p.mirage);
        // The mirage uses up the seat's only one and both PA of the turn.
        EXPECT_EQ(p.mirages_left, 0);
        EXPECT_EQ(g->pa, 0);
        EXPECT_EQ(last(*g, "ability")["msg"], "Jugador 1 crea un espejismo de sí mismo.");
    }
    {
        auto g = table(3, {{}, cards({"garra"}), cards({"garra"})});
        g->players[0].char_id = "umbra";
        g->apply(find(*g, "ability @2"));
        EXPECT_EQ(g->players[0].spy, std::vector<int>{2});
        EXPECT_TRUE(g->players[2].weak);
        // One use is left after the first, and `ab_used` stays false until the second, so the
        // ability can be used twice in the turn, each time on another seat.
        EXPECT_EQ(g->players[0].uses, 1);
        EXPECT_FALSE(g->players[0].ab_used);
        // Spying changes what the seat's own view shows: the hand of seat 2 is now open to it.
        EXPECT_EQ(g->view(0).players[2].hand, cards({"garra"}));
        EXPECT_EQ(last(*g, "ability")["target"], 2);
        EXPECT_EQ(
            last(*g, "ability")["msg"],
            "Jugador 1 infiltra su sombra en Jugador 3: verá su mano esta ronda y su próximo Ataque hará 1 "
            "menos de daño.");
        EXPECT_EQ(no_bets(g->legal_actions()), (std::vector<std::string>{"pass", "ability @1"}));
        g->apply(find(*g, "ability @1"));
        EXPECT_TRUE(g->players[0].ab_used);
        // The PA are refilled so that a lack of them cannot be the reason why no ability is
        // offered.
        g->pa = 2;
        EXPECT_EQ(no_bets(g->legal_actions()), std::vector<std::string>{"pass"});
    }
    {  // the leashed rival may not attack her until her next turn starts
        auto g = table(2, {{}, cards({"garra"})});
        g->players[0].char_id = "directora";
        g->apply(find(*g, "ability @1"));
        EXPECT_EQ(last(*g, "ability")["msg"],
                  "Jugador 1 le pone la correa a Jugador 2: no podrá atacarla hasta su próximo turno.");
        g->apply(Action::pass());
        ASSERT_EQ(g->current, 1);
        // The hand is set again because the start of the turn may have added cards, and the
        // expected list allows for nothing but a Garra that cannot be aimed at seat 0.
        g->players[1].hand = cards({"garra"});
        EXPECT_EQ(no_bets(g->legal_actions()), std::vector<std::string>{"pass"});
        // The turn comes back to seat 0, and its start is what clears the leash.
        g->apply(Action::pass());
        EXPECT_TRUE(g->players[0].leash.empty());
    }
}

TEST(PlayRandom, ThousandsOfSeedsKeepTheInvariants) {
    int matches = 0, over = 0;
    for (int n = 2; n <= 6; ++n) {
        for (int seed = 1; seed <= 400; ++seed) {
            std::vector<int> chars;
            // The characters vary with the seed: seed 1 with three seats gives 5, 0 and 7, which
            // become 0, 5, 7 once sorted. Sorting has to come first, since `std::unique` drops
            // only neighbouring duplicates.
            for (int s = 0; s < n; ++s) chars.push_back((seed * 5 + s * 7) % 12);
            std::sort(chars.begin(), chars.end());
            chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
            Game g(n, seed, {{"gulag", seed % 2 == 0}, {"chars", chars}});
            // The driver gets a seed of its own that also depends on the seat count, so the
            // choices made are not tied to the match's own random sequence.
            vesko::testing::drive(g, uint64_t(seed) * 31 + uint64_t(n));
            ++matches;
            over += g.is_over();
            // A fatal assertion inside the driver leaves only the driver. Without this check the
            // loop would go on through the remaining matches after a broken one.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    // Five seat counts with 400 seeds each.
    EXPECT_EQ(matches, 2000);
    EXPECT_EQ(over, matches) << "every match ends within the step bound";
}
