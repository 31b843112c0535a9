// The words of the decision dialogs and the narrowing of legal lists, without
// a screen: tables of actions and pending decisions against the texts and the
// questions they must give.
#include <gtest/gtest.h>

#include "core/card_text.h"
#include "core/casino_text.h"
#include "ui/match/match_labels.h"
#include "ui/match/narrowing.h"

namespace vesko::testing {
namespace {

// Turns a zero-based seat into a player name, so seat 2 reads "Jugador 3". The tests hand this
// function itself to the label builders and to Narrowing, which is why a player number in an
// expected text is one higher than the seat in its JSON.
QString seat_name(int s) {
    return QStringLiteral("Jugador %1").arg(s + 1);
}

// Expected texts take a card's rules from CardText rather than spelling them out, so rewording a
// card leaves the tables valid. What they pin down is how the pieces are joined, such as the ": "
// between name and rules.
QString rules(std::string_view id) {
    return QString::fromStdString(CardText::info(id).text);
}

QString name(std::string_view id) {
    return QString::fromStdString(CardText::name_of(id));
}

// A literal that from_json refuses is reported with its JSON as a non-fatal failure, and a default
// Action takes its place so that the remaining rows still run.
Action act(const char* json) {
    auto a = Action::from_json(Json::parse(json));
    EXPECT_TRUE(a) << json;
    return a.value_or(Action());
}

// Each row pairs an action with the pending decision, because the same action is worded by its
// context: "garra" shows its power under a Pulso and its bare name under a Bola. The last rows
// cover the fallbacks: a numeric value becomes its digits, and an action with no wording of its
// own shows its whole JSON, with an empty tip.
TEST(MatchLabels, GroupLabelsAndTipsOfTheFirstAction) {
    struct Case {
        const char* action;
        Json pending;
        QString label, tip;
    };
    // A braced list of pairs that each begin with a string becomes a JSON object, so the double
    // braces give {"kind":"gulag"} and not an array.
    const Json gulag = {{"kind", "gulag"}};
    const Json pulso = {{"kind", "pulso"}};
    const Case cases[] = {
        {R"({"type":"choose","value":"gulag1"})", gulag, "Apostar 1 sentido: 15 % de volver", ""},
        {R"({"type":"choose","value":"gulag2"})", gulag, "Apostar 2 sentidos: 30 % de volver", ""},
        {R"({"type":"choose","value":"gulag3"})", gulag, "Apostar 3 sentidos: 45 % de volver", ""},
        {R"({"type":"choose","value":"morir"})", gulag, "No apostar (quedas eliminado)", ""},
        // Outside the gulag, or past its three stakes, a value is only its text.
        {R"({"type":"choose","value":"gulag4"})", gulag, "gulag4", ""},
        {R"({"type":"choose","value":"gulag1"})", Json::object(), "gulag1", ""},
        {R"({"type":"react","card":"escudo"})",
         {{"kind", "reaction"}},
         "Usar " + name("escudo"),
         name("escudo") + ": " + rules("escudo")},
        {R"({"type":"decline"})", {{"kind", "reaction"}}, "No reaccionar", "No usas ninguna carta."},
        {R"({"type":"play","card":"garra"})", Json::object(), name("garra"),
         name("garra") + ": " + rules("garra")},
        // A card: its power in a Pulso (0 without one), its name alone in Bola and Cuervo.
        {R"({"type":"choose","value":"garra"})", pulso,
         name("garra") + QStringLiteral(" (poder %1)").arg(Cards::def("garra")->power),
         name("garra") + ": " + rules("garra")},
        {R"({"type":"choose","value":"vision"})", pulso, name("vision") + " (poder 0)",
         name("vision") + ": " + rules("vision")},
        {R"({"type":"choose","value":"garra"})",
         {{"kind", "bola"}},
         name("garra"),
         name("garra") + ": " + rules("garra")},
        {R"({"type":"choose","value":"garra"})",
         {{"kind", "cuervo"}},
         name("garra"),
         name("garra") + ": " + rules("garra")},
        {R"({"type":"choose","value":"lengua"})",
         {{"kind", "choose_part"}},
         "Apostar Lengua",
         QString::fromUtf8(CardText::PART_DOES.find("lengua")->data())},
        {R"({"type":"choose","value":"dudar"})",
         {{"kind", "duda"}},
         "Dudar",
         "Si la carta era falsa, su jugada se anula y él pierde 1 alma. Si era verdadera, pierdes 1 alma "
         "tú."},
        {R"({"type":"choose","value":"rechazar"})", {{"kind", "alianza"}}, "Rechazar", "No pasa nada."},
        {R"({"type":"choose","value":"dudo"})", Json::object(), "¡Dudo!",
         "Dices que no te lo crees: se revelan los dados."},
        {R"({"type":"choose","value":3})", Json::object(), "3", ""},
        {R"({"type":"pass"})", Json::object(), R"({"type":"pass"})", ""},
    };
    for (const Case& c : cases) {
        // Names the row in any failure below. The checks are EXPECTs, so one run reports every
        // wrong row instead of stopping at the first.
        SCOPED_TRACE(std::string(c.action) + " in " + c.pending.dump());
        const Action a = act(c.action);
        EXPECT_EQ(MatchLabels::group_label(a, c.pending), c.label);
        EXPECT_EQ(MatchLabels::group_tip(a, c.pending), c.tip);
    }
}

// Covers two steps that are used together: field() finds a value in the action, and value_label()
// words it. The wording needs more than the value: "part" reads "Recuperar" with llave, "Pacto de"
// with prorroga and "Apostar" with juramento.
TEST(MatchLabels, FieldValuesReadFromTheActionOrItsExtraAndTheirLabels) {
    struct Case {
        const char* action;
        const char* field;
        // std::nullopt means that neither the action nor its extra holds the field. That absence
        // has a label too, and it depends on the field: "Sin Habilidad" for "with", "Ninguno" for
        // "target".
        std::optional<Json> value;
        QString label;
    };
    // Indices and plain numbers are worded differently: die 1 counts from zero and reads "Dado 2",
    // while value 4 is the face itself and reads "Poner un 4". For "dir" the sign picks the side,
    // -1 being left.
    const Case cases[] = {
        {R"({"type":"play","card":"garra"})", "with", std::nullopt, "Sin Habilidad"},
        {R"({"type":"play","card":"garra"})", "meta", std::nullopt, "Sin Metahabilidad"},
        {R"({"type":"play","card":"juramento"})", "game", std::nullopt, "Resolver sin Casino"},
        {R"({"type":"play","card":"garra"})", "target", std::nullopt, "Ninguno"},
        {R"({"type":"play","card":"garra"})", "die", std::nullopt, "Ninguno"},
        {R"({"type":"play","card":"garra","target":2})", "target", Json(2), "Jugador 3"},
        {R"({"type":"play","card":"dosuno","target":1,"extra":{"foe":2}})", "foe", Json(2), "Jugador 3"},
        {R"({"type":"play","card":"llave","part":"ojos"})", "part", Json("ojos"), "Recuperar Ojos"},
        {R"({"type":"play","card":"prorroga","part":"manos"})", "part", Json("manos"), "Pacto de Manos"},
        {R"({"type":"play","card":"juramento","part":"olfato"})", "part", Json("olfato"), "Apostar Olfato"},
        {R"({"type":"play","card":"sustituto","part":"ojos","extra":{"new":"lengua"}})", "new",
         Json("lengua"), "Cambiar a Lengua"},
        {R"({"type":"play","card":"juramento","extra":{"game":"dados"}})", "game", Json("dados"),
         "En el Casino: " + QString::fromUtf8(CasinoText::NAME().at("dados").data())},
        {R"({"type":"react","card":"dadocargado","extra":{"die":1,"value":4}})", "die", Json(1), "Dado 2"},
        {R"({"type":"react","card":"dadocargado","extra":{"die":1,"value":4}})", "value", Json(4),
         "Poner un 4"},
        {R"({"type":"react","card":"bolapesada","extra":{"dir":-1}})", "dir", Json(-1),
         "Bola a la izquierda"},
        {R"({"type":"react","card":"bolapesada","extra":{"dir":1}})", "dir", Json(1), "Bola a la derecha"},
        {R"({"type":"react","card":"escudo","with":"contrapeso"})", "with", Json("contrapeso"),
         name("contrapeso")},
        {R"({"type":"play","card":"cartafalsa","extra":{"as":"garra"}})", "as", Json("garra"), name("garra")},
        // The action's own key comes before its extra's.
        {R"({"type":"choose","value":"cara","extra":{"value":9}})", "value", Json("cara"), "cara"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.field);
        const Action a = act(c.action);
        EXPECT_EQ(MatchLabels::field(a, c.field), c.value);
        // The card goes along because some fields are worded by it; an action without one, like
        // the last row's "choose", passes an empty id. No dice are given here, so the label for a
        // die carries no face.
        EXPECT_EQ(MatchLabels::value_label(c.field, c.value, a.card.value_or(""), seat_name), c.label);
    }
    // The die's face comes from the viewer's dice when they are known.
    EXPECT_EQ(MatchLabels::value_label("die", Json(0), "dadocargado", seat_name, Json::array({5, 2})),
              "Dado 1 (ahora muestra 5)");
    EXPECT_EQ(MatchLabels::value_tip("with", Json("contrapeso")),
              name("contrapeso") + ": " + rules("contrapeso"));
    EXPECT_EQ(MatchLabels::value_tip("game", Json("dados")),
              QString::fromUtf8(CasinoText::RULE().at("dados").data()));
    // A seat has no rules to explain. QString() compares equal to any empty string, so a null and
    // an empty tip both pass.
    EXPECT_EQ(MatchLabels::value_tip("target", Json(1)), QString());
}

// A key has three slots and two colons, with an absent slot left empty. Other fields stay out of
// it: the target in the first line leaves no trace, so plays of garra at different seats fall into
// one group. Narrowing takes these keys as answers to its group question.
TEST(MatchLabels, GroupKeysJoinTypeCardAndValue) {
    EXPECT_EQ(MatchLabels::group_key(act(R"({"type":"play","card":"garra","target":1})")), "play:garra:");
    EXPECT_EQ(MatchLabels::group_key(act(R"({"type":"choose","value":"gulag2"})")), "choose::gulag2");
    EXPECT_EQ(MatchLabels::group_key(act(R"({"type":"choose","value":7})")), "choose::7");
    EXPECT_EQ(MatchLabels::group_key(act(R"({"type":"decline"})")), "decline::");
}

TEST(MatchLabels, PendingTitles) {
    const Json gar = Json("garra");
    struct Case {
        Json pending;
        QString title;
    };
    // Seats inside the pending decision go through seat_name like those of an action. A field may
    // be present without being worded: the "duda" row has a target that its title leaves out. A
    // kind with no title of its own gives "Decide".
    const Case cases[] = {
        {{{"kind", "reaction"}, {"src", 2}, {"card", "garra"}, {"amount", 3}},
         "Jugador 3 te ataca con " + name("garra") + " (3). ¿Reaccionas?"},
        {{{"kind", "alianza"}, {"from", 1}, {"card", "juramento"}},
         "Jugador 2 te propone la Alianza «" + name("juramento") + "». Hipotecas la misma parte."},
        {{{"kind", "duda"}, {"from", 3}, {"card", "garra"}, {"target", 0}},
         "Jugador 4 juega una carta boca abajo y dice que es «" + name("garra") + "». ¿Dudas?"},
        // Without `from`, the name of `src`, else of seat 0.
        {{{"kind", "testigo"}, {"src", 2}},
         "Jugador 3 juega una Habilidad de Pacto. ¿La anulas con Testigo Mudo?"},
        {{{"kind", "testigo"}}, "Jugador 1 juega una Habilidad de Pacto. ¿La anulas con Testigo Mudo?"},
        {{{"kind", "cuervo"}, {"target", 1}}, "Ojo del Cuervo: ¿qué carta le quitas a Jugador 2?"},
        {{{"kind", "gulag"}}, "Has caído al Gulag. ¿Qué apuestas para volver?"},
        {{{"kind", "otro"}}, "Decide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending.dump());
        EXPECT_EQ(MatchLabels::pending_title(c.pending, seat_name), c.title);
    }
    // Checks just that an explanation exists, not its words; an unknown kind must have none.
    EXPECT_FALSE(MatchLabels::pending_explanation({{"kind", "gulag"}}).isEmpty());
    EXPECT_TRUE(MatchLabels::pending_explanation({{"kind", "otro"}}).isEmpty());
}

TEST(MatchLabels, PactConfirmationText) {
    // The first half comes from the card glossary and the second is fixed here. Its leading space
    // separates the two sentences, as does the one that opens `round`.
    const QString rescue = QString::fromUtf8(CardText::TERMS.find("rescate")->data()) +
                           " Mientras tanto ese sentido sigue funcionando.";
    const QString round =
        " La ronda acaba cuando les ha tocado a todos: si eres de los últimos, tienes poco tiempo.";
    struct Case {
        const char* card;
        const char* action;
        QString text;
    };
    // The parts come in a fixed order: rules, a blank line, the rescue text where it applies, then
    // a blank line and the target if the action has one. The juramento row replaces the rules with
    // the stake, and its action has no "part", so Olfato must come from the card.
    const Case cases[] = {
        {"vision", R"({"type":"play","card":"vision"})", rules("vision") + "\n\n" + rescue + round},
        // Serpiente and Mordaza keep their rescue without the round's warning.
        {"serpiente", R"({"type":"play","card":"serpiente"})", rules("serpiente") + "\n\n" + rescue},
        {"mordaza", R"({"type":"play","card":"mordaza","target":1})",
         rules("mordaza") + "\n\n" + rescue + "\n\nObjetivo: Jugador 2."},
        // No rescue rule: the rules text alone, with the target of a duel.
        {"pulso", R"({"type":"play","card":"pulso","target":3})",
         rules("pulso") + "\n\nObjetivo: Jugador 4."},
        // Through the casino: no rescue, the staked sense is the card's when the action names none.
        {"juramento", R"({"type":"play","card":"juramento","target":2,"extra":{"game":"dados"}})",
         "Apuestas tu Olfato y se decide en el Casino, sin Rescate: si ganas lo recuperas y cobras el "
         "premio; si "
         "pierdes, lo pierdes para siempre.\n\nObjetivo: Jugador 3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(MatchLabels::pact_text(c.card, act(c.action), seat_name), c.text);
    }
}

// The questions a narrowing asks, in order, for a list of legal actions.
struct Asked {
    // Empty for the question that picks a group; otherwise the action field being asked.
    std::string field;
    // Texts in the order offered. The order matters, since a field question is answered by the
    // position of an option.
    std::vector<QString> options;
};

TEST(Narrowing, AsksTheGroupThenEveryDifferingFieldInOrder) {
    struct Case {
        const char* what;
        std::vector<const char*> actions;
        Json pending;
        std::vector<Json> answers;  // one per question
        std::vector<Asked> asked;
        const char* result;
    };
    const Json reaction = {{"kind", "reaction"}, {"src", 1}, {"card", "garra"}, {"amount", 2}};
    // Group questions are answered with a group key, field questions with an option's index. In
    // the fixed-order row all four actions share one group, so no group is asked. Index 1 picks
    // "Jugador 3", leaving two actions that differ in "with" alone; "game" differed only among the
    // plays at seat 1, so it is never asked. Index 0 is then prorroga, which the first remaining
    // action carries.
    const Case cases[] = {
        {"one action, no question",
         {R"({"type":"play","card":"garra","target":1})"},
         {},
         {},
         {},
         R"({"type":"play","card":"garra","target":1})"},
        {"no asked field differs: the first",
         {R"({"type":"side","part":"ojos","bet":{"k":"rojo"}})",
          R"({"type":"side","part":"ojos","bet":{"k":"negro"}})"},
         {},
         {},
         {},
         R"({"type":"side","part":"ojos","bet":{"k":"rojo"}})"},
        {"no accompanying skill is a real choice",
         {R"({"type":"react","card":"escudo"})", R"({"type":"react","card":"escudo","with":"contrapeso"})",
          R"({"type":"react","card":"espejo"})", R"({"type":"decline"})"},
         reaction,
         {Json("react:escudo:"), Json(0)},
         {{"", {"Usar " + name("escudo"), "Usar " + name("espejo"), "No reaccionar"}},
          {"with", {"Sin Habilidad", name("contrapeso")}}},
         R"({"type":"react","card":"escudo"})"},
        {"fields in their fixed order, only the ones that still differ",
         {R"({"type":"play","card":"juramento","target":1,"part":"olfato","extra":{"game":"dados"}})",
          R"({"type":"play","card":"juramento","target":1,"part":"olfato"})",
          R"({"type":"play","card":"juramento","target":2,"part":"olfato","with":"prorroga"})",
          R"({"type":"play","card":"juramento","target":2,"part":"olfato"})"},
         {},
         {Json(1), Json(0)},
         {{"target", {"Jugador 2", "Jugador 3"}}, {"with", {name("prorroga"), "Sin Habilidad"}}},
         R"({"type":"play","card":"juramento","target":2,"part":"olfato","with":"prorroga"})"},
        {"the gulag's stakes",
         {R"({"type":"choose","value":"gulag1"})", R"({"type":"choose","value":"gulag2"})",
          R"({"type":"choose","value":"morir"})"},
         {{"kind", "gulag"}},
         {Json("choose::gulag2")},
         {{"",
           {"Apostar 1 sentido: 15 % de volver", "Apostar 2 sentidos: 30 % de volver",
            "No apostar (quedas eliminado)"}}},
         R"({"type":"choose","value":"gulag2"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Action> actions;
        for (const char* a : c.actions) actions.push_back(act(a));
        Narrowing n(actions, QStringLiteral("Título"), c.pending, seat_name);
        std::vector<Asked> asked;
        std::size_t k = 0;
        // Runs until no question is left, which for a single action, or for actions that differ in
        // no asked field, is at once.
        while (auto q = n.question()) {
            Asked one{q->field, {}};
            for (const DialogOption& o : q->options) one.options.push_back(o.text);
            asked.push_back(one);
            // The group question carries the title given to the constructor and the explanation of
            // the pending decision. A field question has its own title from FIELD_TITLE and no
            // explanation.
            if (q->field.empty()) {
                EXPECT_EQ(q->title, "Título");
                EXPECT_EQ(q->explanation, MatchLabels::pending_explanation(c.pending));
            } else {
                EXPECT_EQ(q->title, QString::fromUtf8(MatchLabels::FIELD_TITLE.find(q->field)->data()));
                EXPECT_TRUE(q->explanation.isEmpty());
            }
            // Ends the test when one question too many is asked, before the index runs past the
            // row's answers.
            ASSERT_LT(k, c.answers.size());
            ASSERT_TRUE(n.answer(c.answers[k++]));
        }
        // The opposite case: an answer left over means that too few questions were asked.
        EXPECT_EQ(k, c.answers.size());
        // Must be fatal, because the loop below indexes both lists by the same i.
        ASSERT_EQ(asked.size(), c.asked.size());
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].field, c.asked[i].field) << i;
            EXPECT_EQ(asked[i].options, c.asked[i].options) << i;
        }
        EXPECT_EQ(n.result(), act(c.result));
    }
}

TEST(Narrowing, AnAnswerThatIsNoOptionKeepsEverything) {
    // Both plays share the key "play:garra:", so the group question is skipped and the target is
    // asked first.
    const std::vector<Action> actions = {act(R"({"type":"play","card":"garra","target":1})"),
                                         act(R"({"type":"play","card":"garra","target":2})")};
    Narrowing n(actions, QString(), Json::object(), seat_name);
    ASSERT_TRUE(n.question());
    // Only indices 0 and 1 exist here.
    EXPECT_FALSE(n.answer(Json(5)));
    EXPECT_FALSE(n.answer(Json("play:garra:")));  // a group key where a field was asked
    EXPECT_EQ(n.remaining(), actions);
    // Index 1 is the second option, seat 2. Read as a seat number it would pick the first action
    // instead, so the next check tells the two apart.
    EXPECT_TRUE(n.answer(Json(1)));
    EXPECT_EQ(n.result(), actions[1]);
    // With no actions at all there is no result, rather than a default action.
    EXPECT_FALSE(Narrowing({}, QString(), Json::object(), seat_name).result());
}

}  // namespace
}  // namespace vesko::testing
