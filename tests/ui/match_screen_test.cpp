// The match screen as the people at the device see it, as a driver: a local
// match opened from the cross-screen record with a chosen seed, bots playing
// on a fast clock, people clicking through the hand-over and the dialogs, the
// tutorial offer, and leaving. The table itself is in match_table_test.cpp.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <map>
#include <set>

#include "match_fixture.h"
#include "paint_log.h"
#include "ui/kit/art.h"
#include "ui/kit/mixer.h"
#include "ui/shell/layers.h"

namespace vesko::testing {
namespace {

// The statistics a finished local match stores, recounted from its event log.
Json stats_of(const std::vector<Event>& log, int n) {
    Json stats = Json::array();
    for (int i = 0; i < n; ++i) stats.push_back({{"dmg", 0}, {"parts", 0}, {"pacts", 0}});
    for (const Event& e : log) {
        const std::string t = e->value("t", "");
        if (t == "damage") {
            const int src = e->value("src", -1), target = e->value("target", -1);
            if (src >= 0 && src < n && src != target)
                stats[src]["dmg"] = stats[src]["dmg"].get<int>() + e->value("amount", 0);
        } else if (t == "part_lost") {
            const int p = e->value("player", -1);
            if (p >= 0 && p < n) stats[p]["parts"] = stats[p]["parts"].get<int>() + 1;
        } else if (t == "pact_resolve" && e->value("ok", false)) {
            const int p = e->value("player", -1);
            if (p >= 0 && p < n) stats[p]["pacts"] = stats[p]["pacts"].get<int>() + 1;
        }
    }
    return stats;
}

// Damage that the statistics must not count: to oneself, or from no seat.
bool has_uncounted_damage(const std::vector<Event>& log) {
    for (const Event& e : log)
        if (e->value("t", "") == "damage" &&
            (e->value("src", -1) < 0 || e->value("src", -1) == e->value("target", -1)))
            return true;
    return false;
}

class MatchScreenTest : public MatchTest {};

// ---- a whole match ----

TEST_F(MatchScreenTest, BotsOnlyMatchEndsWithItsResultInTheRecord) {
    Cfg::tutorial_offered = false;  // no offer without exactly one person either
    std::vector<Event> log;
    int winner = -2, rounds = -1;
    bool over_label = false;
    MatchScreen* m = open(Json::array({seat(false, "agresivo"), seat(false, "prudente"), seat(false)}), 5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->viewer, 0);
    EXPECT_EQ(m->_humans(), 0);
    bool saw_dialog = false;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(wait_until([&] { return view->host().current_name() == "end"; }, 60000,
                           [&] {
                               if (shown("handover") || shown("choice")) saw_dialog = true;
                               if (MatchScreen* s = match(); s && s->game->is_over() && winner == -2) {
                                   log = s->game->log();
                                   winner = s->game->winner();
                                   rounds = s->game->round();
                                   over_label = !ScreenProbe::by_text(s, "Partida terminada").empty();
                               }
                           }));
    const qint64 took = clock.elapsed();
    EXPECT_FALSE(saw_dialog);
    EXPECT_TRUE(over_label);  // the turn label during the last 1.8 s
    EXPECT_FALSE(Cfg::tutorial_offered);
    EXPECT_EQ(switches, (std::vector<QString>{"match", "end"}));
    ASSERT_NE(winner, -2);
    EXPECT_EQ(Cfg::result.value("winner", -9), winner);
    EXPECT_EQ(Cfg::result.value("rounds", -9), rounds);
    EXPECT_EQ(Cfg::result.value("stats", Json()), stats_of(log, 3));
    EXPECT_TRUE(has_uncounted_damage(log));  // the seed has damage that counts for nobody
    EXPECT_FALSE(Cfg::result.contains("names"));
    // Every bot decision waited its 0.55 s (scaled), and the log holds them all.
    const int actions = action_lines();
    EXPECT_GT(actions, 5);
    EXPECT_GE(took, qint64(actions * 0.55 * 1000 * QByteArray(FAST).toDouble() * 0.9));
    EXPECT_TRUE(log_lines().size() > 0);
}

TEST_F(MatchScreenTest, TheSameSeedPlaysTheSameMatch) {
    Json results[2];
    QStringList lines[2];
    for (int run = 0; run < 2; ++run) {
        ASSERT_NE(open(Json::array({seat(false), seat(false), seat(false)}), 1), nullptr);
        ASSERT_TRUE(wait_until([&] { return view->host().current_name() == "end"; }, 60000));
        results[run] = Cfg::result;
        lines[run] = log_lines();
        lines[run].removeFirst();  // the header carries the time
        view->host().change_screen("prueba");
        spin(20);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(lines[0], lines[1]);
}

// ---- hot seat ----

TEST_F(MatchScreenTest, TwoPeopleAndABotHandOverAndNeverSeeTheOthersHand) {
    MatchScreen* m = open(Json::array({seat(true), seat(true), seat(false)}), 11);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->viewer, -1);
    EXPECT_EQ(m->_humans(), 2);
    const QString names[2] = {char_name(m->seats, 0), char_name(m->seats, 1)};
    int person = -1;  // the seat of the person holding the device, as the hand-over said
    std::vector<int> handed;
    int face_up_checks = 0, backs_while_bot = 0;
    QString failure;
    auto check = [&] {
        MatchScreen* s = match();
        if (!s || !failure.isEmpty()) return;
        if (QGraphicsItem* h = shown("handover")) {
            const int p = s->game->waiting_for();
            if (handed.empty() || handed.back() != p || person == p) {
                handed.push_back(p);
                person = -1;  // nobody may look until the button is pressed
            }
            if (!hand_cards().empty()) failure = "cards shown under the hand-over";
            if (!s->panels.empty()) failure = "panels shown under the hand-over";
            if (ScreenProbe::by_text(h, "Pasa el dispositivo a\n" + names[p]).empty())
                failure = "hand-over text for seat " + QString::number(p);
            if (!button(QStringLiteral("Soy %1: mostrar mi mano").arg(names[p])))
                failure = "hand-over button for seat " + QString::number(p);
            return;
        }
        if (s->viewer >= 0 && !handed.empty()) person = handed.back();
        if (s->game->is_over()) return;
        if (s->hand_visible) {
            // Faces only ever show the hand of the person who took the device.
            if (s->viewer < 0 || s->viewer != person) {
                failure = "faces of seat " + QString::number(s->viewer);
                return;
            }
            std::multiset<std::string> want, got;
            for (const Card& c : s->game->view(s->viewer).hand) want.insert(std::string(c.id()));
            for (QGraphicsItem* c : hand_cards()) got.insert(name_of(c).mid(5).toStdString());
            if (!got.empty() && got != want) failure = "the shown hand is not the viewer's";
            ++face_up_checks;
        } else if (s->game->waiting_for() == 2 && !s->panels.empty()) {
            ++backs_while_bot;
        }
    };
    // Before anyone took the device nobody's hand is face up.
    check();
    EXPECT_FALSE(m->hand_visible);
    const bool ended =
        wait_until([&] { return view->host().current_name() == "end" || !failure.isEmpty(); }, 90000,
                   [&] {
                       check();
                       if (failure.isEmpty()) person_step();
                   });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(ended);
    ASSERT_GE(handed.size(), 3u);
    EXPECT_EQ(handed.front(), 0);  // seat 0 decides first
    EXPECT_NE(std::find(handed.begin(), handed.end(), 1), handed.end());
    EXPECT_GT(face_up_checks, 0);
    EXPECT_GT(backs_while_bot, 0);
}

TEST_F(MatchScreenTest, HandOverHidesTheLastPersonAndIsOpaqueAtOnce) {
    // Seat 0 plays without eyes, ears and hands; the hand-over to seat 1 shows none of it.
    MatchScreen* m =
        open(Json::array({seat(true), seat(true)}), 3, {{"lost", {{"0", {"ojos", "oidos", "manos"}}}}});
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until([&] { return shown("handover") != nullptr; }, 5000));
    click(buttons_under(shown("handover")).front());
    ASSERT_TRUE(wait_until([&] { return match()->viewer == 0 && !match()->panels.empty(); }, 5000));
    ASSERT_TRUE(shown("ojos"));
    ASSERT_TRUE(shown("oidos"));
    // Seat 0 passes; the next hand-over is for seat 1.
    ASSERT_TRUE(wait_until(
        [&] { return !match()->animating && button("Pasar turno") && !button("Pasar turno")->disabled(); },
        5000));
    pass_turn();
    QImage first;
    ASSERT_TRUE(wait_until([&] { return shown("handover") != nullptr || !match(); }, 5000,
                           [&] {
                               if (shown("handover") && first.isNull()) {
                                   // The screen alone: the kit's passing veils over the whole
                                   // scene are not its own.
                                   std::vector<QGraphicsItem*> others;
                                   for (QGraphicsItem* i : view->design().items())
                                       if (!i->parentItem() && i != match() && i->isVisible())
                                           others.push_back(i);
                                   for (QGraphicsItem* i : others) i->hide();
                                   first = QImage(1920, 1080, QImage::Format_ARGB32);
                                   first.fill(Qt::magenta);
                                   QPainter p(&first);
                                   view->design().render(&p, QRectF(0, 0, 1920, 1080),
                                                         QRectF(0, 0, 1920, 1080));
                                   for (QGraphicsItem* i : others) i->show();
                               }
                           }));
    ASSERT_FALSE(first.isNull());
    const QColor cripta = Art::pal("cripta");
    for (QPoint at : {QPoint(4, 1076), QPoint(1916, 1076), QPoint(960, 1070), QPoint(4, 540)})
        EXPECT_EQ(first.pixelColor(at).rgb(), cripta.rgb()) << at.x() << "," << at.y();
    EXPECT_TRUE(hand_cards().empty());
    EXPECT_TRUE(match()->panels.empty());
    EXPECT_FALSE(shown("ojos"));
    EXPECT_FALSE(shown("oidos"));
    EXPECT_EQ(Mixer::mute(Mixer::bus_index(QString::fromUtf8(Sfx::BUS.data(), int(Sfx::BUS.size())))), false);
    for (QGraphicsItem* layer :
         items_under(match(), [](QGraphicsItem* i) { return i->zValue() == Layer::FAKE_CURSOR; })) {
        EXPECT_FALSE(layer->hasCursor() && layer->cursor().shape() == Qt::BlankCursor);
        for (QGraphicsItem* c : layer->childItems()) EXPECT_FALSE(c->isVisible());
    }
    EXPECT_EQ(match()->game->waiting_for(), 1);
}

TEST_F(MatchScreenTest, HandOverPutsTheNameOnALineOfItsOwn) {
    MatchScreen* m = open(Json::array({seat(true), seat(true)}), 3);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until([&] { return shown("handover") != nullptr; }, 5000));
    spin(20);  // laid out
    // "Pasa el dispositivo a" and the name on the line under it.
    const QString name = char_name(m->seats, 0);
    const auto titles = ScreenProbe::by_text(shown("handover"), "Pasa el dispositivo a\n" + name);
    ASSERT_EQ(titles.size(), 1u);
    std::map<double, QString> lines;
    for (const PaintLog::Text& t : vesko::testing::record(*titles.front()).texts) lines[t.at.y()] += t.text;
    ASSERT_EQ(lines.size(), 2u) << lines.begin()->second.toStdString();
    EXPECT_EQ(lines.begin()->second.trimmed(), "Pasa el dispositivo a");
    EXPECT_EQ(lines.rbegin()->second.trimmed(), name);
}

// While a bot decides, a person's hand takes no clicks; with two people at the
// device it shows its backs, with one its faces.
TEST_F(MatchScreenTest, CardClicksDoNothingWhenTheViewerDoesNotDecide) {
    qputenv("VESKO_TIME_SCALE", "1");  // a real 0.55 s bot pause to click in
    struct Case {
        Json seats;
        bool faces;
    };
    const Case cases[] = {
        {Json::array({seat(true), seat(false)}), true},
        {Json::array({seat(true), seat(false), seat(true)}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seats.dump());
        MatchScreen* m = open(c.seats, 8);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(wait_until(
            [&] {
                if (shown("handover")) click(buttons_under(shown("handover")).front());
                return m->viewer == 0 && !match()->animating && button("Pasar turno") &&
                       !button("Pasar turno")->disabled();
            },
            8000));
        pass_turn();
        ASSERT_TRUE(wait_until([&] { return m->game->waiting_for() == 1 && !m->panels.empty(); }, 3000));
        spin(60);  // the bot's pause has begun and the table is drawn again
        ASSERT_EQ(m->game->waiting_for(), 1);
        EXPECT_EQ(m->hand_visible, c.faces);
        const int before = action_lines(0);
        const std::size_t n = hand_cards().size();
        ASSERT_GT(n, 0u);
        for (std::size_t k = 0; k < n; ++k)
            if (const auto cards = hand_cards(); k < cards.size()) click(cards[k]);
        spin(30);
        EXPECT_FALSE(shown("choice"));
        EXPECT_FALSE(m->busy);
        EXPECT_EQ(action_lines(0), before);
        view->host().change_screen("prueba");
        spin(20);
    }
}

// ---- turn clicks ----

TEST_F(MatchScreenTest, ADoubleClickOnPassPassesOneTurnOnly) {
    MatchScreen* m = open(Json::array({seat(true), seat(false)}), 4);
    ASSERT_NE(m, nullptr);
    auto my_turn = [&] {
        return m->viewer == 0 && m->game->waiting_for() == 0 && m->game->pending().empty() && !m->busy &&
               !match()->animating && button("Pasar turno") && !button("Pasar turno")->disabled();
    };
    ASSERT_TRUE(wait_until(my_turn, 5000));
    const int before = action_lines(0);
    // A person's double click: press, release, double click, release.
    QWidget* vp = view->viewport();
    const auto double_click = [&](QPointF at) {
        const QPointF p = view->mapFromScene(at);
        for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                     {QEvent::MouseButtonRelease, Qt::NoButton},
                                     {QEvent::MouseButtonDblClick, Qt::LeftButton},
                                     {QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent e(type, p, vp->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        }
    };
    double_click(centre_of(button("Pasar turno")));
    // With something left to do the pass asks first: one dialog, and its
    // confirmation double-clicked the same way.
    spin(5);
    if (Button* yes = button("Sí, pasar turno")) {
        EXPECT_EQ(buttons_under(shown("choice")).size(), 2u);
        wait_until([&] { return yes->effectiveOpacity() > 0.999; }, 1000);
        double_click(centre_of(yes));
    }
    // A late second click while the pass is played.
    QCoreApplication::processEvents();
    pointer->click(centre_of(button("Pasar turno")));
    // The bot plays; seat 0 comes to decide again and nothing more came from it.
    ASSERT_TRUE(wait_until([&] { return m->game->waiting_for() == 0 && action_lines(1) > 0; }, 10000));
    spin(50);
    EXPECT_EQ(action_lines(0), before + 1);
    EXPECT_TRUE(log_lines().filter(QRegularExpression("^> j0 .*pass")).size() == 1);
}

// While a batch of events plays, turn clicks (pass, a card) do nothing at all.
TEST_F(MatchScreenTest, TurnClicksDuringPlaybackDoNothing) {
    MatchScreen* m = open(Json::array({seat(true), seat(false)}), 4);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until(
        [&] { return !match()->animating && button("Pasar turno") && !button("Pasar turno")->disabled(); },
        5000));
    const int before = action_lines(0);
    m->animating = true;  // as the event playback holds it
    click(button("Pasar turno"));
    ASSERT_FALSE(hand_cards().empty());
    click(hand_cards().front());
    spin(60);
    EXPECT_EQ(action_lines(0), before);
    EXPECT_FALSE(shown("choice"));
    EXPECT_FALSE(m->busy);
    // Once the playback is over the same click passes.
    m->animating = false;
    pass_turn();
    ASSERT_TRUE(wait_until([&] { return action_lines(0) == before + 1; }, 3000));
}

// ---- the tutorial offer ----

TEST_F(MatchScreenTest, TheTutorialIsOfferedOncePerSettingsFile) {
    Cfg::tutorial_offered = false;
    MatchScreen* m = open(Json::array({seat(true), seat(false)}), 6);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until([&] { return button("No, ya sé jugar") != nullptr; }, 5000));
    EXPECT_TRUE(button("Sí, partida guiada"));
    EXPECT_FALSE(ScreenProbe::by_text(m, "¿Quieres aprender a jugar?").empty());
    EXPECT_TRUE(m->busy);
    // Saved as made before any answer: a program closed now would not offer again.
    Cfg::reset_prefs();
    Cfg::load_prefs();
    EXPECT_TRUE(Cfg::tutorial_offered);
    click(button("No, ya sé jugar"));
    ASSERT_TRUE(wait_until(
        [&] {
            return !m->busy && !match()->animating && button("Pasar turno") &&
                   !button("Pasar turno")->disabled();
        },
        5000));
    EXPECT_EQ(switches, std::vector<QString>{"match"});
    EXPECT_FALSE(Cfg::tutorial);
    // A new run with the same "ui.cfg": no offer.
    Cfg::reset_prefs();
    m = open(Json::array({seat(true), seat(false)}), 6);
    ASSERT_TRUE(wait_until(
        [&] { return !match()->animating && button("Pasar turno") && !button("Pasar turno")->disabled(); },
        5000));
    spin(50);
    EXPECT_FALSE(button("No, ya sé jugar"));
    EXPECT_FALSE(m->busy);
}

TEST_F(MatchScreenTest, AcceptingTheOfferStartsTheGuidedMatch) {
    Cfg::tutorial_offered = false;
    ASSERT_NE(open(Json::array({seat(true, "equilibrado", 4), seat(false), seat(false), seat(false)}), 6),
              nullptr);
    ASSERT_TRUE(wait_until([&] { return button("Sí, partida guiada") != nullptr; }, 5000));
    click(button("Sí, partida guiada"));
    ASSERT_TRUE(wait_until([&] { return switches.size() == 2; }, 5000));
    EXPECT_EQ(switches, (std::vector<QString>{"match", "match"}));
    MatchScreen* t = match();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(Cfg::tutorial);  // cleared when the guided match opened
    const Json want = Json::array({{{"human", true}, {"style", ""}},
                                   {{"human", false}, {"style", "prudente"}},
                                   {{"human", false}, {"style", "prudente"}}});
    EXPECT_EQ(Cfg::seats, want);
    EXPECT_EQ(t->game->n(), 3);
    EXPECT_EQ(t->viewer, 0);
    // Seed 21, no characters, and never the offer inside it.
    ASSERT_TRUE(wait_until([&] { return log_lines().size() > 1; }, 3000));
    QDir dir(QString::fromStdString(Game::default_logdir()));
    EXPECT_FALSE(dir.entryList({"*_21.log"}).isEmpty()) << dir.entryList().join(' ').toStdString();
    for (const ViewPlayer& p : t->game->view(0).players) EXPECT_EQ(p.char_id, "");
    spin(200);
    EXPECT_FALSE(button("Sí, partida guiada"));
    // Seat 0 starts with the tutorial hand, in its order.
    std::vector<QString> hand;
    for (QGraphicsItem* c : hand_cards()) hand.push_back(name_of(c).mid(5));
    EXPECT_EQ(hand, (std::vector<QString>{"garra", "caliz", "sangrefresca", "dadocargado", "escudo"}));
}

// ---- leaving ----

TEST_F(MatchScreenTest, ExitDialogOpensOnceAndAgainAfterSeguirJugando) {
    qputenv("VESKO_TIME_SCALE", "1");
    MatchScreen* m = open(Json::array({seat(true), seat(false)}), 9);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until([&] { return button("Salir") != nullptr; }, 3000));
    click(button("Salir"));
    click(button("Salir"));
    spin(30);
    auto dialogs =
        items_under(m, [](QGraphicsItem* i) { return i->isVisible() && name_of(i) == "exit_dialog"; });
    EXPECT_EQ(dialogs.size(), 1u);
    ASSERT_TRUE(button("Salir de la partida"));
    EXPECT_FALSE(ScreenProbe::by_text(m, "La partida se perderá y volverás al título.").empty());
    EXPECT_GE(shown("exit_dialog")->zValue() + shown("exit_dialog")->parentItem()->zValue(),
              Layer::EXIT_DIALOG);
    pointer->key(Qt::Key_Escape);  // does not close it
    spin(30);
    EXPECT_TRUE(shown("exit_dialog"));
    click(button("Seguir jugando"));
    spin(30);
    EXPECT_FALSE(shown("exit_dialog"));
    click(button("Salir"));
    spin(30);
    EXPECT_TRUE(shown("exit_dialog"));
    EXPECT_EQ(view->host().current_name(), "match");
}

// Leaving goes to the title, applies nothing more and writes no further
// action line, wherever the match stood. The exit dialog lies above every
// other layer, so it is opened first and the match moves on beneath it.
TEST_F(MatchScreenTest, LeavingStopsTheMatchWhereverItStands) {
    enum At { BOT_PAUSE, HAND_OVER, DIALOG, END_WAIT };
    struct Case {
        const char* what;
        At at;
        Json seats;
        const char* scale;
    };
    const Case cases[] = {
        {"bot pause", BOT_PAUSE, Json::array({seat(false), seat(false), seat(false)}), "0.05"},
        {"hand-over", HAND_OVER, Json::array({seat(false), seat(true), seat(true)}), "0.5"},
        // The tutorial offer is the dialog; the slow clock lets the exit dialog open before it.
        {"dialog", DIALOG, Json::array({seat(true), seat(false)}), "10"},
        // Slow enough that the click lands inside the end wait even on a loaded machine.
        {"end wait", END_WAIT, Json::array({seat(false), seat(false)}), "0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("VESKO_TIME_SCALE", c.scale);
        Cfg::tutorial_offered = c.at != DIALOG;
        MatchScreen* m = open(c.seats, 12);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(button("Salir"));
        click(button("Salir"));
        ASSERT_TRUE(button("Salir de la partida"));
        bool ready = false;
        ASSERT_TRUE(wait_until(
            [&] {
                switch (c.at) {
                    case BOT_PAUSE:
                        ready = action_lines() >= 6;
                        break;
                    case HAND_OVER:
                        ready = shown("handover") != nullptr;
                        break;
                    case DIALOG:
                        ready = shown("choice") != nullptr;
                        break;
                    case END_WAIT:
                        ready = m->game->is_over();
                        break;
                }
                return ready || !match();
            },
            30000));
        ASSERT_TRUE(ready);
        ASSERT_EQ(view->host().current_name(), "match");
        const int lines = action_lines();
        click(button("Salir de la partida"));
        ASSERT_TRUE(wait_until([&] { return view->host().current_name() == "title"; }, 2000));
        spin(std::min(500, int(1.8 * 1000 * QByteArray(c.scale).toDouble()) * 3 + 100));
        EXPECT_EQ(action_lines(), lines);
        EXPECT_EQ(switches, (std::vector<QString>{"match", "title"}));
        EXPECT_FALSE(Cfg::online);
        EXPECT_FALSE(Cfg::tutorial);
    }
}

// Once the end screen was asked for, leaving asks for no other screen.
TEST_F(MatchScreenTest, LeavingAfterTheEndWasAskedForSwitchesNoMore) {
    MatchScreen* m = open(Json::array({seat(false), seat(false)}), 5);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until([&] { return !match() || m->game->is_over(); }, 30000));
    ASSERT_EQ(match(), m);
    m->_finish();
    m->_leave_match();
    ASSERT_TRUE(wait_until([&] { return view->host().current_name() == "end"; }, 2000));
    spin(50);
    EXPECT_EQ(switches, (std::vector<QString>{"match", "end"}));
}

// The engine plays 2 to 6 seats; the screen agrees with it on every seat.
TEST_F(MatchScreenTest, SeatRecordsPastSixPlayNoPart) {
    Json seats = Json::array({seat(true)});
    for (int i = 0; i < 5; ++i) seats.push_back(seat(false));
    seats.push_back(seat(true));  // a seventh record, a person
    MatchScreen* m = open(seats, 8);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->game->n(), 6);
    EXPECT_EQ(m->_humans(), 1);
    EXPECT_EQ(m->viewer, 0);  // the one person, from the start: no hand-over
    // A lone record is joined by a bot.
    m = open(Json::array({seat(true)}), 8);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->game->n(), 2);
    EXPECT_EQ(m->viewer, 0);
    EXPECT_FALSE(m->_is_human(1));
}

}  // namespace
}  // namespace vesko::testing
