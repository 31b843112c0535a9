// The bot's entry and its answers to pending decisions outside the casino, on
// hand-made views: each row checks the choice and every draw it took.
#include <gtest/gtest.h>

#include "ai/bot_case.h"

using namespace vesko;
using namespace vesko::bot_case;
using vesko::testing::range_draw;
using vesko::testing::REAL;

namespace {

// The bot is seat 0 and the attacker seat 1. A negative `amount` leaves the key out, which is how
// a row tests a pending reaction that doesn't state its damage.
Json reaction(int amount, std::vector<std::string> options) {
    Json p = {{"kind", "reaction"}, {"player", 0}, {"src", 1}, {"card", "colmillo"}, {"options", options}};
    if (amount >= 0) p["amount"] = amount;
    return p;
}

// Seat 1 makes the offer. `foe` 0 names the bot itself, 2 names a third seat, and a negative value
// leaves the key out, so that "no enemy" and "seat 0" stay different cases.
Json alliance(int foe) {
    Json p = {{"kind", "alianza"}, {"from", 1}, {"card", "dosuno"}, {"options", {"aceptar", "rechazar"}}};
    if (foe >= 0) p["foe"] = foe;
    return p;
}

// The offer the engine makes for these options: each defence, then with
// Contrapeso alone and with Amplificador when `contrapeso`, then "decline".
std::vector<Action> defences(std::vector<std::string> options, bool contrapeso) {
    // The order matters, because a scripted index picks by position. For escudo and espejo this
    // gives 3 actions without Contrapeso and 7 with it: three per defence and the final decline.
    std::vector<Action> out;
    for (const std::string& d : options) {
        out.push_back(react(d));
        if (contrapeso) {
            out.push_back(react(d, "contrapeso"));
            out.push_back(react(d, "contrapeso", "amplificador"));
        }
    }
    out.push_back(Action::decline());
    return out;
}

// Both pairs put the agreeing or doubting answer at index 0. The rules answer by value, so the
// position counts just for an index draw.
const std::vector<Action> ALLY = {choice("aceptar"), choice("rechazar")};
const std::vector<Action> DOUBT = {choice("dudar"), choice("creer")};

}  // namespace

// The columns of a case are name, view, offered actions, style, scripted reals, scripted indices,
// expected action and expected draws in order. A row fails on a wrong draw as well as on a wrong
// choice.
TEST(BotEntry, OneActionAzarAndAnswersThatAreNotOffered) {
    const View attacked = Table().pending(reaction(2, {"escudo"}));
    const View turn = Table().hand({"garra"});
    // Three actions make the index range 0 to 2, so index 1 is Garra on seat 1 and index 2 is
    // Garra on seat 2.
    const std::vector<Action> garras = {Action::pass(), play("garra", 1), play("garra", 2)};
    // In the fallback rows the rule's own draws come first and the index last. With 0.9 against a
    // chance of 0.75 the rule wants to decline; as that isn't offered, index 1 of 0 to 1 gives
    // vudu, and the log reads one real, then one range. The alliance and gulag rows show the index
    // alone, since those rules draw nothing there. The row without a pass spends one real on each
    // of its two plays before the index.
    check({
        // a single action is answered at once, even where the rule would draw
        {"one action", attacked, {Action::decline()}, "equilibrado", {}, {}, Action::decline(), {}},
        {"one action, azar", turn, {Action::pass()}, "azar", {}, {}, Action::pass(), {}},
        // "azar" takes one index and no other draw, whatever is pending
        {"azar", turn, garras, "azar", {}, {1}, play("garra", 1), {range_draw(0, 2)}},
        {"azar with the suffix",
         turn,
         garras,
         "azar-sinpactos",
         {},
         {2},
         play("garra", 2),
         {range_draw(0, 2)}},
        {"azar under a reaction",
         attacked,
         defences({"escudo"}, false),
         "azar",
         {},
         {0},
         react("escudo"),
         {range_draw(0, 1)}},
        // a rule's answer that is not offered becomes one index more
        {"refusal not offered",
         Table().pending(alliance(0)),
         {choice("aceptar"), choice("otra")},
         "agresivo",
         {},
         {1},
         choice("otra"),
         {range_draw(0, 1)}},
        {"no answer at all",
         Table().pending({{"kind", "gulag"}}),
         {choice("gulag1"), choice("morir")},
         "",
         {},
         {1},
         choice("morir"),
         {range_draw(0, 1)}},
        {"decline not offered",
         attacked,
         {react("escudo"), react("vudu")},
         "equilibrado",
         {0.9},
         {1},
         react("vudu"),
         {REAL, range_draw(0, 1)}},
        {"no pass offered",
         Table().hand({"caliz", "campana"}).pact(0, "vision", "ojos"),
         {play("caliz"), play("campana")},
         "equilibrado",
         {0.0, 0.0},
         {1},
         play("campana"),
         {REAL, REAL, range_draw(0, 1)}},
    });
}

// The style is matched by exact text, so a capital letter is enough to make it unknown. The suffix
// is cut off before the match, and what remains decides: "agresivo-sinpactos" accepts like
// agresivo, and "-sinpactos" leaves an empty name.
TEST(BotEntry, StylesPlayAsTheirNameAndAnyOtherTextAsEquilibrado) {
    // An alliance offer tells the styles apart: accepted below 0.65, 0.3 or 0.5.
    struct Row {
        std::string style;
        // Two reals are enough to tell three thresholds apart: 0.65 accepts both, 0.3 accepts
        // neither, and 0.5 accepts 0.4 but not 0.55.
        bool at_040, at_055;
    };
    for (const Row& r : std::vector<Row>{{"agresivo", true, true},
                                         {"prudente", false, false},
                                         {"equilibrado", true, false},
                                         {"", true, false},
                                         {"loco", true, false},
                                         {"Agresivo", true, false},
                                         {"agresivo-sinpactos", true, true},
                                         {"prudente-sinpactos", false, false},
                                         {"-sinpactos", true, false}}) {
        // The enemy is seat 2 on purpose: with seat 0 the bot would refuse without a draw, and the
        // styles would look alike.
        const View v = Table().pending(alliance(2));
        check({
            {r.style + " 0.4",
             v,
             ALLY,
             r.style,
             {0.4},
             {},
             choice(r.at_040 ? "aceptar" : "rechazar"),
             {REAL}},
            {r.style + " 0.55",
             v,
             ALLY,
             r.style,
             {0.55},
             {},
             choice(r.at_055 ? "aceptar" : "rechazar"),
             {REAL}},
        });
    }
}

// The bot defends when the real is strictly below the chance, so a real equal to it declines, as
// 0.75, 0.5 and 0.9 do here. Halved chances are bracketed instead: 0.37 and 0.38 around 0.375,
// 0.24 and 0.26 around 0.25.
TEST(BotReaction, ChanceDefenceAndContrapeso) {
    const auto plain = defences({"escudo", "espejo"}, false);
    const auto weighted = defences({"escudo", "espejo"}, true);
    // `options` is what the pending reaction lists and `actions` is what the bot may answer. They
    // are separate arguments, so a row that changes one has to keep the other in step, as the row
    // with escudo alone does.
    auto row = [&](std::string name, std::string style, int souls, int amount, double r, Action want,
                   const std::vector<Action>& actions,
                   std::vector<std::string> options = {"escudo", "espejo"}) {
        // Each row expects exactly one real, even where the outcome is certain, such as at two
        // souls or with no defence held. Skipping the draw in those cases would shift the later
        // draws of a seeded match.
        return Case{std::move(name),
                    Table().souls(0, souls).pending(reaction(amount, std::move(options))),
                    actions,
                    std::move(style),
                    {r},
                    {},
                    std::move(want),
                    {REAL}};
    };
    // The row without an amount uses 0.4 because that tells the readings apart: it would defend at
    // 0.75 but declines at 0.375. In the row where Contrapeso comes just with Amplificador, the
    // bot gives up the weight and plays Espejo Roto alone, rather than spend the meta card. The
    // last row draws 0.0, which would pass any chance above zero, and still declines, since no
    // defence is listed.
    check({
        // chance 0.75; Espejo Roto first for a hit of 2
        row("equilibrado 2 of 5", "equilibrado", 5, 2, 0.74, react("espejo"), plain),
        row("equilibrado 2 of 5, miss", "equilibrado", 5, 2, 0.75, Action::decline(), plain),
        // a hit of 1 halves it to 0.375, and takes the first defence
        row("equilibrado 1 of 5", "equilibrado", 5, 1, 0.37, react("escudo"), plain),
        row("equilibrado 1 of 5, miss", "equilibrado", 5, 1, 0.38, Action::decline(), plain),
        row("amount missing counts 1", "equilibrado", 5, -1, 0.4, Action::decline(), plain),
        // agresivo 0.5, halved to 0.25; prudente 0.9 and never halved
        row("agresivo 1 of 4", "agresivo", 4, 1, 0.24, react("escudo"), plain),
        row("agresivo 1 of 4, miss", "agresivo", 4, 1, 0.26, Action::decline(), plain),
        row("agresivo 2 of 4", "agresivo", 4, 2, 0.49, react("espejo"), plain),
        row("agresivo 2 of 4, miss", "agresivo", 4, 2, 0.5, Action::decline(), plain),
        row("prudente 1 of 4", "prudente", 4, 1, 0.89, react("escudo"), plain),
        row("prudente 1 of 4, miss", "prudente", 4, 1, 0.9, Action::decline(), plain),
        // a hit that would take every soul, or 2 souls left: always
        row("amount reaches the souls", "agresivo", 3, 3, 0.999, react("espejo"), plain),
        row("two souls, hit of 1", "agresivo", 2, 1, 0.999, react("escudo"), plain),
        row("two souls, unknown style", "loco", 2, 1, 0.999, react("escudo"), plain),
        // Contrapeso without a meta card when offered, else the plain defence
        row("with Contrapeso", "equilibrado", 5, 2, 0.1, react("espejo", "contrapeso"), weighted),
        row("with Contrapeso, hit of 1", "equilibrado", 5, 1, 0.1, react("escudo", "contrapeso"), weighted),
        row("Contrapeso only with a meta", "equilibrado", 5, 2, 0.1, react("espejo"),
            {react("escudo"), react("espejo"), react("espejo", "contrapeso", "amplificador"),
             Action::decline()}),
        row("no Espejo Roto held", "equilibrado", 5, 3, 0.1, react("escudo"), defences({"escudo"}, false),
            {"escudo"}),
        row("no defence held", "equilibrado", 5, 2, 0.0, Action::decline(),
            {react("garra"), Action::decline()}, {}),
    });
}

TEST(BotPending, PicksThatDrawNothing) {
    // Builds the view and the offered actions from one list, so both have the same cards in the
    // same order; that order settles ties.
    auto picks = [](std::string kind, std::vector<std::string> options) {
        std::vector<Action> a;
        for (const auto& o : options) a.push_back(choice(o));
        Json p = {{"kind", kind}, {"options", options}};
        // A Pulso also names its two sides, with the bot as the one challenged.
        if (kind == "pulso") p.update({{"challenger", 1}, {"target", 0}});
        // The view is stored in the pair by value, so it outlives the temporary table it is built
        // from.
        return std::make_pair(View(Table().pending(p)), a);
    };
    const auto [pulso, pulso_a] = picks("pulso", {"garra", "hacha", "hoz", "colmillo"});
    const auto [pulso2, pulso2_a] = picks("pulso", {"garra", "colmillo"});
    // Sangria is here to separate damage from Pulso strength: its strength is 4 against 3 for
    // hacha, yet hacha is the expected pick, so this rule must rank by damage.
    const auto [bola, bola_a] = picks("bola", {"escudo", "garra", "hacha", "sangria"});
    // None of these has damage, so all tie at 0 and the first one wins, although escudo has a
    // Pulso strength of 3.
    const auto [cuervo, cuervo_a] = picks("cuervo", {"caliz", "rayo", "escudo"});
    const auto [cuervo2, cuervo2_a] = picks("cuervo", {"maldicion", "garra", "colmillo"});
    check({
        // Pulso: the highest power, the first of equals (hacha and hoz are 3)
        {"pulso", pulso, pulso_a, "agresivo", {}, {}, choice("hacha"), {}},
        {"pulso of two", pulso2, pulso2_a, "prudente", {}, {}, choice("colmillo"), {}},
        // crystal ball and raven: the highest damage, 0 for cards without
        {"bola", bola, bola_a, "equilibrado", {}, {}, choice("hacha"), {}},
        {"cuervo without damage", cuervo, cuervo_a, "equilibrado", {}, {}, choice("caliz"), {}},
        {"cuervo", cuervo2, cuervo2_a, "equilibrado", {}, {}, choice("colmillo"), {}},
    });
}

TEST(BotPending, Alliance) {
    // Each style is tried just below its threshold and exactly on it; the exact value refuses. In
    // the last row a missing enemy must not be read as seat 0, or the bot would take itself for
    // the enemy and refuse without drawing.
    check({
        // the named enemy refuses without a draw
        {"foe is me", Table().pending(alliance(0)), ALLY, "agresivo", {}, {}, choice("rechazar"), {}},
        {"agresivo", Table().pending(alliance(2)), ALLY, "agresivo", {0.64}, {}, choice("aceptar"), {REAL}},
        {"agresivo, no",
         Table().pending(alliance(2)),
         ALLY,
         "agresivo",
         {0.65},
         {},
         choice("rechazar"),
         {REAL}},
        {"prudente", Table().pending(alliance(2)), ALLY, "prudente", {0.29}, {}, choice("aceptar"), {REAL}},
        {"prudente, no",
         Table().pending(alliance(2)),
         ALLY,
         "prudente",
         {0.3},
         {},
         choice("rechazar"),
         {REAL}},
        {"equilibrado",
         Table().pending(alliance(2)),
         ALLY,
         "equilibrado",
         {0.49},
         {},
         choice("aceptar"),
         {REAL}},
        {"equilibrado, no",
         Table().pending(alliance(2)),
         ALLY,
         "equilibrado",
         {0.5},
         {},
         choice("rechazar"),
         {REAL}},
        // an offer without an enemy (seat 0 is the bot) still draws
        {"no foe named",
         Table().pending(alliance(-1)),
         ALLY,
         "equilibrado",
         {0.1},
         {},
         choice("aceptar"),
         {REAL}},
    });
}

TEST(BotPending, SenseToStake) {
    // The table comes in by value, so adding the pending decision changes this row's copy. The
    // empty lists for script and log state that the choice uses no randomness.
    auto row = [](std::string name, std::vector<std::string> options, Table t, std::string want) {
        std::vector<Action> a;
        for (const auto& o : options) a.push_back(choice(o));
        t.pending({{"kind", "choose_part"}, {"from", 1}, {"card", "pulso"}, {"options", options}});
        return Case{std::move(name), t, a, "equilibrado", {}, {}, choice(std::move(want)), {}};
    };
    // The lowest cost is staked, and each pact card in hand adds 2.0 to the sense it sits on. One
    // moneda makes oidos 3.0, still under 4.0 for manos; a second one, copy or not, makes it 5.0
    // and manos is given up instead. The two rows with a tie at 5.0 swap the options to show that
    // the order of the offer decides.
    check({
        row("cheapest sense", {"ojos", "manos", "oidos"}, Table(), "oidos"),
        // oidos 1.0 + 2.0 per pact card on it, against manos 4.0
        row("one pact on it", {"oidos", "manos"}, Table().hand({"moneda"}), "oidos"),
        row("two copies count twice", {"oidos", "manos"}, Table().hand({"moneda", "moneda"}), "manos"),
        row("two pacts on it", {"oidos", "manos"}, Table().hand({"moneda", "mercado"}), "manos"),
        row("a pact on another sense", {"oidos", "lengua"}, Table().hand({"serpiente", "moneda", "garra"}),
            "oidos"),
        // ojos 5.0 against oidos 1.0 + 2.0 + 2.0: the first of equals
        row("equal, ojos first", {"ojos", "oidos"}, Table().hand({"moneda", "confesor"}), "ojos"),
        row("equal, oidos first", {"oidos", "ojos"}, Table().hand({"moneda", "confesor"}), "oidos"),
    });
}

TEST(BotPending, Doubt) {
    // `target` is the seat the declared card is aimed at: 0 is the bot and 2 a third seat. `r`
    // holds the real the rule should take, or nothing when it should answer without drawing.
    auto row = [](std::string name, std::string card, int target, Table t, std::vector<double> r,
                  std::string want) {
        t.pending({{"kind", "duda"},
                   {"card", card},
                   {"target", target},
                   {"from", 1},
                   {"options", {"dudar", "creer"}}});
        // Taken before `r` is moved into the case; afterwards its size could no longer be relied
        // on for the expected number of draws.
        const std::size_t k = r.size();
        return Case{std::move(name), t, DOUBT, "equilibrado", std::move(r), {}, choice(std::move(want)),
                    reals(int(k))};
    };
    // The certain answers come first and in this order: with every copy in hand the declaration
    // must be false, so the bot doubts even at 1 soul, and only then does 1 soul make it believe.
    // Otherwise the bonuses add up: 0.28 + 0.35 = 0.63 for an attack on the bot, 0.28 + 0.15 =
    // 0.43 for a rare card, 0.78 for both, each tried 0.01 to either side. Escudo aimed at the bot
    // at 0.29 believes, which shows that the 0.35 is for attacks alone.
    check({
        // holding every copy doubts at once, even with 1 soul
        row("both copies held", "espejo", 2, Table().souls(0, 1).hand({"espejo", "espejo"}), {}, "dudar"),
        row("the only copy held", "juicio", 2, Table().hand({"juicio", "garra"}), {}, "dudar"),
        row("one soul believes", "espejo", 0, Table().souls(0, 1).hand({"espejo"}), {}, "creer"),
        // 0.28
        row("plain", "garra", 2, Table(), {0.27}, "dudar"),
        row("plain, no", "garra", 2, Table(), {0.29}, "creer"),
        row("two souls still draw", "garra", 2, Table().souls(0, 2), {0.27}, "dudar"),
        // + 0.35 for an attack on the bot
        row("attack on me", "garra", 0, Table(), {0.62}, "dudar"),
        row("attack on me, no", "garra", 0, Table(), {0.64}, "creer"),
        row("defence on me", "escudo", 0, Table(), {0.29}, "creer"),
        // + 0.15 for a card of 2 copies or fewer
        row("rare card", "espejo", 2, Table().hand({"espejo"}), {0.42}, "dudar"),
        row("rare card, no", "espejo", 2, Table().hand({"espejo"}), {0.44}, "creer"),
        row("rare attack on me", "hacha", 0, Table(), {0.77}, "dudar"),
        row("rare attack on me, no", "hacha", 0, Table(), {0.79}, "creer"),
    });
}

// Agresivo wants to stake 1, equilibrado 2 and prudente 3, and the number of stakes on offer caps
// it: with two senses prudente gets min(3, 2) = 2. An unknown style follows equilibrado.
TEST(BotPending, GulagStakesMinOfWantAndOptions) {
    struct Row {
        int k;
        std::string agresivo, equilibrado, prudente;
    };
    for (const Row& r : std::vector<Row>{{3, "gulag1", "gulag2", "gulag3"},
                                         {2, "gulag1", "gulag2", "gulag2"},
                                         {1, "gulag1", "gulag1", "gulag1"}}) {
        std::vector<std::string> options;
        for (int i = 1; i <= r.k; ++i) options.push_back("gulag" + std::to_string(i));
        // Dying is offered last in each list, so a rule that took the last option, or counted it
        // as a stake, would fail here.
        options.push_back("morir");
        std::vector<Action> a;
        for (const auto& o : options) a.push_back(choice(o));
        const View v = Table().souls(0, 0).pending({{"kind", "gulag"}, {"options", options}});
        const std::string k = std::to_string(r.k) + " senses ";
        check({
            {k + "agresivo", v, a, "agresivo", {}, {}, choice(r.agresivo), {}},
            {k + "equilibrado", v, a, "equilibrado", {}, {}, choice(r.equilibrado), {}},
            {k + "unknown", v, a, "otro", {}, {}, choice(r.equilibrado), {}},
            {k + "prudente", v, a, "prudente", {}, {}, choice(r.prudente), {}},
        });
    }
}

TEST(BotPending, TestigoMudo) {
    // A skill event as a seat with eyes gets it, with the card named. The rule needs that `card`
    // to tell rescision from the rest.
    auto seen = [](int player, std::string card) {
        return Json{{"t", "skill"}, {"player", player}, {"card", card}, {"meta", ""}, {"msg", "…"}};
    };
    // what a seat without eyes gets for another's skill
    auto hidden = [](int player) {
        return Json{{"t", "skill"}, {"player", player}, {"flash", true}, {"msg", "…"}};
    };
    // `from` is the seat whose skill can be annulled, so the rule looks for the latest skill event
    // of seat 1.
    const Json pending = {{"kind", "testigo"}, {"player", 0}, {"from", 1}, {"options", {"testigomudo"}}};
    // Contraclausula goes in the third place, as the meta card, with the second left empty. The
    // bot prefers this form when offered and falls back to the bare card in `plain`.
    const std::vector<Action> full = {react("testigomudo"), react("testigomudo", "", "contraclausula"),
                                      Action::decline()};
    const std::vector<Action> plain = {react("testigomudo"), Action::decline()};
    const Action strong = react("testigomudo", "", "contraclausula");
    // Starts a new table for each row, so the events of one row don't reach the next.
    auto t = [&] { return Table().pending(pending); };
    // The search is by player first and by recency second: a later rescision of seat 2 doesn't
    // hide seat 1's sustituto, but a later hidden skill of seat 1 does replace its seen fianza and
    // forces a draw. With no event of seat 1 at all, the skill counts as unseen too.
    check({
        {"seen skill", t().event(seen(1, "fianza")), full, "equilibrado", {}, {}, strong, {}},
        {"seen skill, no meta",
         t().event(seen(1, "fianza")),
         plain,
         "prudente",
         {},
         {},
         react("testigomudo"),
         {}},
        {"rescision", t().event(seen(1, "rescision")), full, "agresivo", {}, {}, Action::decline(), {}},
        {"the last skill counts",
         t().event(seen(1, "rescision")).event(seen(1, "prorroga")),
         full,
         "",
         {},
         {},
         strong,
         {}},
        {"the last skill counts, rescision",
         t().event(seen(1, "prorroga")).event(seen(1, "rescision")),
         full,
         "",
         {},
         {},
         Action::decline(),
         {}},
        {"another player's skill",
         t().event(seen(1, "sustituto")).event(seen(2, "rescision")),
         full,
         "",
         {},
         {},
         strong,
         {}},
        // unseen: one real, declined below 0.5
        {"hidden", t().event(hidden(1)), full, "", {0.49}, {}, Action::decline(), {REAL}},
        {"hidden, used", t().event(hidden(1)), full, "", {0.5}, {}, strong, {REAL}},
        {"hidden after a seen one",
         t().event(seen(1, "fianza")).event(hidden(1)),
         full,
         "",
         {0.2},
         {},
         Action::decline(),
         {REAL}},
        {"no event of the player",
         t().event(seen(2, "fianza")),
         plain,
         "",
         {0.7},
         {},
         react("testigomudo"),
         {REAL}},
        {"empty log", t(), plain, "", {0.3}, {}, Action::decline(), {REAL}},
    });
}

// The result is the maximum and not the sum: garra 1 and colmillo 2 give 2. Cards without a
// strength count 0, the same as an empty hand.
TEST(BotHandPower, HighestPulsoStrength) {
    auto power = [](std::initializer_list<std::string_view> ids) {
        return Bot::hand_power(Table().hand(ids).v.hand);
    };
    EXPECT_EQ(power({}), 0);
    EXPECT_EQ(power({"caliz", "pulso", "prorroga"}), 0);
    EXPECT_EQ(power({"garra", "caliz"}), 1);
    EXPECT_EQ(power({"garra", "colmillo"}), 2);
    EXPECT_EQ(power({"escudo", "garra"}), 3);  // defences have a strength too
    // The 4 is sangria's, placed between weaker cards so that taking the first or the last one
    // would fail.
    EXPECT_EQ(power({"garra", "sangria", "hacha"}), 4);
}
