// Event playback on the match screen: the log area of the head-up display as
// the viewer reads it (display names, the newest eight, colours, the whisper
// for a viewer without ears) and the elimination notice with its sentence,
// both from a real local match.
#include <gtest/gtest.h>

#include "match_fixture.h"
#include "ui/kit/art.h"
#include "ui/match/player_panel.h"
#include "ui/match/text_box.h"

namespace vesko::testing {
namespace {

// Several tests wait until no playback runs, then feed events straight into the screen with
// _note(), so that the outcome depends on the events they list. Where they read the log rows
// afterwards, they call _render_log() first.
class MatchEventsTest : public MatchTest {
  protected:
    // The log rows shown now, top to bottom.
    std::vector<TextBox*> log_rows() const {
        std::vector<TextBox*> out;
        // Rows are found by object name, and the cast below relies on each item of that name being
        // a TextBox. Sorting by scene height gives the reading order, whatever order the search
        // returns.
        for (QGraphicsItem* i : items_under(view->host().current(), [](QGraphicsItem* i) {
                 return name_of(i) == QLatin1String("log_line") && i->isVisible();
             }))
            out.push_back(static_cast<TextBox*>(i->toGraphicsObject()));
        std::sort(out.begin(), out.end(),
                  [](TextBox* a, TextBox* b) { return a->scenePos().y() < b->scenePos().y(); });
        return out;
    }
    QStringList log_texts() const {
        QStringList out;
        for (TextBox* t : log_rows()) out << t->text();
        return out;
    }
    // Waits until seat 0, a person, may act in its turn: no playback runs then.
    bool person_turn(MatchScreen* m) {
        // The pass button has to be present and enabled as well, so a turn that has begun but
        // can't be acted in yet doesn't count. The result is false if that doesn't come about in
        // time.
        return wait_until(
            [&] {
                return !m->animating && m->game->waiting_for() == 0 && button("Pasar turno") &&
                       !button("Pasar turno")->disabled();
            },
            10000);
    }
    // Moves each colour channel the fraction k of the way to white: 0.2 with k = 0.25 becomes 0.2
    // + 0.8 * 0.25 = 0.4. Alpha is kept. The tests use it to work out expected log colours from
    // the palette and the seat colours.
    static QColor lighter(QColor c, double k) {
        return QColor::fromRgbF(c.redF() + (1 - c.redF()) * k, c.greenF() + (1 - c.greenF()) * k,
                                c.blueF() + (1 - c.blueF()) * k, c.alphaF());
    }
};

TEST_F(MatchEventsTest, TheOpeningIsPlayedIntoTheLogWithDisplayNames) {
    const Json seats = Json::array({seat(true), seat(false)});
    MatchScreen* m = open(seats, 3);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(person_turn(m));
    const QStringList rows = log_texts();
    // Deal events make no line; the round, the law and the first turn do.
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.front(), "Comienza la ronda 1");
    EXPECT_TRUE(rows.contains("Turno de " + char_name(seats, 0))) << rows.join(" | ").toStdString();
    for (const QString& r : rows) EXPECT_FALSE(r.contains("Jugador ")) << r.toStdString();
    EXPECT_TRUE(m->_ahead.empty());
}

TEST_F(MatchEventsTest, TheLogAreaShowsTheNewestEightInTheirColours) {
    const Json seats = Json::array({seat(true), seat(false), seat(false)});
    MatchScreen* m = open(seats, 7);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(person_turn(m));
    // 50 round lines, then a turn, a play, a steal and a heal make 54 lines, since both damage
    // events are folded into the play's line. The log keeps 40 of them and the area shows 8:
    // rounds 146 to 149 and the four others.
    for (int k = 0; k < 50; ++k) m->_note({{"t", "round"}, {"n", 100 + k}});
    m->_note({{"t", "turn"}, {"player", 1}});
    m->_note({{"t", "play"}, {"player", 1}, {"card", "hoz"}, {"target", -1}});
    m->_note({{"t", "damage"}, {"target", 0}, {"amount", 1}, {"src", 1}});
    m->_note({{"t", "damage"}, {"target", 2}, {"amount", 1}, {"src", 1}});
    m->_note({{"t", "steal"}, {"msg", "Jugador 3 mira [rojo]el mazo."}});
    m->_note({{"t", "heal"}, {"player", 2}, {"amount", 1}});
    m->_render_log();
    EXPECT_EQ(m->event_log().lines().size(), 40u);
    const auto rows = log_rows();
    ASSERT_EQ(rows.size(), 8u);
    const QString n0 = char_name(seats, 0), n1 = char_name(seats, 1), n2 = char_name(seats, 2);
    EXPECT_EQ(log_texts(),
              (QStringList{"Comienza la ronda 146", "Comienza la ronda 147", "Comienza la ronda 148",
                           "Comienza la ronda 149", "Turno de " + n1,
                           QStringLiteral("%1 juega Hoz contra todos: %2 -1, %3 -1").arg(n1, n0, n2),
                           n2 + " mira (rojo]el mazo", n2 + " recupera 1 alma"}));
    // Grey for dim lines, the seat's colour lightened, the newest lighter still.
    EXPECT_EQ(rows[0]->color(), Art::pal("ceniza"));
    EXPECT_EQ(rows[4]->color(), Art::pal("ceniza"));
    // Row 5 belongs to seat 1 and gets only the 0.25 step; row 6 has no seat and keeps plain bone;
    // row 7 belongs to seat 2 and is the newest, so the 0.2 step is applied on top of the 0.25
    // one.
    EXPECT_EQ(rows[5]->color(), lighter(PlayerPanel::seat_color(1), 0.25));
    EXPECT_EQ(rows[6]->color(), Art::pal("hueso"));
    EXPECT_EQ(rows[7]->color(), lighter(lighter(PlayerPanel::seat_color(2), 0.25), 0.2));
    // Every row inside the log area, the newest at its bottom.
    for (std::size_t k = 1; k < rows.size(); ++k)
        EXPECT_GE(rows[k]->scenePos().y(), rows[k - 1]->sceneBoundingRect().bottom() - 0.5);
    EXPECT_LE(rows.back()->sceneBoundingRect().bottom(), 76 + 44 + 250 + 0.5);

    // The newest line without a seat is bone white made lighter; a dim newest line stays grey.
    m->_note({{"t", "steal"}, {"msg", "Jugador 3 mira [rojo]el mazo."}});
    m->_render_log();
    EXPECT_EQ(log_rows().back()->color(), lighter(Art::pal("hueso"), 0.2));
    m->_note({{"t", "auto_pass"}, {"player", 0}});
    m->_render_log();
    EXPECT_EQ(log_rows().back()->color(), Art::pal("ceniza"));
}

TEST_F(MatchEventsTest, AViewerWithoutEarsHearsNoWhispers) {
    const Json seats = Json::array({seat(true), seat(false)});
    MatchScreen* m = open(seats, 3, {{"lost", {{"0", Json::array({"oidos"})}}}});
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(person_turn(m));
    const QString hush = "(El Tallador susurra algo, pero has perdido los Oídos y no lo oyes.)";
    const QStringList rows = log_texts();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.front(), hush);  // the first round
    EXPECT_TRUE(rows.contains("Turno de " + char_name(seats, 0)));
    // The law's wording must not show through: its line becomes the same hush text, while the heal
    // after it reads as usual, with the plural "almas" for 2.
    m->_note({{"t", "law"}, {"text", "Sin pactos."}});
    m->_note({{"t", "heal"}, {"player", 1}, {"amount", 2}});
    m->_render_log();
    const QStringList after = log_texts();
    EXPECT_EQ(after.mid(after.size() - 2), (QStringList{hush, char_name(seats, 1) + " recupera 2 almas"}));
}

TEST_F(MatchEventsTest, NamesInTextsAreReplacedOnce) {
    const Json seats = Json::array({seat(true), seat(false), seat(false)});
    MatchScreen* m = open(seats, 3);
    ASSERT_NE(m, nullptr);
    // "Jugador n" counts from 1, so Jugador 2 is seat 1, while "el asiento n" counts from 0.
    // Jugador 7 has no seat in a match of three and stays as written.
    EXPECT_EQ(m->_replace_names("Jugador 2 y el asiento 0; Jugador 7"),
              char_name(seats, 1) + " y " + char_name(seats, 0) + "; Jugador 7");
}

// A person's fall shows the notice over the table and stores the sentence; a
// bot's fall shows nothing; the button takes the notice away.
TEST_F(MatchEventsTest, APersonsFallShowsTheNoticeWithItsSentence) {
    const Json seats = Json::array({seat(true), seat(false), seat(false)});
    MatchScreen* m = open(seats, 7);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(person_turn(m));
    const QString n0 = char_name(seats, 0), n1 = char_name(seats, 1), n2 = char_name(seats, 2);

    // Seat 2 is a bot. Checking its fall first also proves that the sentence found later comes
    // from the person's fall.
    m->_note({{"t", "play"}, {"player", 0}, {"card", "garra"}, {"target", 2}});
    m->_note({{"t", "damage"}, {"target", 2}, {"amount", 1}, {"src", 0}});
    m->_note({{"t", "eliminated"}, {"player", 2}});
    EXPECT_EQ(shown("death_notice"), nullptr);
    EXPECT_TRUE(Cfg::death_text.isEmpty());

    m->_note({{"t", "turn"}, {"player", 1}});
    // The sentence draws on the events before the fall: the play gives the card, the damage's src
    // gives the culprit. The eliminated event names only the victim, so it has to come last.
    m->_note({{"t", "play"}, {"player", 1}, {"card", "garra"}, {"target", 0}});
    m->_note({{"t", "damage"}, {"target", 0}, {"amount", 2}, {"src", 1}});
    m->_note({{"t", "eliminated"}, {"player", 0}});
    m->_render_log();
    const QString sentence = "Te eliminó " + n1 + " con Garra";
    EXPECT_EQ(Cfg::death_text, sentence);
    QGraphicsItem* notice = shown("death_notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_GE(notice->parentItem()->zValue(), 115);
    EXPECT_FALSE(ScreenProbe::by_text(notice, "HAS CAÍDO").empty());
    EXPECT_FALSE(ScreenProbe::by_text(notice, sentence).empty());
    // Centred on the screen.
    EXPECT_NEAR(notice->sceneBoundingRect().center().x(), 960, 1);
    EXPECT_NEAR(notice->sceneBoundingRect().center().y(), 540, 1);
    EXPECT_TRUE(log_texts().contains(n0 + " queda eliminado"));
    EXPECT_TRUE(log_texts().contains(QStringLiteral("%1 juega Garra sobre %2: -2 almas").arg(n1, n0)));

    Button* go = button("Seguir mirando");
    ASSERT_NE(go, nullptr);
    click(go);
    ASSERT_TRUE(wait_until([&] { return shown("death_notice") == nullptr; }, 2000));
    EXPECT_EQ(Cfg::death_text, sentence);  // the end screen still reads it
}

// A rival's skill is named in the sentence only while the person at the device has eyes.
TEST_F(MatchEventsTest, ASkillIsNamedOnlyWhileThePersonSees) {
    const Json seats = Json::array({seat(true), seat(false)});
    // Each pass expects a different sentence, so one left over in Cfg::death_text from the first
    // pass can't satisfy the second.
    for (const bool blind : {false, true}) {
        SCOPED_TRACE(blind ? "blind" : "seeing");
        MatchScreen* m =
            open(seats, 3, blind ? Json{{"lost", {{"0", Json::array({"ojos"})}}}} : Json::object());
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(person_turn(m));
        m->_note({{"t", "turn"}, {"player", 1}});
        m->_note({{"t", "play"}, {"player", 1}, {"card", "garra"}, {"target", 0}});
        m->_note({{"t", "skill"}, {"player", 1}, {"card", "golpetraicionero"}, {"meta", ""}});
        m->_note({{"t", "damage"}, {"target", 0}, {"amount", 1}, {"src", 1}});
        m->_note({{"t", "eliminated"}, {"player", 0}});
        EXPECT_EQ(Cfg::death_text, "Te eliminó " + char_name(seats, 1) +
                                       (blind ? " con Garra" : " con Garra + Golpe Traicionero"));
        view->host().change_screen("prueba");
        spin(20);
    }
}

TEST_F(MatchEventsTest, InHotSeatTheNoticeNamesTheFallenPerson) {
    const Json seats = Json::array({seat(true), seat(true), seat(false)});
    MatchScreen* m = open(seats, 7);
    ASSERT_NE(m, nullptr);
    // Only the playback has to be over. person_turn() would also demand that seat 0 may act, which
    // this test doesn't need.
    ASSERT_TRUE(wait_until([&] { return !m->animating; }, 5000));
    m->_note({{"t", "hunger"}, {"msg", "El Hambre del Diablo reclama 1 alma de cada jugador."}});
    // No seat dealt this damage (src is -1), so the cause has to come from the hunger event before
    // it. With two persons at the device, the sentence names the fallen one instead of saying
    // "te".
    m->_note({{"t", "damage"}, {"target", 1}, {"amount", 1}, {"src", -1}});
    m->_note({{"t", "eliminated"}, {"player", 1}});
    QGraphicsItem* notice = shown("death_notice");
    ASSERT_NE(notice, nullptr);
    const QString n1 = char_name(seats, 1);
    EXPECT_FALSE(ScreenProbe::by_text(notice, n1.toUpper() + " HA CAÍDO").empty());
    EXPECT_FALSE(ScreenProbe::by_text(notice, "A " + n1 + " le eliminó el Hambre del Diablo").empty());
    EXPECT_EQ(Cfg::death_text, "A " + n1 + " le eliminó el Hambre del Diablo");
}

// A whole match in which the person only passes, with one soul each: the
// person falls, sees the notice, and the bots play the match to its end.
TEST_F(MatchEventsTest, ThePersonFallsInARealMatchAndTheMatchGoesOn) {
    const Json seats = Json::array({seat(true), seat(false, "agresivo"), seat(false, "agresivo")});
    // With one soul, the person's first loss is fatal.
    MatchScreen* m = open(seats, 12, {{"start_souls", 1}});
    ASSERT_NE(m, nullptr);
    QString header, sentence;
    const bool fell = wait_until(
        [&] {
            if (QGraphicsItem* n = shown("death_notice")) {
                header = ScreenProbe::by_text(n, "HAS CAÍDO").empty() ? "?" : "HAS CAÍDO";
                sentence = Cfg::death_text;
                return true;
            }
            // Reaching the end screen stops the wait too, so a match in which the person survives
            // fails at the empty sentence below instead of running into the timeout.
            return view->host().current_name() == "end";
        },
        60000,
        [&] {
            // match() may give null once another screen is up. Passing is tried first; whatever
            // else the person has to do is left to person_step().
            MatchScreen* s = match();
            if (!s) return;
            if (Button* pass = button("Pasar turno"); pass && !pass->disabled() && !s->animating) {
                pass_turn();
                return;
            }
            person_step();
        });
    ASSERT_TRUE(fell);
    ASSERT_FALSE(sentence.isEmpty()) << "the match ended without the person falling";
    EXPECT_EQ(header, "HAS CAÍDO");
    EXPECT_TRUE(sentence.startsWith("Te eliminó ") || sentence == "Te quedaste sin almas")
        << sentence.toStdString();
    EXPECT_FALSE(ScreenProbe::by_text(shown("death_notice"), sentence).empty());
    // No step callback is passed here: the match has to finish with the notice still up and nobody
    // pressing anything.
    ASSERT_TRUE(wait_until([&] { return view->host().current_name() == "end"; }, 60000));
    // Later falls of bots must not overwrite the person's sentence.
    EXPECT_EQ(Cfg::death_text, sentence);
}

}  // namespace
}  // namespace vesko::testing
