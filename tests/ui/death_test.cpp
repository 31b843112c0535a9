// The elimination sentence: for each way a player can fall, the events that
// lead there and the sentence read by the fallen player (second person) and by
// everyone else (third person).
#include <gtest/gtest.h>

#include "ui/match/death.h"

namespace vesko {
namespace {

// Passed to Death::feed() to turn a seat into a name. Seats 0 to 2 have names; any other index, -1
// included, reads "Nadie", so a sentence that wrongly names an unknown seat would show it.
std::string who(int i) {
    static const std::vector<std::string> names = {"Umbra", "Bufón", "La Directora"};
    return i >= 0 && i < int(names.size()) ? names[i] : "Nadie";
}

// Takes the fields by value and adds the type under "t", the key by which Death tells events
// apart. Called with the type alone it gives an event with no other field, as for "hunger".
Json ev(const char* t, Json rest = Json::object()) {
    rest["t"] = t;
    return rest;
}
Json turn(int p) {
    return ev("turn", {{"player", p}});
}
// The target stays -1 for a card played at nobody, such as sangrefresca.
Json play(int p, const char* card, int target = -1) {
    return ev("play", {{"player", p}, {"card", card}, {"target", target}});
}
Json skill(int p, const char* card) {
    return ev("skill", {{"player", p}, {"card", card}, {"meta", ""}});
}
// A src of -1 means that no player struck the blow. The sentence then has to come from what was
// fed before it: a marker such as "hunger" or "curse", or the victim's own play.
Json damage(int target, int src, int amount = 1) {
    return ev("damage", {{"target", target}, {"src", src}, {"amount", amount}});
}
Json out(int p) {
    return ev("eliminated", {{"player", p}});
}

// Feeds every event; the sentence of the last one, after checking that no
// earlier event returned one.
std::string run(const std::vector<Json>& events, int me, bool sees = true) {
    // Death gathers context from one event to the next, so each run starts with a fresh one and
    // feeds the events in match order.
    Death d;
    std::string last;
    for (std::size_t i = 0; i < events.size(); ++i) {
        last = d.feed(events[i], who, me, sees);
        // Only the last event may produce a sentence. On failure the offending event is printed,
        // and the loop goes on.
        if (i + 1 < events.size()) {
            EXPECT_EQ(last, "") << dump(events[i]);
        }
    }
    return last;
}

// One way to fall, told twice. The events end with the elimination of the victim, and that last
// event is the one that yields the sentence.
struct Case {
    const char* what;
    std::vector<Json> events;
    int victim;
    std::string mine;    // read by the victim (me = victim)
    std::string theirs;  // read in a hot-seat match (me = -1)
};

// Follows the order in which explanations are tried. A blow from a rival names that rival. With a
// src of -1 the markers of the current turn decide, then the victim's own play, and at last the
// plain "sin almas". A blow whose src is the victim counts as no rival's: damage(1, 1) ends in "Te
// quedaste sin almas".
TEST(DeathTest, EverySentence) {
    // Seat 0 holds this pact open. It is fed before the turn starts, so an open pact has to
    // outlive the turn event that clears plays and markers.
    const Json eye = ev("pact_open", {{"player", 0}, {"part", "ojos"}, {"pact", "ojoporojo"}});
    // What a turn event clears matters in several rows. Garra played by 0, damage(1, 0), turn(1),
    // out(1) still names Umbra but no longer the card. Hunger before a turn is forgotten, while
    // the law's text and the player behind a Maldición last across turns. The reflect rows all
    // have seat 1 as player; the message and the blows that follow tell them apart. For "duda", a
    // real card equal to the one played (garra) means the doubter pays, and a different one (hoz)
    // means a bluff was caught.
    const std::vector<Case> cases = {
        {"a rival's play with its skill and an open Ojo por Ojo",
         {eye, turn(0), play(0, "garra", 1), skill(0, "golpetraicionero"), damage(1, 0), out(1)},
         1,
         "Te eliminó Umbra con Garra + Golpe Traicionero + Ojo por Ojo",
         "A Bufón le eliminó Umbra con Garra + Golpe Traicionero + Ojo por Ojo"},
        {"an Ojo por Ojo kept is no longer named",
         {eye, ev("pact_resolve", {{"player", 0}, {"pact", "ojoporojo"}, {"ok", true}}), turn(0),
          play(0, "garra", 1), damage(1, 0), out(1)},
         1,
         "Te eliminó Umbra con Garra",
         "A Bufón le eliminó Umbra con Garra"},
        {"a Maldición never counts the Ojo por Ojo",
         {eye, turn(0), play(0, "maldicion", 1), damage(1, 0), out(1)},
         1,
         "Te eliminó Umbra con Maldición",
         "A Bufón le eliminó Umbra con Maldición"},
        {"the Devil's hunger",
         {turn(2), ev("hunger"), damage(1, -1), out(1)},
         1,
         "Te eliminó el Hambre del Diablo",
         "A Bufón le eliminó el Hambre del Diablo"},
        {"a Pulso lost",
         {turn(0), play(0, "pulso", 1), ev("pulso"),
          ev("pact_resolve", {{"player", 0}, {"pact", "pulso"}, {"ok", true}}), damage(1, 0, 2), out(1)},
         1,
         "Te eliminó Umbra en un Pulso",
         "A Bufón le eliminó Umbra en un Pulso"},
        {"a blow sent back by the Espejo Roto",
         {turn(0), play(0, "garra", 1),
          ev("reflect", {{"player", 1}, {"msg", "Jugador 2 refleja el golpe con su Espejo Roto."}}),
          damage(0, 1), out(0)},
         0,
         "Te eliminó Bufón con Espejo Roto",
         "A Umbra le eliminó Bufón con Espejo Roto"},
        {"a blow passed on to a third player names the attacker and its card",
         {turn(0), play(0, "garra", 1),
          ev("reflect", {{"player", 1}, {"msg", "Jugador 2 le carga el golpe a Jugador 3."}}), damage(2, 0),
          out(2)},
         2,
         "Te eliminó Umbra con Garra",
         "A La Directora le eliminó Umbra con Garra"},
        {"the Muñeco Vudú's blow back is no Espejo Roto",
         {turn(0), play(0, "garra", 1),
          ev("reflect", {{"player", 1}, {"msg", "Jugador 2 clava un alfiler en su Muñeco Vudú."}}),
          damage(1, 0), damage(0, 1), out(0)},
         0,
         "Te eliminó Bufón",
         "A Umbra le eliminó Bufón"},
        {"a rival's blow after its play is gone",
         {turn(0), play(0, "garra", 1), damage(1, 0), turn(1), out(1)},
         1,
         "Te eliminó Umbra",
         "A Bufón le eliminó Umbra"},
        {"a failed gulag is explained by the last blow before it",
         {turn(0), play(0, "garra", 1), damage(1, 0), ev("gulag", {{"player", 1}, {"ok", false}}), out(1)},
         1,
         "Te eliminó Umbra con Garra",
         "A Bufón le eliminó Umbra con Garra"},
        {"the round's law with its text",
         {ev("law", {{"id", "hambre"}, {"text", "El Diablo cobra al final."}}), turn(2), ev("law_damage"),
          damage(1, -1), out(1)},
         1,
         "Te eliminó la Ley de la ronda: El Diablo cobra al final.",
         "A Bufón le eliminó la Ley de la ronda: El Diablo cobra al final."},
        {"the round's law with no law seen",
         {ev("law_damage"), damage(1, -1), out(1)},
         1,
         "Te eliminó la Ley de la ronda",
         "A Bufón le eliminó la Ley de la ronda"},
        {"a curse played turns ago",
         {turn(0), play(0, "maldicion", 1), turn(1), turn(2), turn(0), play(0, "garra", 2), turn(1),
          ev("curse", {{"player", 1}}), damage(1, -1), out(1)},
         1,
         "Te eliminó una Maldición de Umbra",
         "A Bufón le eliminó una Maldición de Umbra"},
        {"a curse of nobody known",
         {turn(1), ev("curse", {{"player", 1}}), damage(1, -1), out(1)},
         1,
         "Te eliminó una Maldición",
         "A Bufón le eliminó una Maldición"},
        {"the bettor's own casino bet",
         {turn(1), ev("casino_bet", {{"player", 1}, {"game", "dados"}, {"target", 2}}),
          ev("casino_start", {{"kind", "dados"}}), damage(1, -1), out(1)},
         1,
         "Te eliminó tu propia apuesta en el Casino (Dados Mentirosos)",
         "A Bufón le eliminó su propia apuesta en el Casino (Dados Mentirosos)"},
        {"the target of a casino bet",
         {turn(0), ev("casino_bet", {{"player", 0}, {"game", "dados"}, {"target", 1}}),
          ev("casino_start", {{"kind", "dados"}}), damage(1, -1), out(1)},
         1,
         "Te eliminó Umbra en el Casino (Dados Mentirosos)",
         "A Bufón le eliminó Umbra en el Casino (Dados Mentirosos)"},
        {"a bet on a game without a name",
         {ev("casino_bet", {{"player", 0}, {"game", "otra"}, {"target", 1}}), damage(1, -1), out(1)},
         1,
         "Te eliminó Umbra en el Casino (Casino)",
         "A Bufón le eliminó Umbra en el Casino (Casino)"},
        {"a casino duel won by a rival",
         {turn(0), play(0, "moneda", 1), ev("duel_end", {{"pact", "moneda"}, {"winner", 0}}), damage(1, -1),
          out(1)},
         1,
         "Te eliminó Umbra en el Casino (Moneda del Diablo)",
         "A Bufón le eliminó Umbra en el Casino (Moneda del Diablo)"},
        {"a casino duel with no winner",
         {ev("duel_end", {{"pact", "moneda"}, {"winner", -1}}), damage(1, -1), out(1)},
         1,
         "Te eliminó el Casino",
         "A Bufón le eliminó el Casino"},
        {"a casino game with no bet",
         {ev("casino_start", {{"kind", "ruleta"}}), damage(1, -1), out(1)},
         1,
         "Te eliminó el Casino",
         "A Bufón le eliminó el Casino"},
        {"doubting without reason",
         {turn(0), play(0, "garra", 1), ev("duda", {{"player", 1}, {"target", 0}, {"real", "garra"}}),
          damage(1, -1), out(1)},
         1,
         "Te eliminó dudar de Umbra sin motivo",
         "A Bufón le eliminó dudar de Umbra sin motivo"},
        {"a bluff caught",
         {turn(0), play(0, "garra", 1), ev("duda", {{"player", 1}, {"target", 0}, {"real", "hoz"}}),
          damage(0, -1), out(0)},
         0,
         "Te eliminó un farol descubierto por Bufón",
         "A Umbra le eliminó un farol descubierto por Bufón"},
        {"an annulled skill",
         {turn(0), play(0, "garra", 1), ev("skill_annul", {{"player", 0}}), damage(0, -1), out(0)},
         0,
         "Te eliminó tu propia Habilidad, vuelta en tu contra",
         "A Umbra le eliminó su propia Habilidad, vuelta en su contra"},
        {"the cost of one's own play",
         {turn(2), play(2, "sangrefresca"), damage(2, -1), out(2)},
         2,
         "Te eliminó tu propia jugada (Sangre Fresca)",
         "A La Directora le eliminó su propia jugada (Sangre Fresca)"},
        {"a Pulso marker without a rival's blow goes on to the own play",
         {turn(2), play(2, "pulso", 0), ev("pact_resolve", {{"player", 2}, {"pact", "pulso"}, {"ok", false}}),
          damage(2, -1), out(2)},
         2,
         "Te eliminó tu propia jugada (Pulso)",
         "A La Directora le eliminó su propia jugada (Pulso)"},
        {"hurting oneself is no rival's blow",
         {turn(1), damage(1, 1), out(1)},
         1,
         "Te quedaste sin almas",
         "Bufón se quedó sin almas"},
        {"no explanation at all", {out(1)}, 1, "Te quedaste sin almas", "Bufón se quedó sin almas"},
        {"a turn clears the context",
         {ev("hunger"), turn(0), damage(1, -1), out(1)},
         1,
         "Te quedaste sin almas",
         "Bufón se quedó sin almas"},
    };
    for (const Case& c : cases) {
        // Adds the row's description to the failures inside run(), which would otherwise not say
        // which case they belong to.
        SCOPED_TRACE(c.what);
        // With me equal to the victim the sentence is in the second person. The skills in the
        // events are named too, because sees defaults to true.
        EXPECT_EQ(run(c.events, c.victim), c.mine);
        // The same events through a fresh Death. No seat is -1, so nobody is addressed and the
        // victim appears by name.
        EXPECT_EQ(run(c.events, -1), c.theirs);
    }
}

TEST(DeathTest, ASkillIsNamedOnlyWhenSeenOrOwnAndNeverWhenHidden) {
    const std::vector<Json> events = {turn(0), play(0, "garra", 1), skill(0, "golpetraicionero"),
                                      damage(1, 0), out(1)};
    // The victim did not see the rival's skill, so the sentence stops at the card.
    EXPECT_EQ(run(events, 1, false), "Te eliminó Umbra con Garra");
    // Here me is the attacker: the skill is its own and is named although sees is false. The
    // victim is someone else, so the sentence is in the third person.
    EXPECT_EQ(run(events, 0, false), "A Bufón le eliminó Umbra con Garra + Golpe Traicionero");
    EXPECT_EQ(run(events, 1, true), "Te eliminó Umbra con Garra + Golpe Traicionero");
    // A flash, and a skill of someone other than the player, are never added.
    const std::vector<Json> hidden = {turn(0),
                                      play(0, "garra", 1),
                                      ev("skill", {{"player", 0}, {"flash", true}, {"msg", "Un destello"}}),
                                      skill(2, "golpetraicionero"),
                                      damage(1, 0),
                                      out(1)};
    // The viewer sees skills here, so both are left out because of the events themselves: the
    // flash carries no card, and the other skill belongs to seat 2 while seat 0 made the play.
    EXPECT_EQ(run(hidden, 1, true), "Te eliminó Umbra con Garra");
}

TEST(DeathTest, NotesWithoutAnEventTypeSayNothing) {
    // One instance takes all four inputs, so it must also survive the odd ones before the real
    // event arrives.
    Death d;
    // An object without "t", then a null and an array: feed() has to check the shape before it
    // looks up the type.
    EXPECT_EQ(d.feed({{"msg", "Umbra: hola"}}, who, 0, true), "");
    EXPECT_EQ(d.feed(Json(), who, 0, true), "");
    EXPECT_EQ(d.feed(Json::array(), who, 0, true), "");
    // A well-formed blow is only remembered. The sentence waits for the "eliminated" event, so
    // this returns an empty string as well.
    EXPECT_EQ(d.feed(damage(1, 0), who, 0, true), "");
}

}  // namespace
}  // namespace vesko
