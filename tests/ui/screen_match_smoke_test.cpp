// Smoke runs of the match screen: whole local matches driven through the
// screen as a person would, with the shell clock sped up.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <set>

#include "core/card.h"
#include "core/rng.h"
#include "kit_fixture.h"
#include "ui/kit/cfg.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/player_panel.h"
#include "ui/shell/screen_probe.h"

namespace vesko::testing {

namespace {

// Runs each match with a fixed seed and a shell clock at 1 %, and registers no screen but the
// match itself, so a request for another one finds nothing to open.
class MatchSmoke : public KitTest {
  protected:
    void SetUp() override {
        // Set before the base set-up, so whatever is built there already sees the short times.
        qputenv("VESKO_TIME_SCALE", "0.01");
        KitTest::SetUp();
        view->host().add(QStringLiteral("match"), [] { return new MatchScreen(); });
        MatchScreen::test_seed = 7;
        Cfg::tutorial_offered = true;
        // An empty result means the match is still running: the loops below poll it, and a
        // leftover from an earlier test would end them at once.
        Cfg::result = Json::object();
    }
    // The seed, options, seats and time scale are process-wide and would leak into the next test.
    // The scale is unset last, so the base tear-down still runs with it.
    void TearDown() override {
        MatchScreen::test_seed.reset();
        MatchScreen::test_opts = Json::object();
        Cfg::seats = Json::array();
        KitTest::TearDown();
        qunsetenv("VESKO_TIME_SCALE");
    }
    // Null when the current screen is not a match, which open() checks for.
    MatchScreen* match() const { return dynamic_cast<MatchScreen*>(screen()); }
    // The seats must be in Cfg before the screen changes, since the new match starts from them. A
    // seat's place in the array is its player number in the tests below.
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
        // A std::function because the lambda calls itself. It searches depth first and takes the
        // first visible button that is not the cancel one, so an answer goes forward instead of
        // taking the move back.
        std::function<QGraphicsItem*(QGraphicsItem*)> first = [&](QGraphicsItem* it) -> QGraphicsItem* {
            if (auto* b = dynamic_cast<Button*>(it);
                b && b->isVisible() && b->text() != QStringLiteral("Cancelar"))
                return b;
            for (QGraphicsItem* c : it->childItems())
                if (QGraphicsItem* f = first(c)) return f;
            return nullptr;
        };
        QGraphicsItem* b = first(dialog);
        // Also false when the dialog has no fitting button or the click is not accepted, so a
        // caller may simply try again on its next pass.
        return b && ScreenProbe::click(b, view.get());
    }
};

TEST_F(MatchSmoke, BotsOnlyMatchEndsWithAResultAndStaysWhenTheEndScreenIsUnknown) {
    open(Json::array({{{"human", false}, {"style", "agresivo"}}, {{"human", false}, {"style", "prudente"}}}));
    // With no person at the table the screen still watches from seat 0, and no hand-over is
    // needed.
    EXPECT_EQ(match()->viewer, 0);
    QElapsedTimer t;
    t.start();
    while (Cfg::result.empty() && t.elapsed() < 60000) spin(20);
    ASSERT_FALSE(Cfg::result.empty());
    EXPECT_EQ(Cfg::result["stats"].size(), 2u);
    EXPECT_TRUE(Cfg::result.contains("rounds"));
    EXPECT_EQ(Cfg::result["winner"], match()->game->winner());
    spin(50);
    // The host knows only the match screen, so the finished match has to stay in place when the
    // next screen cannot be opened.
    EXPECT_EQ(view->host().current_name(), QStringLiteral("match"));
    EXPECT_EQ(ScreenProbe::by_name(match(), QStringLiteral("handover")), nullptr);
}

// The person only passes and answers dialogs, which is enough to bring the match to its end.
TEST_F(MatchSmoke, OneHumanPlaysAWholeMatchWithTheMouseAlone) {
    open(Json::array({{{"human", true}, {"style", "equilibrado"}}, {{"human", false}, {"style", "azar"}}}));
    ASSERT_EQ(match()->viewer, 0);
    QElapsedTimer t;
    t.start();
    int clicks = 0;
    // The limit is real time, as QElapsedTimer ignores the shell's time scale; it stops a stuck
    // match from hanging the run.
    while (Cfg::result.empty() && t.elapsed() < 120000) {
        spin(10);
        MatchScreen* m = match();
        // Dialogs come first: the pass button is tried only in a round where no dialog was
        // answered.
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
    // Shows that the person's clicks took part and the match did not simply run by itself.
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(ScreenProbe::by_name(match(), QStringLiteral("handover")), nullptr);
}

TEST_F(MatchSmoke, TwoPeopleShareTheDeviceThroughTheHandOver) {
    open(Json::array({{{"human", true}, {"style", "equilibrado"}},
                      {{"human", true}, {"style", "equilibrado"}},
                      {{"human", false}, {"style", "azar"}}}));
    // With two people on one device nobody's hand may show at the start, so there is no viewer
    // until someone confirms on the hand-over.
    EXPECT_EQ(match()->viewer, -1);
    QElapsedTimer t;
    t.start();
    int handovers = 0;
    std::set<int> viewers;
    while (Cfg::result.empty() && t.elapsed() < 120000) {
        spin(10);
        MatchScreen* m = match();
        if (QGraphicsItem* h = ScreenProbe::by_name(m, QStringLiteral("handover")); h && h->isVisible()) {
            // Nothing of the table shows through, from the first frame on.
            EXPECT_TRUE(m->panels.empty());
            EXPECT_FALSE(m->casino_layer->isVisible());
            spin(300);  // laid out and popped in: a dialog still fading in takes no click
            // The button carries the name of the player the game waits for, so finding exactly one
            // match also proves that the hand-over addresses the right person.
            const int p = m->game->waiting_for();
            const auto go = ScreenProbe::by_text(h, QStringLiteral("Soy %1: mostrar mi mano").arg(m->_jn(p)));
            ASSERT_EQ(go.size(), 1u);
            ASSERT_TRUE(ScreenProbe::click(go[0], view.get()));
            spin(20);

            // The confirmation makes that player the viewer; only then may the hand be shown.
            EXPECT_EQ(m->viewer, p);
            viewers.insert(p);
            ++handovers;
            continue;
        }
        if (answer_dialog()) continue;
        // Acts only when the viewer is the player to move. A viewer of -1 means the device is
        // between two people.
        if (m->viewer >= 0 && m->game->waiting_for() == m->viewer && m->game->pending().empty() &&
            !m->game->is_over()) {
            EXPECT_TRUE(m->hand_visible);
            if (QGraphicsItem* pass = ScreenProbe::by_name(m, QStringLiteral("pass")))
                ScreenProbe::click(pass, view.get());
        }
    }
    ASSERT_FALSE(Cfg::result.empty());
    // Both people must have confirmed at least once, and the set must not hold 2, because the bot
    // in that seat never gets a hand-over.
    EXPECT_GE(handovers, 2);
    EXPECT_EQ(viewers, (std::set<int>{0, 1}));
}

TEST_F(MatchSmoke, LeavingOnTheTurnAppliesNothingAndTheExitDialogOpensAgain) {
    open(Json::array({{{"human", true}, {"style", "equilibrado"}}, {{"human", false}, {"style", "azar"}}}));
    MatchScreen* m = match();
    QElapsedTimer t;
    t.start();
    while (!(m->game->waiting_for() == 0 && m->game->pending().empty()) && t.elapsed() < 5000) spin(10);
    spin(50);
    // Takes the last item with the text when several match, and returns false when there is none
    // or the click is not accepted.
    const auto click_text = [&](const QString& text) {
        const auto items = ScreenProbe::by_text(m, text);
        return !items.empty() && ScreenProbe::click(items.back(), view.get());
    };
    ASSERT_TRUE(click_text(QStringLiteral("Salir")));
    spin(20);
    ASSERT_NE(ScreenProbe::by_name(m, QStringLiteral("exit_dialog")), nullptr);
    ASSERT_TRUE(click_text(QStringLiteral("Seguir jugando")));
    spin(20);
    // Going back to the game must leave the exit button working, so the dialog is opened a second
    // time before really leaving.
    ASSERT_TRUE(click_text(QStringLiteral("Salir")));
    spin(20);
    ASSERT_TRUE(click_text(QStringLiteral("Salir de la partida")));
    // Measured once leaving is confirmed, while it was the person's turn: any later entry would
    // mean that a move was made for them or that the match ran on.
    const auto before = m->game->log().size();
    spin(200);
    EXPECT_EQ(m->game->log().size(), before);
    // No title screen is registered here: the host refuses and the match stays, stopped.
    EXPECT_EQ(view->host().current_name(), QStringLiteral("match"));
    EXPECT_TRUE(ScreenProbe::by_text(m, QStringLiteral("Pasar turno")).size() <= 1);
}

// Every kind of click a person can make, picked by a seeded generator, until
// the match ends: cards, casino, ability, pass, seat panels, and any button of
// any dialog.
TEST_F(MatchSmoke, RandomClicksFinishWholeMatches) {
    // One seed drives both the match and the choice of clicks, and it is printed on failure so
    // that the run can be tried again.
    for (const int64_t seed : {11, 12}) {
        // The second round would otherwise find the first one's result and stop before its first
        // click.
        Cfg::result = Json::object();
        MatchScreen::test_seed = seed;
        open(Json::array({{{"human", true}, {"style", "equilibrado"}},
                          {{"human", false}, {"style", "agresivo"}},
                          {{"human", false}, {"style", "azar"}}}));
        Rng rng(seed);
        QElapsedTimer t;
        t.start();
        int dialogs = 0;
        while (Cfg::result.empty() && t.elapsed() < 120000) {
            spin(5);
            MatchScreen* m = match();
            if (QGraphicsItem* d = ScreenProbe::by_name(m, QStringLiteral("choice")); d && d->isVisible()) {
                spin(40);
                // Unlike answer_dialog(), this collects the cancel button too, so plays are also
                // begun and taken back at random.
                std::vector<Button*> buttons;
                std::function<void(QGraphicsItem*)> walk = [&](QGraphicsItem* it) {
                    if (auto* b = dynamic_cast<Button*>(it); b && b->isVisible()) buttons.push_back(b);
                    for (QGraphicsItem* c : it->childItems()) walk(c);
                };
                walk(d);
                ASSERT_FALSE(buttons.empty());
                Button* b = buttons[rng.index(buttons.size())];
                // A button in a scrolling list sits two levels below its ScrollBox and may be out
                // of view. Scrolling to 10 above it brings it near the top edge before the click:
                // a button at y 200 asks for a scroll of 190.
                if (auto* sc =
                        dynamic_cast<ScrollBox*>(b->parentItem() ? b->parentItem()->parentItem() : nullptr))
                    sc->set_scroll(b->y() - 10);
                ScreenProbe::click(b, view.get());
                ++dialogs;
                continue;
            }
            if (m->game->waiting_for() != 0 || !m->game->pending().empty() || m->game->is_over()) continue;
            std::vector<QGraphicsItem*> targets;
            for (const auto& [name, node] : m->ui_nodes)
                if (node && name != QStringLiteral("hand")) targets.push_back(node);
            // Seat panels: chosen while targeting, dimmed or not; outside targeting they do nothing.
            for (const auto& [seat, panel] : m->panels)
                if (panel) targets.push_back(panel);
            // There must be at least one target to draw an index from.
            if (targets.empty()) continue;
            // The outcome is ignored on purpose: a click that does nothing is a fair move here,
            // and the loop just picks again.
            ScreenProbe::click(targets[rng.index(targets.size())], view.get());
        }
        ASSERT_FALSE(Cfg::result.empty()) << "seed " << seed;
        // Guards against a run that ended without a single dialog being tried.
        EXPECT_GT(dialogs, 0);
    }
}

TEST_F(MatchSmoke, EscapeCancelsACardDialogAndADoublePassPassesOnce) {
    open(Json::array(
        {{{"human", true}, {"style", "equilibrado"}}, {{"human", false}, {"style", "prudente"}}}));
    MatchScreen* m = match();
    QElapsedTimer t;
    t.start();
    // The table is drawn and no playback runs: the person may act.
    const auto my_turn = [&] {
        return m->ui_nodes.count(QStringLiteral("pass")) && !m->animating && m->game->waiting_for() == 0 &&
               m->game->pending().empty();
    };
    while (!my_turn() && t.elapsed() < 5000) spin(10);
    spin(50);
    ASSERT_TRUE(my_turn());
    // A card with more than one legal play, or a pact, asks before it plays
    // (a dialog, or the choice of a target); Escape takes it back.
    const auto legal = m->game->legal_actions();
    QString playable;
    // Each legal action is one entry, so a card that can be played in two ways appears twice and
    // counts 2. The last card that qualifies is kept.
    for (const Action& a : legal) {
        // The card is optional and has to be checked before it is read below.
        if (a.type != "play" || !a.card) continue;
        const auto plays = std::count_if(legal.begin(), legal.end(), [&](const Action& b) {
            return b.type == "play" && b.card == a.card;
        });
        if (plays > 1 || Cards::def(*a.card)->family == "pacto") playable = QString::fromStdString(*a.card);
    }
    ASSERT_FALSE(playable.isEmpty());
    {
        QGraphicsItem* card = m->ui_nodes.at(QStringLiteral("card:") + playable);
        pointer->click(centre_of(card));
        spin(60);
        // The question may take either form, so a seat panel in target mode counts as much as an
        // open dialog.
        bool targeting = false;
        for (const auto& [seat, panel] : m->panels)
            targeting = targeting || (panel && panel->mode == "target");
        EXPECT_TRUE(targeting || ScreenProbe::by_name(m, QStringLiteral("choice")));
        // The screen stays busy while the question is open. Escape must clear that and leave the
        // turn with the person, or no further move could be made.
        EXPECT_TRUE(m->busy);
        pointer->key(Qt::Key_Escape);
        spin(60);
        EXPECT_FALSE(m->busy);
        EXPECT_FALSE(ScreenProbe::by_name(m, QStringLiteral("choice")));
        EXPECT_TRUE(my_turn());
    }
    const auto count_turns = [&] {
        int k = 0;
        // Counts the turns begun by seat 0. The default of -1 keeps an event without a player from
        // passing as that seat.
        for (const Event& e : m->game->log())
            if (text_of(*e, "t") == "turn" && int_of(*e, "player", -1) == 0) ++k;
        return k;
    };
    const int before = count_turns();
    QGraphicsItem* pass = ScreenProbe::by_name(m, QStringLiteral("pass"));
    ASSERT_NE(pass, nullptr);
    // The point is kept, not the item, because the first click may redraw the table; the second
    // then lands on whatever is there now, as a real double click would.
    const QPointF at = centre_of(pass);
    pointer->click(at);
    pointer->click(at);
    spin(20);
    // With something left to do the pass asks first; its confirmation is clicked twice too.
    if (QGraphicsItem* d = ScreenProbe::by_name(m, QStringLiteral("choice")); d && d->isVisible()) {
        spin(60);
        const auto yes = ScreenProbe::by_text(d, QStringLiteral("Sí, pasar turno"));
        ASSERT_FALSE(yes.empty());
        // Kept as a point for the same reason: the first click may close the dialog and take its
        // button away.
        const QPointF y = centre_of(yes.front());
        pointer->click(y);
        pointer->click(y);
        spin(20);
    }
    pointer->click(at);
    // Wait for the person's next turn: exactly one pass went through.
    t.restart();
    while (!my_turn() && !m->game->is_over() && t.elapsed() < 5000) spin(10);
    ASSERT_FALSE(m->game->is_over());
    // With 1 turn before, the count must now be 2. Had an extra click passed the following turn as
    // well, the wait would have ended one turn later, with 3.
    EXPECT_EQ(count_turns(), before + 1);
}

TEST_F(MatchSmoke, GarbleIsFixedAndKeepsSpaces) {
    const QString t = QStringLiteral("Haz 2 de daño a un rival.");
    const QString g = MatchScreen::garble(t);
    EXPECT_EQ(g, MatchScreen::garble(t));
    // The loop below reads both strings at the same index, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(g.size(), t.size());
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == ' ') {
            EXPECT_EQ(g[i], QChar(' '));
        } else if (g[i] != t[i]) {
            // A character is either kept or replaced by one of these five marks.
            EXPECT_TRUE(QStringLiteral("#%&?~").contains(g[i]));
        }
    }
    EXPECT_NE(g, t);
    // A fixed hash: the same garble in every run, on every platform.
    EXPECT_EQ(g, QStringLiteral("H~z 2 de da%o a un %#val."));
}

}  // namespace

}  // namespace vesko::testing
