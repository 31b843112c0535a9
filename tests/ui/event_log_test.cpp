// The event log's pure part: the line of every kind of event, the damage of a
// played card merged into the card's line, the 40 entries kept and the 8
// shown, the whisper text for a viewer without ears, and the one-pass name
// replacement.
#include <gtest/gtest.h>

#include "ui/match/event_log.h"

namespace vesko {
namespace {

// Seat order matters to the expected strings: "Jugador n" counts from one, so "Jugador 2" is index
// 1, Bufón, while "asiento n" counts from zero, so "asiento 2" is La Directora. Reordering the
// names breaks the tables below.
const std::vector<std::string> NAMES = {"Umbra", "Bufón", "La Directora", "Esqueleto"};
// Must equal the number of names above. It bounds the name replacement: with four seats "Jugador
// 4" becomes Esqueleto, while "Jugador 5" is left in the text as it was.
constexpr int SEATS = 4;

// The lookup handed to the log. An index outside the list gives "?", so a wrong seat, -1 included,
// shows up as a text mismatch and not as a read outside the vector.
std::string name_of(int i) {
    return i >= 0 && i < int(NAMES.size()) ? NAMES[i] : "?";
}

// Builds an expected entry, with the common values as defaults. The last field, hit, is fixed at
// false because an entry made from a single event has taken in no damage yet.
LogEntry line(std::string text, int seat, bool dim = false, bool whisper = false, int tgt = -1) {
    return LogEntry{std::move(text), seat, dim, whisper, tgt, false};
}

// The whole entry is the expectation, so a case fails on a wrong seat, dim, whisper or target even
// when its text is right.
struct EntryCase {
    const char* what;
    Json e;
    LogEntry want;
};

// Calls the static builder directly, with no log and so no earlier event that could change the
// outcome. The seat is taken from "player", or from "target" in events such as damage, cap and
// hunger that carry no player, and is -1 where neither is given. Only the play rows expect a
// target in the entry: the bet against seat 1 names Bufón in its text but leaves that field at -1.
TEST(EventLogTest, EachEventTypeMakesItsLine) {
    // Several rows pin fallbacks. A heal of 0 or -2 is a soul swap, so its own sentence is used
    // and not "recupera". A reflect without a sentence gets the mirror's fixed line. A missing
    // count or total reads as 0, an unnamed game leaves empty brackets, and an unlisted sense
    // shows its raw key. In a casino step holding both "coin" and "drew", the coin wins. Unlisted
    // types lose their closing dots, even three of them, while the casino_end and cap sentences
    // keep theirs.
    const std::vector<EntryCase> cases = {
        {"deal",
         {{"t", "deal"}, {"player", 0}, {"n", 4}, {"msg", "Jugador 1 recibe 4 carta(s)."}},
         line("", 0)},
        {"draw", {{"t", "draw"}, {"player", 1}, {"n", 1}, {"msg", "x"}}, line("", 1)},
        {"casino_choice", {{"t", "casino_choice"}, {"player", 1}, {"msg", "x"}}, line("", 1)},
        {"pulso_pick", {{"t", "pulso_pick"}, {"player", 1}, {"msg", "x"}}, line("", 1)},
        {"turn", {{"t", "turn"}, {"player", 2}}, line("Turno de La Directora", 2, true)},
        {"round", {{"t", "round"}, {"n", 3}}, line("Comienza la ronda 3", -1, true, true)},
        {"law",
         {{"t", "law"}, {"id", "hambre"}, {"text", "Cada ronda cuesta un alma."}},
         line("Ley de la Ronda: Cada ronda cuesta un alma.", -1, false, true)},
        {"play on a seat",
         {{"t", "play"}, {"player", 0}, {"card", "garra"}, {"target", 1}, {"facedown", false}},
         line("Umbra juega Garra sobre Bufón", 0, false, false, 1)},
        {"play face down",
         {{"t", "play"}, {"player", 1}, {"card", "garra"}, {"target", 0}, {"facedown", true}},
         line("Bufón juega una carta boca abajo como Garra sobre Umbra", 1, false, false, 0)},
        {"hoz without target",
         {{"t", "play"}, {"player", 0}, {"card", "hoz"}, {"target", -1}},
         line("Umbra juega Hoz contra todos", 0)},
        {"play without target",
         {{"t", "play"}, {"player", 3}, {"card", "sangrefresca"}, {"target", -1}},
         line("Esqueleto juega Sangre Fresca", 3)},
        {"damage alone",
         {{"t", "damage"}, {"target", 1}, {"amount", 1}, {"src", -1}},
         line("Bufón pierde 1 alma", 1)},
        {"damage by a rival",
         {{"t", "damage"}, {"target", 1}, {"amount", 2}, {"src", 3}},
         line("Bufón pierde 2 almas por culpa de Esqueleto", 1)},
        {"damage to oneself",
         {{"t", "damage"}, {"target", 2}, {"amount", 3}, {"src", 2}},
         line("La Directora pierde 3 almas", 2)},
        {"heal one", {{"t", "heal"}, {"player", 0}, {"amount", 1}}, line("Umbra recupera 1 alma", 0)},
        {"heal more", {{"t", "heal"}, {"player", 0}, {"amount", 2}}, line("Umbra recupera 2 almas", 0)},
        {"soul swap that takes souls",
         {{"t", "heal"},
          {"player", 0},
          {"amount", -2},
          {"msg", "Jugador 1 y Jugador 2 intercambian sus almas."}},
         line("Umbra y Bufón intercambian sus almas", 0)},
        {"soul swap that gives nothing",
         {{"t", "heal"},
          {"player", 1},
          {"amount", 0},
          {"msg", "Jugador 2 y Jugador 1 intercambian sus almas."}},
         line("Bufón y Umbra intercambian sus almas", 1)},
        {"part_lost",
         {{"t", "part_lost"}, {"player", 1}, {"part", "oidos"}},
         line("Bufón pierde sus Oídos", 1)},
        {"part_back",
         {{"t", "part_back"}, {"player", 1}, {"part", "lengua"}},
         line("Bufón recupera su Lengua", 1)},
        {"part_back pleno",
         {{"t", "part_back"},
          {"player", 1},
          {"part", "manos"},
          {"pleno", true},
          {"msg", "El Diablo le devuelve las Manos a Jugador 2."}},
         line("El Diablo le devuelve las Manos a Bufón.", 1)},
        {"part_stake",
         {{"t", "part_stake"}, {"player", 2}, {"part", "olfato"}},
         line("La Directora apuesta su Olfato", 2)},
        {"sense outside the table",
         {{"t", "part_stake"}, {"player", 2}, {"part", "cola"}},
         line("La Directora apuesta cola", 2)},
        {"pact_open",
         {{"t", "pact_open"}, {"player", 0}, {"part", "ojos"}, {"pact", "ojoporojo"}},
         line("Umbra hipoteca sus Ojos con «Ojo por Ojo»", 0)},
        {"pact_resolve kept",
         {{"t", "pact_resolve"}, {"player", 0}, {"pact", "ojoporojo"}, {"ok", true}},
         line("Umbra cumple su pacto «Ojo por Ojo»", 0)},
        {"pact_resolve broken",
         {{"t", "pact_resolve"}, {"player", 0}, {"pact", "pulso"}, {"ok", false}},
         line("Umbra incumple su pacto «Pulso»", 0)},
        {"eliminated", {{"t", "eliminated"}, {"player", 3}}, line("Esqueleto queda eliminado", 3)},
        {"cap",
         {{"t", "cap"},
          {"target", 2},
          {"src", 0},
          {"msg", "Jugador 3 resiste: nadie puede perder más de 4 almas por Ataques en un turno."}},
         line("La Directora resiste: nadie puede perder más de 4 almas por Ataques en un turno.", 2)},
        {"block with the shield",
         {{"t", "block"}, {"player", 1}, {"msg", "Jugador 2 anula el golpe con su Escudo de Hueso."}},
         line("Bufón anula el golpe con Escudo de Hueso", 1)},
        {"block with the coffin names the coffin",
         {{"t", "block"},
          {"player", 1},
          {"msg", "Jugador 2 se mete en el Ataúd: anula el golpe y perderá su turno."}},
         line("Bufón se mete en el Ataúd: anula el golpe y perderá su turno", 1)},
        {"reflect with the mirror",
         {{"t", "reflect"}, {"player", 1}, {"msg", "Jugador 2 refleja el golpe con su Espejo Roto."}},
         line("Bufón devuelve el golpe con Espejo Roto", 1)},
        {"a defence without its sentence has the fixed line",
         {{"t", "reflect"}, {"player", 1}},
         line("Bufón devuelve el golpe con Espejo Roto", 1)},
        {"reflect onto a scapegoat names it",
         {{"t", "reflect"}, {"player", 1}, {"msg", "Jugador 2 le carga el golpe a Jugador 4."}},
         line("Bufón le carga el golpe a Esqueleto", 1)},
        {"skill",
         {{"t", "skill"}, {"player", 0}, {"card", "golpetraicionero"}, {"meta", ""}},
         line("Umbra usa la Habilidad «Golpe Traicionero»", 0)},
        {"skill with meta",
         {{"t", "skill"}, {"player", 0}, {"card", "golpetraicionero"}, {"meta", "amplificador"}},
         line("Umbra usa la Habilidad «Golpe Traicionero» con «Amplificador»", 0)},
        {"hidden skill",
         {{"t", "skill"},
          {"player", 2},
          {"flash", true},
          {"msg", "Un destello: algo se añade a la jugada de Jugador 3."}},
         line("Un destello: algo se añade a la jugada de La Directora.", 2)},
        {"casino_bet against a rival",
         {{"t", "casino_bet"}, {"player", 0}, {"game", "dados"}, {"target", 1}},
         line("Umbra apuesta 1 alma en el Casino (Dados Mentirosos) contra Bufón", 0)},
        {"casino_bet of a game without a name",
         {{"t", "casino_bet"}, {"player", 0}, {"game", "ruleta_rusa"}, {"target", -1}},
         line("Umbra apuesta 1 alma en el Casino ()", 0)},
        {"casino_start",
         {{"t", "casino_start"}, {"kind", "veintiuno"}, {"seats", {0}}},
         line("El Tallador abre el juego: Veintiuno", -1, false, true)},
        {"dice bid",
         {{"t", "casino_step"}, {"kind", "dados"}, {"seat", 2}, {"bid", 3}, {"face", 5}},
         line("La Directora puja: 3 de 5", 2)},
        {"doubt without count",
         {{"t", "casino_step"}, {"kind", "dados"}, {"seat", 1}, {"doubt", true}},
         line("Bufón dice «¡Dudo!»: se revelan los dados (0 de la cara apostada)", 1)},
        {"coin",
         {{"t", "casino_step"}, {"kind", "moneda"}, {"call", "cara"}, {"coin", "cruz"}, {"seat", 1}},
         line("La moneda cae en cruz", -1)},
        {"roulette",
         {{"t", "casino_step"}, {"kind", "ruleta"}, {"slot", 17}, {"color", "negro"}},
         line("La bola cae en el 17 (negro)", -1)},
        {"twenty-one draw without total",
         {{"t", "casino_step"}, {"kind", "veintiuno"}, {"drew", 9}},
         line("Sale un 9 (total 0)", -1)},
        {"the first key found decides",
         {{"t", "casino_step"}, {"seat", 0}, {"coin", "cara"}, {"drew", 4}, {"total", 12}},
         line("La moneda cae en cara", -1)},
        {"other casino step", {{"t", "casino_step"}, {"kind", "ratas"}, {"msg", "x"}}, line("", -1)},
        {"casino_end",
         {{"t", "casino_end"}, {"kind", "moneda"}, {"msg", "Gana Jugador 2."}},
         line("Gana Bufón.", -1, false, true)},
        {"auto_pass",
         {{"t", "auto_pass"}, {"player", 3}},
         line("Esqueleto no puede hacer nada más: pasa el turno", 3, true)},
        {"another type keeps its sentence",
         {{"t", "steal"}, {"player", 0}, {"target", 1}, {"msg", "Jugador 1 roba una carta a Jugador 2."}},
         line("Umbra roba una carta a Bufón", 0)},
        {"another type whispered, seat from target",
         {{"t", "hunger"}, {"target", 2}, {"msg", "El Hambre del Diablo reclama 1 alma de cada jugador..."}},
         line("El Hambre del Diablo reclama 1 alma de cada jugador", 2, false, true)},
        {"game_over whispered",
         {{"t", "game_over"}, {"winner", 0}, {"msg", "¡Jugador 1 gana la partida!"}},
         line("¡Umbra gana la partida!", -1, false, true)},
        {"unknown type without msg", {{"t", "nada"}, {"player", 1}}, line("", 1)},
    };
    for (const EntryCase& c : cases) {
        // EXPECT_EQ carries on after a failure and every row fails at the same source line, so
        // this label is what tells which row was wrong.
        SCOPED_TRACE(c.what);
        // Types without a line are compared too: "draw" by player 1 must give empty text and still
        // carry seat 1.
        EXPECT_EQ(EventLog::entry(c.e, name_of, SEATS), c.want);
    }
}

// The log as it grows from a sequence of events: what lines it holds.
std::vector<std::string> texts_after(const std::vector<Json>& events) {
    // A new log on each call, so a card remembered in one case can't take in the damage of the
    // next.
    EventLog log;
    // The result of note is ignored here; these cases judge the stored lines alone. Order matters,
    // since what a damage event does depends on the events before it.
    for (const Json& e : events) log.note(e, name_of, SEATS);
    std::vector<std::string> out;
    for (const LogEntry& l : log.lines()) out.push_back(l.text);
    return out;
}

// Leaves out "facedown", which must then read as face up. A target of -1 means that the card is
// aimed at no single seat.
Json play(int p, const char* card, int target) {
    return {{"t", "play"}, {"player", p}, {"card", card}, {"target", target}};
}
// The source decides the merge: it has to be the seat that played the remembered card. With -1
// there is no source and the damage gets a line of its own.
Json damage(int target, int amount, int src) {
    return {{"t", "damage"}, {"target", target}, {"amount", amount}, {"src", src}};
}

// Damage joins the card's line when its source is the seat that played it. The first hit on the
// card's own target is written without a name, and later hits or other victims are named: Garra on
// seat 1, then 1 soul from seat 1 and 1 from seat 2, gives ": -1 alma, La Directora -1". The first
// addition follows a colon, the others a comma.
TEST(EventLogTest, DamageOfAPlayedCardMergesIntoItsLine) {
    // The expected list is the complete log in order, so a merge that also left a separate damage
    // line would fail.
    struct Case {
        const char* what;
        std::vector<Json> events;
        std::vector<std::string> want;
    };
    // The rows also fix how long a card is remembered. A reflect, a skill or a turn in between
    // keeps it, so a blow passed on to seat 2 still lands on the line of the card aimed at seat 1.
    // A draw drops it although it writes nothing: the damage after it becomes "Bufón pierde 1 alma
    // por culpa de Umbra". A second play replaces the first, whose line then stays as it was.
    const std::vector<Case> cases = {
        {"one target, two souls",
         {play(0, "garra", 1), damage(1, 2, 0)},
         {"Umbra juega Garra sobre Bufón: -2 almas"}},
        {"one target, one soul",
         {play(0, "garra", 1), damage(1, 1, 0)},
         {"Umbra juega Garra sobre Bufón: -1 alma"}},
        {"hoz on three",
         {play(0, "hoz", -1), damage(1, 1, 0), damage(2, 1, 0), damage(3, 1, 0)},
         {"Umbra juega Hoz contra todos: Bufón -1, La Directora -1, Esqueleto -1"}},
        {"the target and then a second victim",
         {play(0, "garra", 1), damage(1, 1, 0), damage(2, 1, 0)},
         {"Umbra juega Garra sobre Bufón: -1 alma, La Directora -1"}},
        {"the target a second time names it",
         {play(0, "garra", 1), damage(1, 1, 0), damage(1, 1, 0)},
         {"Umbra juega Garra sobre Bufón: -1 alma, Bufón -1"}},
        {"a blow passed on first",
         {play(0, "garra", 1),
          {{"t", "reflect"}, {"player", 1}, {"msg", "Jugador 2 le carga el golpe a Jugador 3."}},
          damage(2, 1, 0)},
         {"Umbra juega Garra sobre Bufón: La Directora -1", "Bufón le carga el golpe a La Directora"}},
        {"a mirror's blow back has another source",
         {play(0, "garra", 1),
          {{"t", "reflect"}, {"player", 1}, {"msg", "Jugador 2 refleja el golpe con su Espejo Roto."}},
          damage(0, 1, 1)},
         {"Umbra juega Garra sobre Bufón", "Bufón devuelve el golpe con Espejo Roto",
          "Umbra pierde 1 alma por culpa de Bufón"}},
        {"damage without a source",
         {play(0, "garra", 1), damage(3, 1, -1)},
         {"Umbra juega Garra sobre Bufón", "Esqueleto pierde 1 alma"}},
        {"the card is remembered across a turn and a skill",
         {play(0, "garra", 1),
          {{"t", "skill"}, {"player", 0}, {"card", "golpetraicionero"}, {"meta", ""}},
          {{"t", "turn"}, {"player", 1}},
          damage(1, 1, 0)},
         {"Umbra juega Garra sobre Bufón: -1 alma", "Umbra usa la Habilidad «Golpe Traicionero»",
          "Turno de Bufón"}},
        {"another kind of event forgets the card, even one with no line",
         {play(0, "garra", 1), {{"t", "draw"}, {"player", 0}, {"n", 1}}, damage(1, 1, 0)},
         {"Umbra juega Garra sobre Bufón", "Bufón pierde 1 alma por culpa de Umbra"}},
        {"a new card takes over",
         {play(0, "garra", 1), play(0, "garra", 2), damage(2, 1, 0)},
         {"Umbra juega Garra sobre Bufón", "Umbra juega Garra sobre La Directora: -1 alma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole vectors checks the number of lines and their order along with the text.
        EXPECT_EQ(texts_after(c.events), c.want);
    }
}

// Two limits are at work: the store drops its oldest lines beyond 40, and the window is the tail
// of that store, still oldest first.
TEST(EventLogTest, KeepsTheNewest40AndShowsTheNewest8OldestFirst) {
    EventLog log;
    // Numbering the rounds makes each line tell its own position: of 50 lines the last 40 are
    // rounds 11 to 50.
    for (int k = 1; k <= 50; ++k) log.note({{"t", "round"}, {"n", k}}, name_of, SEATS);
    // Fatal on purpose, since front() and back() on an empty store would be undefined behaviour.
    ASSERT_EQ(log.lines().size(), 40u);
    EXPECT_EQ(log.lines().front().text, "Comienza la ronda 11");
    EXPECT_EQ(log.lines().back().text, "Comienza la ronda 50");
    const auto shown = log.window();
    // Also fatal, because the loop below indexes eight entries.
    ASSERT_EQ(shown.size(), 8u);
    // The last 8 of 50 start at 50 - 8 + 1 = 43, so k = 0 expects round 43 and k = 7 expects round
    // 50.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(shown[k].text, "Comienza la ronda " + std::to_string(43 + k));

    // With fewer than eight lines the window holds just those, without padding.
    EventLog few;
    few.note({{"t", "turn"}, {"player", 0}}, name_of, SEATS);
    few.note({{"t", "turn"}, {"player", 1}}, name_of, SEATS);
    EXPECT_EQ(few.window().size(), 2u);
    EXPECT_EQ(few.window().back().text, "Turno de Bufón");
}

TEST(EventLogTest, MergingStillChangesTheCardsLineAfterTheStoreMovedOn) {
    // The card's line stays the one in the store while turns push older lines out.
    EventLog log;
    // 39 lines, one short of the limit, so that the card's line takes index 39 and fills the store
    // without pushing anything out.
    for (int k = 0; k < 39; ++k) log.note({{"t", "round"}, {"n", k}}, name_of, SEATS);
    log.note(play(0, "garra", 1), name_of, SEATS);
    // Five turns push out the five oldest lines and move the card's line from index 39 to 34.
    // Turns are used because they don't make the log forget the card.
    for (int k = 0; k < 5; ++k) log.note({{"t", "turn"}, {"player", k % 2}}, name_of, SEATS);
    // True although no line is added. Whatever marks the card's line has to follow its move: a
    // position kept at 39 would now write into a turn's line.
    EXPECT_TRUE(log.note(damage(1, 2, 0), name_of, SEATS));
    ASSERT_EQ(log.lines().size(), 40u);
    EXPECT_EQ(log.lines()[34].text, "Umbra juega Garra sobre Bufón: -2 almas");
    // The merge sets this flag as well as the text; an entry fresh from the builder has it false.
    EXPECT_TRUE(log.lines()[34].hit);
    // Once the line has left the store the damage still makes no line of its own.
    for (int k = 0; k < 40; ++k) log.note({{"t", "turn"}, {"player", 0}}, name_of, SEATS);
    // Forty more turns have pushed the card's line out, but the card is still remembered. The
    // damage is taken as its own and must neither touch a line that moved into its place nor add a
    // new one.
    EXPECT_TRUE(log.note(damage(2, 1, 0), name_of, SEATS));
    EXPECT_EQ(log.lines().back().text, "Turno de Umbra");
}

// The log stores the real text and the hiding happens on reading, so the same entries serve both
// viewers.
TEST(EventLogTest, ADeafViewerReadsWhispersAsTheWhisperTextOnly) {
    EventLog log;
    log.note({{"t", "round"}, {"n", 2}}, name_of, SEATS);
    log.note({{"t", "law"}, {"text", "Sin pactos."}}, name_of, SEATS);
    log.note({{"t", "turn"}, {"player", 0}}, name_of, SEATS);
    // Neither a whisper nor a listed type, so the sentence itself is shown to both viewers, with
    // its opening "[" turned into "(" and its final dot dropped.
    log.note({{"t", "steal"}, {"player", 0}, {"msg", "Jugador 1 mira [el mazo]."}}, name_of, SEATS);
    std::vector<std::string> deaf, hearing;
    for (const LogEntry& l : log.window()) {
        // The second argument says whether the viewer is deaf. It matters only for entries marked
        // as whispers: round and law here, not the turn.
        deaf.push_back(EventLog::shown_text(l, true));
        hearing.push_back(EventLog::shown_text(l, false));
    }
    const std::string hush = "(El Tallador susurra algo, pero has perdido los Oídos y no lo oyes.)";
    EXPECT_EQ(deaf, (std::vector<std::string>{hush, hush, "Turno de Umbra", "Umbra mira (el mazo]"}));
    EXPECT_EQ(hearing, (std::vector<std::string>{"Comienza la ronda 2", "Ley de la Ronda: Sin pactos.",
                                                 "Turno de Umbra", "Umbra mira (el mazo]"}));
}

// Player names are free text and may look like a seat reference, so text that was just inserted
// must not be searched again.
TEST(EventLogTest, NamesAreReplacedInOnePassOverTheOriginalText) {
    // Names that look like the engine's own seat names must come out as they are.
    const std::vector<std::string> tricky = {"Jugador 3", "asiento 1", "El asiento 0"};
    // Three names, so the calls that use this lookup pass 3 as the seat count and not SEATS.
    const auto tricky_name = [&](int i) { return i >= 0 && i < 3 ? tricky[i] : std::string("?"); };
    struct Case {
        std::string text, want;
        bool tricky;
    };
    // An article before "asiento" is replaced with it, while "su" stays. The number is read whole,
    // so "Jugador 10" doesn't become Umbra followed by 0, and one too long for an int is left
    // alone. Exactly one space is required. In the tricky row "Jugador 1" becomes "Jugador 3"; a
    // second pass would take that for seat 2 and write "El asiento 0".
    const std::vector<Case> cases = {
        {"Jugador 2 roba una carta a Jugador 1.", "Bufón roba una carta a Umbra.", false},
        {"Chat: hola Jugador 2", "Chat: hola Bufón", false},
        {"El Diablo sonríe: el asiento 3 se lleva el botín.",
         "El Diablo sonríe: Esqueleto se lleva el botín.", false},
        {"El asiento 0 pierde", "Umbra pierde", false},
        {"su asiento 2", "su La Directora", false},
        {"Jugador 5 y Jugador 0 no están", "Jugador 5 y Jugador 0 no están", false},
        {"el asiento 4 se fue", "el asiento 4 se fue", false},
        {"Jugador 12345678901234567890", "Jugador 12345678901234567890", false},
        {"Jugador3 y Jugador  2", "Jugador3 y Jugador  2", false},
        {"Jugador 10", "Jugador 10", false},
        {"", "", false},
        {"Jugador 1 y Jugador 2 y el asiento 0", "Jugador 3 y asiento 1 y Jugador 3", true},
        {"asiento 2, Jugador 2", "El asiento 0, asiento 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.tricky)
            EXPECT_EQ(EventLog::replace_names(c.text, tricky_name, 3), c.want);
        else
            EXPECT_EQ(EventLog::replace_names(c.text, name_of, SEATS), c.want);
    }
}

}  // namespace
}  // namespace vesko
