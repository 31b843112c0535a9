// The bot's turn: the ability gate, the bar, which actions are scored and how.
// Scores are checked exactly: a scripted noise real puts the probed action
// 0.02 above or below a reference (another action of known score, or the bar).
#include <gtest/gtest.h>

#include <optional>

#include "ai/bot_case.h"
#include "core/card.h"

using namespace vesko;
using namespace vesko::bot_case;
using vesko::testing::REAL;

namespace {

// A pact card played with its sense, on `target` (-1 none), through casino game `game` ("" none).
Action pact(std::string card, int target = -1, std::string game = "") {
    // The sense comes from the card's own definition, so `card` must be the id of a defined card.
    // `card` is copied into play() rather than moved: the lookup reads it too, and the order in
    // which the two arguments are evaluated is not fixed.
    Action a = with_part(play(card, target), std::string(Cards::def(card)->part));
    // Without a game the extra stays as play() left it. A "game" key holding an empty string would
    // be a different action from the plain pact.
    if (!game.empty()) a.extra = Json{{"game", game}};
    return a;
}

// Unlike pact(), the caller names the sense: these skills act on a pact already lying on `part`,
// so it cannot be read from the card. `extra` carries what else the skill needs, such as {"new",
// "oidos"} for the sense sustituto moves to.
Action skill_on(std::string skill, std::string part, Json extra = Json()) {
    Action a = with_part(play(std::move(skill)), std::move(part));
    // A null `extra` leaves the action's own extra alone; the row "sustituto without a new sense"
    // relies on this to leave out the "new" key.
    if (!extra.is_null()) a.extra = std::move(extra);
    return a;
}

// `card` is the card played from the hand and `as` the one it is declared to be. Both may be the
// same id, which the row "carta falsa, same card" uses.
Action falsa(std::string card, int target, std::string as) {
    return with_extra(play(std::move(card), target, "cartafalsa"), Json{{"as", std::move(as)}});
}

// `x` scores `score` in this view and style: 0.02 above the reference it is
// chosen, 0.02 below it is not. Without a reference action, the bar is it.
struct Probe {
    // Five values make a probe against the bar: `ref` stays empty, and check_scores chooses its
    // formula by that.
    Probe(std::string n, View v, std::string s, Action a, double sc)
        : name(std::move(n)), view(std::move(v)), style(std::move(s)), x(std::move(a)), score(sc) {}
    // Seven values make a probe against another action, so a reference always arrives with its
    // score. The two fields are set in the body because a delegating constructor can initialise
    // nothing else in its initialiser list.
    Probe(std::string n, View v, std::string s, Action a, double sc, Action r, double rs)
        : Probe(std::move(n), std::move(v), std::move(s), std::move(a), sc) {
        ref = std::move(r);
        ref_score = rs;
    }
    std::string name;
    View view;
    std::string style;
    Action x;
    // The expected score with style, skills and metas included but before the noise, which adds
    // 0.4 times a real from 0 up to 1.
    double score;
    // When set, this action is offered before `x`, and so draws the first of the two scripted
    // reals. Its card has to be in the view's hand, where it also counts towards the scores that
    // depend on hand size.
    std::optional<Action> ref;
    double ref_score = 0;
};

// Runs each probe twice, with the noise solved backwards so that `x` lands just above and then
// just below its rival. Passing both runs pins the score to within 0.02. A row with a reference
// fixes the difference between two scores; a row without one fixes the score itself against the
// bar. A failed ASSERT leaves this function, so the probes after it do not run.
void check_scores(const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        // The prefix test lets a style with a suffix keep the bar of its base style:
        // "equilibrado-sinpactos" gets 0.6, as do plain equilibrado and prudente.
        const double bar = p.style.starts_with("agresivo") ? 0.2 : 0.6;
        // The gap is wide enough to keep floating-point rounding from deciding, and it avoids
        // exact ties, which would go to the earlier action.
        for (const double gap : {0.02, -0.02}) {
            const std::string name = p.name + (gap > 0 ? " (above)" : " (below)");
            // Passing is always on offer and comes first; it draws no real, so the scripted reals
            // belong to the plays alone.
            Case c{name, p.view, {Action::pass()}, p.style, {}, {}, {}, {}};
            if (!p.ref) {
                // Solves score + 0.4 r = bar + gap for r. For a score of 0.4 and the bar 0.6 this
                // gives (0.2 + 0.02) / 0.4 = 0.55 above and 0.45 below.
                const double r = (bar - p.score + gap) / 0.4;
                // Both runs need a real within range, so a score can be probed this way only from
                // just over 0.38 below the bar to 0.02 below it: about 0.22 to 0.58 for the bar
                // 0.6, and -0.18 to 0.18 for agresivo. Other scores need a reference action.
                ASSERT_TRUE(r >= 0 && r < 1) << name << ": the score is too far from the bar to probe";
                c.actions.push_back(p.x);
                c.scripted_reals = {r};
                c.want = gap > 0 ? p.x : Action::pass();
                c.draws = reals(1);
            } else {
                // The reference must clear the bar with no noise at all. Otherwise passing could
                // win the run in which `x` loses, and the result would say nothing about the two
                // scores.
                ASSERT_GT(p.ref_score, bar) << name;
                // x's total minus the reference's is (score - ref_score) - 0.4 (r_ref - r_x) = gap
                const double delta = (p.score - p.ref_score - gap) / 0.4;
                // Noise can shift one action by less than 0.4 against the other, so with the gap
                // of 0.02 the two scores must differ by less than 0.38. Choose a closer reference
                // when this fails.
                ASSERT_LT(std::abs(delta), 1.0) << name << ": the scores are too far apart to probe";
                // The order of these two lines must match the scripted reals below: the reference
                // takes the first, `x` the second.
                c.actions.push_back(*p.ref);
                c.actions.push_back(p.x);
                // Only the action that has to catch up gets noise, which keeps both reals at zero
                // or more. For 3.4 against 3.2, delta is 0.45 above: the reference reaches 3.38
                // and loses to 3.4. Below, delta is 0.55 and it reaches 3.42 and wins. For 2.89
                // against 3.0, delta is -0.325, so `x` gets the noise and reaches 3.02.
                c.scripted_reals = {delta >= 0 ? delta : 0.0, delta >= 0 ? 0.0 : -delta};
                c.want = gap > 0 ? p.x : *p.ref;
                c.draws = reals(2);
            }
            check({c});
        }
    }
}

// A play that scores far enough below the bar to pass even with the highest noise.
void check_passes(const std::vector<std::pair<std::string, std::pair<Table, Action>>>& rows,
                  std::string style = "equilibrado") {
    // A real of 0.999 adds 0.3996, so a pass shows that the score is at most about 0.2 under the
    // bar 0.6, or about -0.2 under agresivo's 0.2. It does not fix the exact value. The one
    // expected draw shows that the action was scored and not skipped.
    for (const auto& [name, tx] : rows)
        check({{name, tx.first, {Action::pass(), tx.second}, style, {0.999}, {}, Action::pass(), reals(1)}});
}

}  // namespace

TEST(BotTurn, AbilityGate) {
    // An ability without a target, beside one play for the turn rule to fall back on.
    const std::vector<Action> plain = {Action::pass(), ability(), play("cadena", 1)};
    // The same ability offered once per rival, so the choice among these shows whom the bot aims
    // at.
    const std::vector<Action> aimed = {Action::pass(), ability(1), ability(2), play("cadena", 1)};
    // A single card gives the turn rule a single play to score. The draws then tell the paths
    // apart: two reals mean the gate drew and refused, while one real with cadena chosen means the
    // gate was not drawn for.
    const Table base = Table().hand({"cadena"});
    // Where no gate draw is expected the script holds 0.0, a value that would open the gate. A bot
    // that drew for it by mistake would use the ability and fail the row.
    check({
        // one real; at most 0.5 uses the ability, above it the turn rule scores the plays
        {"ability", base, plain, "equilibrado", {0.5}, {}, ability(), {REAL}},
        {"turn rule instead", base, plain, "equilibrado", {0.51, 0.0}, {}, play("cadena", 1), {REAL, REAL}},
        // a targeted ability aims at the rival with most cards, the first of equals
        {"most cards",
         Table(base).hand_count(1, 3).hand_count(2, 5),
         aimed,
         "agresivo",
         {0.0},
         {},
         ability(2),
         {REAL}},
        {"equal cards",
         Table(base).hand_count(1, 5).hand_count(2, 5),
         aimed,
         "prudente",
         {0.0},
         {},
         ability(1),
         {REAL}},
        // no rival with cards: no ability and no real for it
        {"no cards anywhere",
         Table(base).hand_count(1, 0).hand_count(2, 0),
         aimed,
         "equilibrado",
         {0.0},
         {},
         play("cadena", 1),
         {REAL}},
        // La Directora keeps her leash above 3 souls
        {"directora at 4",
         Table(base).character(0, "directora").souls(0, 4).hand_count(2, 6),
         aimed,
         "equilibrado",
         {0.0},
         {},
         play("cadena", 1),
         {REAL}},
        {"directora at 3",
         Table(base).character(0, "directora").souls(0, 3).hand_count(2, 6),
         aimed,
         "equilibrado",
         {0.5},
         {},
         ability(2),
         {REAL}},
        {"directora at 3, turn rule",
         Table(base).character(0, "directora").souls(0, 3).hand_count(2, 6),
         aimed,
         "equilibrado",
         {0.51, 0.0},
         {},
         play("cadena", 1),
         {REAL, REAL}},
        {"umbra at 4",
         Table(base).character(0, "umbra").souls(0, 4).hand_count(2, 6),
         aimed,
         "equilibrado",
         {0.5},
         {},
         ability(2),
         {REAL}},
    });
}

// Checks which actions take part in the scoring by counting reals, one per scored action in the
// order offered. Adding, removing or reordering actions in a row therefore shifts which action
// each scripted real belongs to.
TEST(BotTurn, WhatIsScoredAndHeld) {
    // The order matters. The six games after pass, revolver to rasca, are the house games; the
    // last four, dados to ruleta, are scored whatever the hand size. In the first row the fourth
    // real, 0.76, therefore reaches ruleta.
    const std::vector<Action> bets = {Action::pass(),      casino("revolver"),   casino("mayor_menor"),
                                      casino("ratas"),     casino("guillotina"), casino("ataudes"),
                                      casino("rasca"),     casino("dados"),      casino("moneda"),
                                      casino("veintiuno"), casino("ruleta")};
    // each bet fits Doble o Nada: -1.0 + 1.3 = 0.3, over the bar 0.6 with a noise of 0.76
    const Table three = Table().hand({"dobleonada", "caliz", "garra"});
    // One card fewer than `three` and otherwise equal, so any difference in the scored games comes
    // from the hand size. Doble o Nada stays in both.
    const Table two = Table().hand({"dobleonada", "caliz"});
    // A bet of 0.3 needs a real above 0.75 to clear the bar of 0.6: 0.76 gives 0.604 and is
    // played, 0.74 gives 0.596 and is held. Under agresivo the same 0.3 beats 0.2 without noise,
    // and with four equal totals the first scored game, dados, is kept.
    check({
        // with more than 2 cards the six house games are not scored and draw nothing
        {"house games skipped",
         three,
         bets,
         "equilibrado",
         {0.0, 0.0, 0.0, 0.76},
         {},
         casino("ruleta"),
         reals(4)},
        {"house games scored",
         two,
         bets,
         "equilibrado",
         {0.76, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {},
         casino("revolver"),
         reals(10)},
        {"nothing over the bar",
         three,
         bets,
         "equilibrado",
         {0.74, 0.74, 0.74, 0.74},
         {},
         Action::pass(),
         reals(4)},
        {"the bar of agresivo", three, bets, "agresivo", {0.0, 0.0, 0.0, 0.0}, {}, casino("dados"), reals(4)},
        // a casino bet with fewer than 3 souls scores -3.0
        {"bet at 2 souls",
         Table().souls(0, 2).hand({"dadocargado", "ojocubilete"}),
         {Action::pass(), casino("dados")},
         "agresivo",
         {0.999},
         {},
         Action::pass(),
         reals(1)},
        {"bet at 3 souls",
         Table().souls(0, 3).hand({"dadocargado"}),
         {Action::pass(), casino("dados")},
         "equilibrado",
         {0.76},
         {},
         casino("dados"),
         reals(1)},
        // a later equal total keeps the first; a higher one takes over
        {"tie keeps the first",
         Table().hand({"cadena"}),
         {Action::pass(), play("cadena", 1), play("cadena", 2)},
         "equilibrado",
         {0.0, 0.0},
         {},
         play("cadena", 1),
         reals(2)},
        {"higher takes over",
         Table().hand({"cadena"}),
         {Action::pass(), play("cadena", 1), play("cadena", 2)},
         "equilibrado",
         {0.0, 0.01},
         {},
         play("cadena", 2),
         reals(2)},
        // only plays and bets are scored: abilities, answers and passes draw nothing here
        {"others unscored",
         Table().hand({"cadena"}),
         {Action::pass(), ability(), Action::decline(), play("cadena", 1)},
         "equilibrado",
         {0.9, 0.0},
         {},
         play("cadena", 1),
         reals(2)},
    });
}

// Covers the conditions that turn a good play into a bad one; most have a counterpart with the
// condition met in the BotScore tests. The bracketed values follow from those scores: 2.4 is
// garra's 3.4 less 1.0 for carta falsa, and 4.5 is a pact's 1.5 plus 3.0 for Ojo por Ojo. Under
// pacto_doble that becomes 3.5, and 2 pa no longer cover the cost plus one.
TEST(BotTurn, PlaysBelowTheBarPass) {
    // each would pass the bar under a slip of its rule, by the value in brackets
    check_passes({
        {"caliz at full souls", {Table().hand({"caliz"}), play("caliz")}},
        {"campana with a pact", {Table().hand({"campana"}).pact(0, "vision", "ojos"), play("campana")}},
        {"sangria at 2 souls (6.1)", {Table().souls(0, 2).souls(1, 2).hand({"sangria"}), play("sangria", 1)}},
        {"carta falsa, same card (2.4)", {Table().hand({"garra", "cartafalsa"}), falsa("garra", 1, "garra")}},
        {"ojo por ojo without a real attack (4.5)",
         {Table().hand({"ojoporojo", "maldicion", "rayo", "juicio"}), pact("ojoporojo")}},
        {"ojo por ojo with 1 pa (4.5)", {Table().pa(1).hand({"ojoporojo", "garra"}), pact("ojoporojo")}},
        {"ojo por ojo, doubled, 2 pa (3.5)",
         {Table().law("pacto_doble").hand({"ojoporojo", "garra"}), pact("ojoporojo")}},
        {"pulso without strength", {Table().hand({"pulso", "caliz"}), pact("pulso", 1)}},
        {"pact at 2 souls (1.5)", {Table().souls(0, 2).hand({"maldeojo"}), pact("maldeojo", 1)}},
        // pact skills scoring -1.0
        {"prorroga on ojo por ojo",
         {Table().pact(0, "ojoporojo", "ojos").hand({"prorroga"}), skill_on("prorroga", "ojos")}},
        {"prorroga on the last pact of the sense",
         {Table().pact(0, "vision", "ojos").pact(0, "ojoporojo", "ojos").hand({"prorroga"}),
          skill_on("prorroga", "ojos")}},
        {"prorroga without a pact on the sense",
         {Table().pact(0, "vision", "ojos").hand({"prorroga"}), skill_on("prorroga", "manos")}},
        {"fianza at 3 souls",
         {Table().souls(0, 3).pact(0, "vision", "ojos").hand({"fianza"}), skill_on("fianza", "ojos")}},
        {"fianza on lengua",
         {Table().souls(0, 4).pact(0, "serpiente", "lengua").hand({"fianza"}), skill_on("fianza", "lengua")}},
        {"sustituto to manos",
         {Table().pact(0, "vision", "ojos").hand({"sustituto"}),
          skill_on("sustituto", "ojos", {{"new", "manos"}})}},
        {"sustituto without a new sense",
         {Table().pact(0, "vision", "ojos").hand({"sustituto"}), skill_on("sustituto", "ojos")}},
        {"sustituto from lengua",
         {Table().pact(0, "serpiente", "lengua").hand({"sustituto"}),
          skill_on("sustituto", "lengua", {{"new", "oidos"}})}},
        {"rescision with an attack",
         {Table().souls(0, 3).pact(0, "ojoporojo", "ojos").hand({"rescision", "garra"}),
          skill_on("rescision", "ojos")}},
        {"rescision at 2 souls",
         {Table().souls(0, 2).pact(0, "ojoporojo", "ojos").hand({"rescision"}),
          skill_on("rescision", "ojos")}},
        {"rescision of another pact",
         {Table().souls(0, 3).pact(0, "vision", "ojos").hand({"rescision"}), skill_on("rescision", "ojos")}},
    });
    // The style suffix alone holds these back: under plain equilibrado the same two pacts score
    // 1.5 and 1.0, both over the bar.
    check_passes(
        {
            {"no pacts (1.5)", {Table().hand({"maldeojo"}), pact("maldeojo", 1)}},
            {"no pacts, moneda (1.0)", {Table().hand({"moneda"}), pact("moneda", 1)}},
        },
        "equilibrado-sinpactos");
    // Agresivo's lower bar asks for lower scores here. A bet that no skill fits stays at -1.0, and
    // the highest noise lifts it only to about -0.6, still under 0.2.
    check_passes(
        {
            {"sangria at 2 souls, agresivo", {Table().souls(0, 2).hand({"sangria"}), play("sangria", 1)}},
            {"a bet without fitting skills", {Table().hand({"caliz"}), casino("dados")}},
        },
        "agresivo");
}

TEST(BotScore, Attacks) {
    // The references are tuned through the table. Caliz is worth 1.2 per missing soul less 0.5, so
    // a maximum of 14 against the bot's 5 souls gives 9 x 1.2 - 0.5 = 10.3. Destinos grows with
    // seat 2's cards: 9 cards against a hand of two give 8 x 1.4 = 11.2. Changing a hand or a
    // maximum in a row changes its reference score too.
    check_scores({
        // BASE + (6 - souls) x 0.4
        {"garra on 5 souls", Table().hand({"garra", "reloj"}), "equilibrado", play("garra", 1), 3.4,
         play("reloj"), 3.2},
        {"garra on 4 souls", Table().souls(1, 4).hand({"garra", "llave"}), "equilibrado", play("garra", 1),
         3.8, play("llave"), 3.5},
        {"agresivo x 1.3", Table().hand({"garra", "destinos"}), "agresivo", play("garra", 1), 4.42,
         play("destinos", 2), 4.2},
        {"prudente x 0.85", Table().hand({"garra", "diezmo"}), "prudente", play("garra", 1), 2.89,
         play("diezmo"), 3.0},
        // hidden souls: alto 5.0, medio 3.0, bajo 1.2, none 3.0
        {"hint alto", Table().hint(1, "alto").hand({"garra", "reloj"}), "equilibrado", play("garra", 1), 3.4,
         play("reloj"), 3.2},
        {"hint medio", Table().hint(1, "medio").hand({"garra", "destinos"}), "equilibrado", play("garra", 1),
         4.2, play("destinos", 2), 4.2},
        {"no hint", Table().hint(1, "").hand({"garra", "destinos"}), "equilibrado", play("garra", 1), 4.2,
         play("destinos", 2), 4.2},
        // + 4.0 when the estimate is at most the damage and the bot sees
        {"hint bajo, a kill", Table().hint(1, "bajo").hand_count(2, 9).hand({"colmillo", "destinos"}),
         "equilibrado", play("colmillo", 1), 10.92, play("destinos", 2), 11.2},
        {"hint bajo, blind", Table().blind().hint(1, "bajo").hand_count(2, 6).hand({"colmillo", "destinos"}),
         "equilibrado", play("colmillo", 1), 6.92, play("destinos", 2), 7.0},
        {"a kill", Table().souls(1, 2).max_souls(0, 14).hand({"colmillo", "caliz"}), "equilibrado",
         play("colmillo", 1), 10.6, play("caliz"), 10.3},
        {"a kill, blind", Table().blind().souls(1, 2).max_souls(0, 11).hand({"colmillo", "caliz"}),
         "equilibrado", play("colmillo", 1), 6.6, play("caliz"), 6.7},
        {"garra kills 1", Table().souls(1, 1).max_souls(0, 13).hand({"garra", "caliz"}), "equilibrado",
         play("garra", 1), 9.0, play("caliz"), 9.1},
        {"garra does not kill 2", Table().souls(1, 2).max_souls(0, 9).hand({"garra", "caliz"}), "equilibrado",
         play("garra", 1), 4.6, play("caliz"), 4.3},
        // hoz: + 0.8 per living rival
        {"hoz, two rivals", Table().max_souls(0, 9).hand({"hoz", "caliz"}), "equilibrado", play("hoz"), 4.6,
         play("caliz"), 4.3},
        {"hoz, one rival fallen", Table().dead(2).hand({"hoz", "llave"}), "equilibrado", play("hoz"), 3.8,
         play("llave"), 3.5},
        {"hoz, three rivals", Table(4).hand_count(2, 5).hand({"hoz", "destinos"}), "equilibrado", play("hoz"),
         5.4, play("destinos", 2), 5.6},
        // sangria with 2 souls or fewer is -1.0 before the style factor; Prisa with 1 pa lifts it
        {"sangria at 2 souls", Table().souls(0, 2).souls(1, 2).pa(1).hand({"sangria", "prisa"}),
         "equilibrado", play("sangria", 1, "prisa"), 0.4},
        {"sangria at 2 souls, agresivo", Table().souls(0, 2).souls(1, 2).pa(1).hand({"sangria", "prisa"}),
         "agresivo", play("sangria", 1, "prisa"), 0.1},
        {"sangria at 2 souls, prudente", Table().souls(0, 2).souls(1, 2).pa(1).hand({"sangria", "prisa"}),
         "prudente", play("sangria", 1, "prisa"), 0.55},
        {"sangria at 3 souls", Table().souls(0, 3).souls(1, 4).hand({"sangria", "destinos"}), "equilibrado",
         play("sangria", 1), 4.3, play("destinos", 2), 4.2},
    });
}

// Each row but the declared card starts from garra's 3.4 on a rival with 5 souls, so the expected
// score less 3.4 is what the skill and the meta add.
TEST(BotScore, SkillsAndMetasOnAPlay) {
    // destinos on seat 2 with 5 cards against a hand of 3: (5 - 2) x 1.4 = 4.2
    const Action ref = play("destinos", 2);
    // Two rows reach their score by sums: the meta row is 3.4 + 0.2 + 0.3 = 3.9, and the declared
    // colmillo is 5.4 - 1.0 = 4.4, where garra itself would give 2.4. The meta row holds four
    // cards, so seat 2 has 6 to keep destinos at (6 - 3) x 1.4 = 4.2.
    check_scores({
        {"golpe traicionero + 1.0", Table().hand_count(2, 5).hand({"garra", "golpetraicionero", "destinos"}),
         "equilibrado", play("garra", 1, "golpetraicionero"), 4.4, ref, 4.2},
        {"eco de sangre below the maximum + 0.8",
         Table().souls(0, 4).hand_count(2, 5).hand({"garra", "ecosangre", "destinos"}), "equilibrado",
         play("garra", 1, "ecosangre"), 4.2, ref, 4.2},
        {"eco de sangre at the maximum + 0.2", Table().hand({"garra", "ecosangre", "llave"}), "equilibrado",
         play("garra", 1, "ecosangre"), 3.6, play("llave"), 3.5},
        {"prisa with 2 pa + 0.5", Table().hand_count(2, 5).hand({"garra", "prisa", "destinos"}),
         "equilibrado", play("garra", 1, "prisa"), 3.9, ref, 4.2},
        // the declared card is scored, minus 1.0
        {"carta falsa as another card", Table().hand_count(2, 5).hand({"garra", "cartafalsa", "destinos"}),
         "equilibrado", falsa("garra", 1, "colmillo"), 4.4, ref, 4.2},
        {"a meta card + 0.3",
         Table().hand_count(2, 6).hand({"garra", "ecosangre", "amplificador", "destinos"}), "equilibrado",
         play("garra", 1, "ecosangre", "amplificador"), 3.9, ref, 4.2},
    });
}

// Utility scores take no style factor, unlike attacks; a style can still add a fixed amount, as
// prudente does for caliz. Several cards serve as each other's reference, so changing one card's
// score means updating the rows that compare with it.
TEST(BotScore, Utilities) {
    // Caliz with one soul missing is 1.2 - 0.5 = 0.7, and prudente adds 1.5 to make 2.2. Campana
    // gets no such bonus and scores 0.4 in both styles, near enough to the bar to need no
    // reference.
    check_scores({
        {"caliz, one soul short", Table().souls(0, 4).hand({"caliz", "moneda"}), "equilibrado", play("caliz"),
         0.7, pact("moneda", 1), 1.0},
        {"caliz, two short", Table().souls(0, 3).hand({"caliz", "cadena"}), "equilibrado", play("caliz"), 1.9,
         play("cadena", 1), 2.0},
        {"caliz, prudente", Table().souls(0, 4).hand({"caliz", "ladron"}), "prudente", play("caliz"), 2.2,
         play("ladron", 1), 2.2},
        {"campana without a pact", Table().hand({"campana"}), "equilibrado", play("campana"), 0.4},
        {"campana, prudente", Table().hand({"campana"}), "prudente", play("campana"), 0.4},
        // (the target's cards - (own hand - 1)) x 1.4
        {"destinos", Table().hand({"destinos", "garra", "diezmo"}), "equilibrado", play("destinos", 1), 2.8,
         play("diezmo"), 3.0},
        {"destinos, a hand of two", Table().hand_count(1, 5).max_souls(0, 10).hand({"destinos", "caliz"}),
         "equilibrado", play("destinos", 1), 5.6, play("caliz"), 5.5},
        {"mano", Table().hand({"mano", "ladron"}), "equilibrado", play("mano", 1), 2.4, play("ladron", 1),
         2.2},
        {"cadena", Table().hand({"cadena", "ladron"}), "equilibrado", play("cadena", 1), 2.0,
         play("ladron", 1), 2.2},
        {"peste", Table().hand({"peste", "bola"}), "agresivo", play("peste"), 2.3, play("bola"), 2.5},
        {"reloj", Table().hand({"reloj", "diezmo"}), "prudente", play("reloj"), 3.2, play("diezmo"), 3.0},
        {"llave", Table().hand({"llave", "reloj"}), "equilibrado", play("llave"), 3.5, play("reloj"), 3.2},
    });
}

// A pact starts at 1.5 and the style adds or subtracts a fixed amount, where attacks are
// multiplied. Having 2 souls or a style without pacts costs 2.5, which leaves maldeojo at -1.0,
// but Ojo por Ojo with its + 3.0 still reaches 2.0 and is played.
TEST(BotScore, Pacts) {
    // The casino terms add to the pact's own score: pulso with strength 3 through dice is 3.0 -
    // 2.0 + 1.5 = 2.5. Moneda through dice is 1.5 - 0.5 - 2.0 + 1.5 = 0.5, and monedadoble in the
    // hand adds nothing there; its usual 0.6 would have made 1.1.
    check_scores({
        {"a pact", Table().hand_count(2, 2).hand({"maldeojo", "destinos"}), "equilibrado",
         pact("maldeojo", 1), 1.5, play("destinos", 2), 1.4},
        {"agresivo + 0.5", Table().hand({"maldeojo", "cadena"}), "agresivo", pact("maldeojo", 1), 2.0,
         play("cadena", 1), 2.0},
        {"prudente - 0.7", Table().hand({"maldeojo", "caliz"}), "prudente", pact("maldeojo", 1), 0.8,
         play("caliz"), 1.0},
        {"pacto_doble - 1.0", Table().law("pacto_doble").hand({"maldeojo"}), "equilibrado",
         pact("maldeojo", 1), 0.5},
        // Ojo por Ojo: + 3.0 with an attack and pa >= cost + 1
        {"ojo por ojo", Table().hand_count(2, 5).hand({"ojoporojo", "garra", "destinos"}), "equilibrado",
         pact("ojoporojo"), 4.5, play("destinos", 2), 4.2},
        {"ojo por ojo, no pacts", Table().hand({"ojoporojo", "garra", "cadena"}), "equilibrado-sinpactos",
         pact("ojoporojo"), 2.0, play("cadena", 1), 2.0},
        {"ojo por ojo at 2 souls", Table().souls(0, 2).hand({"ojoporojo", "garra", "cadena"}), "equilibrado",
         pact("ojoporojo"), 2.0, play("cadena", 1), 2.0},
        {"ojo por ojo, doubled, 3 pa", Table().law("pacto_doble").pa(3).hand({"ojoporojo", "garra", "llave"}),
         "equilibrado", pact("ojoporojo"), 3.5, play("llave"), 3.5},
        // Pulso by the hand's strength
        {"pulso, strength 3", Table().hand({"pulso", "hacha", "diezmo"}), "equilibrado", pact("pulso", 1),
         3.0, play("diezmo"), 3.0},
        {"pulso, strength 2", Table().hand({"pulso", "colmillo", "cadena"}), "equilibrado", pact("pulso", 1),
         2.1, play("cadena", 1), 2.0},
        {"pulso, strength 1", Table().max_souls(0, 6).hand({"pulso", "garra", "caliz"}), "equilibrado",
         pact("pulso", 1), 1.0, play("caliz"), 0.7},
        // Moneda del Diablo: - 0.5 (+ 0.5 agresivo), + 0.6 per casino skill that fits it
        {"moneda", Table().max_souls(0, 6).hand({"moneda", "caliz"}), "equilibrado", pact("moneda", 1), 1.0,
         play("caliz"), 0.7},
        {"moneda, agresivo", Table().hand({"moneda", "bola"}), "agresivo", pact("moneda", 1), 2.5,
         play("bola"), 2.5},
        {"moneda with two fitting skills", Table().hand({"moneda", "monedadoble", "dobleonada", "ladron"}),
         "equilibrado", pact("moneda", 1), 2.2, play("ladron", 1), 2.2},
        // through a casino game: - 2.0 + 1.5 per skill fitting that game, and nothing for moneda's own
        {"moneda through dice", Table().hand({"moneda", "monedadoble", "dadocargado"}), "equilibrado",
         pact("moneda", 1, "dados"), 0.5},
        {"pulso through dice", Table().hand({"pulso", "hacha", "dadocargado", "bola"}), "equilibrado",
         pact("pulso", 1, "dados"), 2.5, play("bola"), 2.5},
        {"sangre fresca through veintiuno",
         Table().hand({"sangrefresca", "asmanga", "cartamarcada", "diezmo"}), "equilibrado",
         pact("sangrefresca", -1, "veintiuno"), 3.0, play("diezmo"), 3.0},
        {"ojo por ojo through ruleta",
         Table().hand_count(2, 6).hand({"ojoporojo", "garra", "bolapesada", "destinos"}), "equilibrado",
         pact("ojoporojo", -1, "ruleta"), 4.0, play("destinos", 2), 4.2},
        // the others by action points
        {"vision, 2 pa", Table().hand({"vision", "bola"}), "equilibrado", pact("vision"), 2.5, play("bola"),
         2.5},
        {"vision, 1 pa", Table().pa(1).hand_count(2, 2).hand({"vision", "destinos"}), "equilibrado",
         pact("vision"), 1.5, play("destinos", 2), 1.4},
        {"serpiente, 2 pa", Table().hand({"serpiente", "llave"}), "equilibrado", pact("serpiente"), 3.5,
         play("llave"), 3.5},
        {"serpiente, 1 pa", Table().pa(1).hand({"serpiente", "cadena"}), "equilibrado", pact("serpiente"),
         2.0, play("cadena", 1), 2.0},
        {"sangre fresca", Table().hand({"sangrefresca", "cadena"}), "equilibrado", pact("sangrefresca"), 2.0,
         play("cadena", 1), 2.0},
    });
}

// The favourable side of the skills that PlaysBelowTheBarPass holds back. Each row meets the
// conditions its counterpart there breaks, such as 4 souls instead of 3 for fianza, or a hand
// without a real attack for rescision.
TEST(BotScore, PactSkills) {
    // destinos on seat 2 with 2 cards against a hand of 2: 1.4
    auto t = [] { return Table().hand_count(2, 2); };
    // This score holds only while the hand has two cards. The rescision row holds three, so it
    // gives seat 2 three cards to keep (3 - 2) x 1.4 = 1.4.
    const Action ref = play("destinos", 2);
    // With two pacts on one sense the later one counts for prorroga: vision laid after ojoporojo
    // scores 1.4, while the reverse order is among the rows that pass. Fianza's 1.0 is 0.4 away
    // from destinos, too far to probe, so its rows use caliz at one soul short, 0.7.
    check_scores({
        {"prorroga on vision", t().pact(0, "vision", "ojos").hand({"prorroga", "destinos"}), "equilibrado",
         skill_on("prorroga", "ojos"), 1.4, ref, 1.4},
        {"prorroga on serpiente", t().pact(0, "serpiente", "lengua").hand({"prorroga", "destinos"}),
         "agresivo", skill_on("prorroga", "lengua"), 1.4, ref, 1.4},
        {"prorroga on dosuno", t().pact(0, "dosuno", "manos").hand({"prorroga", "destinos"}), "prudente",
         skill_on("prorroga", "manos"), 1.4, ref, 1.4},
        {"prorroga on mercado", t().pact(0, "mercado", "oidos").hand({"prorroga", "destinos"}), "equilibrado",
         skill_on("prorroga", "oidos"), 1.4, ref, 1.4},
        {"prorroga on the last pact of the sense",
         t().pact(0, "ojoporojo", "ojos").pact(0, "vision", "ojos").hand({"prorroga", "destinos"}),
         "equilibrado", skill_on("prorroga", "ojos"), 1.4, ref, 1.4},
        {"fianza on ojos", Table().souls(0, 4).pact(0, "vision", "ojos").hand({"fianza", "caliz"}),
         "equilibrado", skill_on("fianza", "ojos"), 1.0, play("caliz"), 0.7},
        {"fianza on manos", Table().souls(0, 4).pact(0, "dosuno", "manos").hand({"fianza", "caliz"}),
         "equilibrado", skill_on("fianza", "manos"), 1.0, play("caliz"), 0.7},
        {"sustituto to oidos", t().pact(0, "vision", "ojos").hand({"sustituto", "destinos"}), "equilibrado",
         skill_on("sustituto", "ojos", {{"new", "oidos"}}), 1.3, ref, 1.4},
        {"sustituto from manos to lengua", t().pact(0, "puno", "manos").hand({"sustituto", "destinos"}),
         "equilibrado", skill_on("sustituto", "manos", {{"new", "lengua"}}), 1.3, ref, 1.4},
        // maldicion is no attack for this
        {"rescision of ojo por ojo",
         Table()
             .souls(0, 3)
             .hand_count(2, 3)
             .pact(0, "ojoporojo", "ojos")
             .hand({"rescision", "maldicion", "destinos"}),
         "equilibrado", skill_on("rescision", "ojos"), 1.2, ref, 1.4},
    });
}
