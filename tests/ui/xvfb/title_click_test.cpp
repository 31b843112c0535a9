// The client's first screen under Xvfb: the real `vesko` from a fresh user
// folder opens on the title; then, in a window with the client's own screens,
// a person sets up a local match against three bots, plays seat 0 to the end
// screen and goes back to the title, by X pointer clicks alone (`xdotool
// mousemove X Y click 1` at the screen point that shows each element).
// Screenshots go to the build's shots folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <set>

#include "scene_find.h"
#include "settle.h"
#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/juice.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/player_panel.h"
#include "ui/menus/title_screen.h"
#include "ui/shell/client.h"
#include "ui/shell/screen_probe.h"
#include "ui/shell/shell_view.h"

namespace vesko {
namespace {

const QString SHOTS = QStringLiteral(VESKO_SHOT_DIR);

using xvfb::name_of;
using xvfb::shown;
using xvfb::walk;

// The shown, enabled buttons under root, in tree order.
std::vector<ButtonBase*> buttons(QGraphicsItem* root) {
    return xvfb::enabled<ButtonBase>(root);
}

// The shown, enabled button showing that text, or nullptr.
ButtonBase* button(QGraphicsItem* root, const QString& text) {
    for (ButtonBase* b : buttons(root))
        if (ScreenProbe::text_of(b) == text) return b;
    return nullptr;
}

// How many different colours a coarse grid of samples of the image shows.
int colours(const QImage& img) {
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); y += 16)
        for (int x = 0; x < img.width(); x += 16) seen.insert(img.pixel(x, y));
    return int(seen.size());
}

// Pixels of a band close to a colour (each channel within 24).
int near(const QImage& img, QRect band, QColor c) {
    int k = 0;
    for (int y = band.top(); y <= band.bottom(); y += 2)
        for (int x = band.left(); x <= band.right(); x += 2) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 24 && std::abs(p.green() - c.green()) < 24 &&
                std::abs(p.blue() - c.blue()) < 24)
                ++k;
        }
    return k;
}

TEST(XvfbTitle, AFreshVeskoOpensOnTheTitle) {
    QTemporaryDir user;
    QDir().mkpath(SHOTS);
    const QString path = QDir(SHOTS).filePath("title_first_run.png");
    QFile::remove(path);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESKO_USER_DIR", user.path());
    env.insert("VESKO_SCREENSHOT", path);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VESKO_EXE), {});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage img(path);
    ASSERT_EQ(img.size(), QSize(1920, 1080));  // full screen on a first run
    EXPECT_GT(colours(img), 8);
    // The yellow game title across the top, where a black window has nothing.
    EXPECT_GT(near(img, QRect(480, 30, 960, 110), Art::pal("amarillo")), 1000);
    EXPECT_EQ(near(img, QRect(0, 300, 100, 400), Art::pal("amarillo")), 0);
}

class XvfbTitleMatch : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("VESKO_TIME_SCALE", "0.05");
        Cfg::reset_prefs();
        Cfg::load_prefs();
        Cfg::tutorial_offered = true;  // the offer has its own tests
        view = std::make_unique<ShellView>(true);
        add_screens(view->host());
        view->setGeometry(80, 60, 1600, 900);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        Juice::start(view.get());
    }
    void TearDown() override {
        Juice::stop();
        view.reset();
        MatchScreen::test_seed.reset();
        Cfg::reset_prefs();
        qunsetenv("VESKO_TIME_SCALE");
    }
    // The X pointer goes to the screen point that shows the item's centre and
    // clicks there, once a just-opened dialog is laid out and shown; false when
    // the item went meanwhile (the table moves on while bots play).
    bool try_click(QGraphicsItem* item) {
        QPointer<QGraphicsObject> o = item ? item->toGraphicsObject() : nullptr;
        for (int k = 0; k < 100 && o && o->effectiveOpacity() < 0.999; ++k) QTest::qWait(10);
        QTest::qWait(10);
        if (!o || !o->isVisible()) return false;
        const QPointF scene = o->mapToScene(o->boundingRect().center());
        const QPoint at = view->viewport()->mapToGlobal(view->mapFromScene(scene));
        const int rc = QProcess::execute(
            "xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        EXPECT_EQ(rc, 0);
        ++clicks;
        QTest::qWait(40);
        return rc == 0;
    }
    void click(QGraphicsItem* item) {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(try_click(item));
    }
    void click(const QString& text) {
        ButtonBase* b = button(view->host().current(), text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        click(b);
    }
    QImage save(const char* file) {
        QTest::qWait(400);             // the screen fade and any pop-in done
        testing::settle(*view, 1000);  // bots may keep the table moving: a short wait
        QDir().mkpath(SHOTS);
        const QImage img = view->grab_screen();
        EXPECT_TRUE(img.save(QDir(SHOTS).filePath(file)));
        EXPECT_EQ(img.size(), QSize(1600, 900)) << file;
        EXPECT_GT(colours(img), 8) << file;
        return img;
    }
    bool wait_for(const QString& screen, int ms) {
        QElapsedTimer t;
        t.start();
        while (view->host().current_name() != screen || view->host().pending()) {
            if (t.elapsed() > ms) return false;
            QTest::qWait(10);
        }
        return true;
    }
    MatchScreen* match() const { return dynamic_cast<MatchScreen*>(view->host().current()); }

    // One decision of the person at seat 0, by a click; false when there is none to make now.
    bool person_step(MatchScreen* m) {
        if (QGraphicsItem* c = shown(m, "choice")) {
            for (ButtonBase* b : buttons(c))
                if (ScreenProbe::text_of(b) != QLatin1String("Cancelar")) {
                    if (!try_click(b)) return false;
                    ++answers;
                    return true;
                }
            return false;
        }
        // Targeting: the first seat that may be chosen.
        for (const auto& [seat, panel] : m->panels)
            if (panel && panel->mode == QLatin1String("target")) {
                if (!try_click(panel)) return false;
                ++targets;
                return true;
            }
        if (m->busy || m->animating || m->game->is_over() || m->viewer != m->game->waiting_for() ||
            !m->game->pending().empty())
            return false;
        QGraphicsItem* pass = shown(m, "pass");
        if (!pass || static_cast<ButtonBase*>(pass->toGraphicsObject())->disabled()) return false;
        for (const Action& a : m->game->legal_actions())
            if (a.type == "play" && a.card)
                if (QGraphicsItem* card = shown(m, "card:" + QString::fromStdString(*a.card))) {
                    if (!try_click(card)) return false;
                    ++cards;
                    return true;
                }
        if (!try_click(pass)) return false;
        ++passes;
        return true;
    }

    std::unique_ptr<ShellView> view;
    int clicks = 0, cards = 0, passes = 0, answers = 0, targets = 0;
};

TEST_F(XvfbTitleMatch, SalirEndsTheRealProgram) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    // Where "Salir" is in the design space, which a first run shows full screen at scale 1.
    view->host().change_screen("title");
    ASSERT_TRUE(wait_for("title", 2000));
    ButtonBase* salir = button(view->host().current(), QStringLiteral("Salir"));
    ASSERT_NE(salir, nullptr);
    const QPoint at = salir->mapToScene(salir->boundingRect().center()).toPoint();
    view->hide();

    QTemporaryDir user;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESKO_USER_DIR", user.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VESKO_EXE), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_EQ(QProcess::execute("xdotool", {"search", "--sync", "--onlyvisible", "--name", "Vesko"}), 0);
    QTest::qWait(1500);  // mapped, drawn and faded in
    EXPECT_EQ(p.state(), QProcess::Running);
    ASSERT_EQ(QProcess::execute(
                  "xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}),
              0);
    const bool ended = p.waitForFinished(10000);
    if (!ended) p.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST_F(XvfbTitleMatch, APersonSetsUpAMatchAgainstThreeBotsPlaysItToTheEndAndComesBack) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    MatchScreen::test_seed = 17;
    view->host().change_screen("title");
    ASSERT_TRUE(wait_for("title", 2000));
    save("title_home.png");
    click(QStringLiteral("Jugar solo"));
    auto* t = dynamic_cast<TitleScreen*>(view->host().current());
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->setup()->isVisible());
    save("title_setup.png");
    click(QStringLiteral("Repartir cartas"));
    ASSERT_TRUE(wait_for("match", 2000));
    const Json want = Json::parse(R"([{"human":true,"style":"equilibrado","av":0},
        {"human":false,"style":"equilibrado","av":1},{"human":false,"style":"equilibrado","av":2},
        {"human":false,"style":"equilibrado","av":3}])");
    EXPECT_EQ(match()->seats, want);
    EXPECT_EQ(match()->viewer, 0);

    QElapsedTimer clock;
    clock.start();
    bool turn_shot = false;
    while (view->host().current_name() != "end" && clock.elapsed() < 150000) {
        QTest::qWait(10);
        MatchScreen* m = match();
        if (!m) continue;
        if (!turn_shot && m->hand_visible && m->viewer == m->game->waiting_for() && !m->busy &&
            m->game->pending().empty()) {
            save("title_match_turn.png");
            turn_shot = true;
            continue;
        }
        person_step(m);
    }
    if (MatchScreen* m = match()) {
        QString shown_buttons;
        walk(m, [&](QGraphicsItem* i) {
            if (name_of(i) == QLatin1String("choice"))
                shown_buttons += QStringLiteral(" choice(opacity %1, %2 children)")
                                     .arg(i->effectiveOpacity())
                                     .arg(i->childItems().size());
            if (auto* b = dynamic_cast<ButtonBase*>(i->toGraphicsObject()))
                shown_buttons +=
                    QStringLiteral(" [%1%2]").arg(ScreenProbe::text_of(b), b->disabled() ? "-" : "");
        });
        for (const auto& [seat, panel] : m->panels)
            shown_buttons +=
                QStringLiteral(" panel%1:%2").arg(seat).arg(panel ? panel->mode : QStringLiteral("gone"));
        view->grab_screen().save(QDir(SHOTS).filePath("title_stuck.png"));
        ADD_FAILURE() << "stuck: over " << m->game->is_over() << ", waiting for " << m->game->waiting_for()
                      << ", busy " << m->busy << ", pending " << m->game->pending().dump() << ", buttons"
                      << shown_buttons.toStdString() << ", " << clicks << " clicks, " << targets
                      << " targets";
    }
    ASSERT_EQ(view->host().current_name(), "end") << clicks << " clicks";
    EXPECT_GT(cards + passes, 0);
    EXPECT_EQ(Cfg::result.value("stats", Json::array()).size(), 4u);
    save("title_end.png");
    click(QStringLiteral("Título"));
    ASSERT_TRUE(wait_for("title", 2000));
    // Back on the home view of a fresh title.
    auto* again = dynamic_cast<TitleScreen*>(view->host().current());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->home()->isVisible());
    EXPECT_FALSE(again->setup()->isVisible());
    save("title_again.png");
    std::printf("[ title ] %d clicks: %d cards, %d passes, %d targets, %d dialog answers, %lld ms of play\n",
                clicks, cards, passes, targets, answers, static_cast<long long>(clock.elapsed()));
}

}  // namespace
}  // namespace vesko
