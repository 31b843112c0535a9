// Smoke runs of the match screen: whole local matches driven through the
// screen as a person would, with the shell clock sped up.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "kit_fixture.h"
#include "ui/kit/cfg.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/shell/screen_probe.h"

namespace vesko::testing {

namespace {

class MatchSmoke : public KitTest {
  protected:
    void SetUp() override {
        qputenv("VESKO_TIME_SCALE", "0.01");
        KitTest::SetUp();
        view->host().add(QStringLiteral("match"), [] { return new MatchScreen(); });
        MatchScreen::test_seed = 7;
        Cfg::tutorial_offered = true;
        Cfg::result = Json::object();
    }
    void TearDown() override {
        MatchScreen::test_seed.reset();
        MatchScreen::test_opts = Json::object();
        Cfg::seats = Json::array();
        KitTest::TearDown();
        qunsetenv("VESKO_TIME_SCALE");
    }
    MatchScreen* match() const { return dynamic_cast<MatchScreen*>(screen()); }
    void open(const Json& seats) {
        Cfg::seats = seats;
        view->host().change_screen(QStringLiteral("match"));
        spin(40);
        ASSERT_NE(match(), nullptr);
    }
    // Clicks the first button of the open plain dialog; false when none is open.
    bool answer_dialog() {
        QGraphicsItem* dialog = ScreenProbe::by_name(match(), QStringLiteral("choice"));
        if (!dialog || !dialog->isVisible()) return false;
        std::function<QGraphicsItem*(QGraphicsItem*)> first = [&](QGraphicsItem* it) -> QGraphicsItem* {
            if (auto* b = dynamic_cast<Button*>(it);
                b && b->isVisible() && b->text() != QStringLiteral("Cancelar"))
                return b;
            for (QGraphicsItem* c : it->childItems())
                if (QGraphicsItem* f = first(c)) return f;
            return nullptr;
        };
        QGraphicsItem* b = first(dialog);
        return b && ScreenProbe::click(b, view.get());
    }
};

TEST_F(MatchSmoke, BotsOnlyMatchEndsWithAResultAndStaysWhenTheEndScreenIsUnknown) {
    open(Json::array({{{"human", false}, {"style", "agresivo"}}, {{"human", false}, {"style", "prudente"}}}));
    EXPECT_EQ(match()->viewer, 0);
    QElapsedTimer t;
    t.start();
    while (Cfg::result.empty() && t.elapsed() < 60000) spin(20);
    ASSERT_FALSE(Cfg::result.empty());
    EXPECT_EQ(Cfg::result["stats"].size(), 2u);
    EXPECT_TRUE(Cfg::result.contains("rounds"));
    EXPECT_EQ(Cfg::result["winner"], match()->game->winner());
    spin(50);
    EXPECT_EQ(view->host().current_name(), QStringLiteral("match"));
    EXPECT_EQ(ScreenProbe::by_name(match(), QStringLiteral("handover")), nullptr);
}

TEST_F(MatchSmoke, OneHumanPlaysAWholeMatchWithTheMouseAlone) {
    open(Json::array({{{"human", true}, {"style", "equilibrado"}}, {{"human", false}, {"style", "azar"}}}));
    ASSERT_EQ(match()->viewer, 0);
    QElapsedTimer t;
    t.start();
    int clicks = 0;
    while (Cfg::result.empty() && t.elapsed() < 120000) {
        spin(10);
        MatchScreen* m = match();
        if (answer_dialog()) {
            ++clicks;
            continue;
        }
        // On the person's turn: the first playable card, else the pass button.
        if (m->game->waiting_for() == 0 && m->game->pending().empty() && !m->game->is_over()) {
            QGraphicsItem* pass = ScreenProbe::by_name(m, QStringLiteral("pass"));
            if (pass && ScreenProbe::click(pass, view.get())) ++clicks;
        }
    }
    ASSERT_FALSE(Cfg::result.empty());
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(ScreenProbe::by_name(match(), QStringLiteral("handover")), nullptr);
}

TEST_F(MatchSmoke, GarbleIsFixedAndKeepsSpaces) {
    const QString t = QStringLiteral("Haz 2 de daño a un rival.");
    const QString g = MatchScreen::garble(t);
    EXPECT_EQ(g, MatchScreen::garble(t));
    ASSERT_EQ(g.size(), t.size());
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == ' ') {
            EXPECT_EQ(g[i], QChar(' '));
        } else if (g[i] != t[i]) {
            EXPECT_TRUE(QStringLiteral("#%&?~").contains(g[i]));
        }
    }
    EXPECT_NE(g, t);
}

}  // namespace

}  // namespace vesko::testing
