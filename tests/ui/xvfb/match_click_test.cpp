// A local match in a real window under Xvfb, played to its end by the X
// pointer alone: every click is `xdotool mousemove X Y click 1` at the screen
// point where the view shows the element ScreenProbe found. Two people and a
// bot, so the hand-over shows too; screenshots of a turn and of a hand-over go
// to the build's shots folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <functional>

#include "settle.h"
#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/juice.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/player_panel.h"
#include "ui/shell/scene_find.h"
#include "ui/shell/screen_probe.h"
#include "ui/shell/shell_view.h"

namespace vesko {
namespace {

const QString SHOTS = QStringLiteral(VESKO_SHOT_DIR);

using scene::shown;
using scene::walk;

// The shown, enabled buttons under root, in tree order.
std::vector<Button*> buttons(QGraphicsItem* root) {
    return scene::enabled<Button>(root);
}

class XvfbMatch : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("VESKO_TIME_SCALE", "0.05");
        Cfg::reset_prefs();
        Cfg::load_prefs();
        view = std::make_unique<ShellView>(true);
        view->host().add("match", [] { return new MatchScreen(); });
        view->host().add("end", [] { return new Screen("end"); });
        view->host().add("title", [] { return new Screen("title"); });
        // A window smaller than the design space, so clicks go through the view's scaling.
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
    // The X pointer goes to the screen point that shows the item's centre and clicks there.
    void click(QGraphicsItem* item) {
        // A dialog that has just opened takes clicks once it is laid out and shown.
        QPointer<QGraphicsObject> o = item->toGraphicsObject();
        for (int k = 0; k < 100 && o && o->effectiveOpacity() < 0.999; ++k) QTest::qWait(10);
        QTest::qWait(10);
        // The table moves on while bots play: an item gone meanwhile is simply not clicked,
        // and the loop looks again.
        if (!o || !o->isVisible()) return;
        const QPointF scene = item->mapToScene(item->boundingRect().center());
        const QPoint at = view->viewport()->mapToGlobal(view->mapFromScene(scene));
        const int rc = QProcess::execute(
            "xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        ASSERT_EQ(rc, 0);
        ++clicks;
        QTest::qWait(40);  // the X events arrive and the screen answers
    }
    QImage save(const char* file) {
        QTest::qWait(300);             // a few frames, any pop-in done
        testing::settle(*view, 1000);  // bots may keep the table moving: a short wait
        QDir().mkpath(SHOTS);
        const QImage img = view->grab_screen();
        EXPECT_TRUE(img.save(QDir(SHOTS).filePath(file)));
        return img;
    }
    MatchScreen* match() const { return dynamic_cast<MatchScreen*>(view->host().current()); }

    std::unique_ptr<ShellView> view;
    int clicks = 0;
};

TEST_F(XvfbMatch, TwoPeopleAndABotPlayALocalMatchToTheEndWithClicksOnly) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    Cfg::seats = Json::array({{{"human", true}, {"style", "equilibrado"}},
                              {{"human", true}, {"style", "equilibrado"}},
                              {{"human", false}, {"style", "agresivo"}}});
    MatchScreen::test_seed = 31;
    view->host().change_screen("match");
    QImage turn_shot, handover_shot;
    int handovers = 0, cards = 0, passes = 0, answers = 0;
    QElapsedTimer t;
    t.start();
    while (view->host().current_name() != "end" && t.elapsed() < 180000) {
        QTest::qWait(10);
        MatchScreen* m = match();
        if (!m) continue;
        if (QGraphicsItem* h = shown(m, "handover")) {
            if (handover_shot.isNull()) {
                handover_shot = save("match_handover.png");
                continue;
            }
            if (auto b = buttons(h); !b.empty()) {
                click(b.front());
                ++handovers;
            }
            continue;
        }
        if (QGraphicsItem* c = shown(m, "choice")) {
            for (Button* b : buttons(c))
                if (b->text() != QLatin1String("Cancelar")) {
                    click(b);
                    ++answers;
                    break;
                }
            continue;
        }
        // Targeting: the first seat that may be chosen (the click redraws the panels).
        PlayerPanel* target = nullptr;
        for (const auto& [seat, panel] : m->panels)
            if (!target && panel && panel->mode == QLatin1String("target")) target = panel;
        if (target) {
            click(target);
            continue;
        }
        if (m->busy || m->animating || m->game->is_over() || m->viewer < 0 ||
            m->viewer != m->game->waiting_for() || !m->game->pending().empty())
            continue;
        QGraphicsItem* pass = shown(m, "pass");
        if (!pass || static_cast<Button*>(pass->toGraphicsObject())->disabled()) continue;
        if (turn_shot.isNull() && m->hand_visible) {
            turn_shot = save("match_turn.png");
            continue;
        }
        QGraphicsItem* card = nullptr;
        for (const Action& a : m->game->legal_actions())
            if (a.type == "play" && a.card && (card = shown(m, "card:" + QString::fromStdString(*a.card))))
                break;
        if (card) {
            click(card);
            ++cards;
        } else {
            click(pass);
            ++passes;
        }
    }
    ASSERT_EQ(view->host().current_name(), "end") << clicks << " clicks";
    EXPECT_TRUE(Cfg::result.contains("winner"));
    EXPECT_EQ(Cfg::result.value("stats", Json::array()).size(), 3u);
    EXPECT_GE(handovers, 2);
    EXPECT_GT(cards, 0);
    EXPECT_GT(passes, 0);
    ASSERT_FALSE(turn_shot.isNull() || handover_shot.isNull());
    // The hand-over hides the table behind the opaque crypt colour.
    const QImage& h = handover_shot;
    const QRgb cripta = Art::pal("cripta").rgb();
    EXPECT_EQ(h.pixel(4, h.height() - 4), cripta);
    EXPECT_EQ(h.pixel(h.width() - 4, h.height() / 2), cripta);
    std::printf("[ match ] %d clicks: %d hand-overs, %d cards, %d passes, %d dialog answers, %lld ms\n",
                clicks, handovers, cards, passes, answers, static_cast<long long>(t.elapsed()));
}

}  // namespace
}  // namespace vesko
