// The decision dialogs and click flows of the match screen, on a local match
// whose person is handed the cards a case needs at the start of a turn: what
// plays at once and what asks first, the confirmations, targeting and how it
// ends, and which dialog an answer or Escape reaches.
#include <gtest/gtest.h>

#include "core/card.h"
#include "match_fixture.h"
#include "ui/kit/ui.h"
#include "ui/match/match_labels.h"
#include "ui/match/player_panel.h"

namespace vesko::testing {
namespace {

QString card_name(const char* id) {
    return MatchLabels::card_name(id);
}

class MatchDialogsTest : public MatchTest {
  protected:
    // A match of one person and `bots` bots at the person's first free turn,
    // with that hand in place of the dealt one.
    MatchScreen* turn_with(const std::vector<std::string>& hand, int bots = 1,
                           const Json& opts = Json::object(), int av = -1) {
        Json seats = Json::array({seat(true, "equilibrado", av)});
        for (int i = 0; i < bots; ++i) seats.push_back(seat(false));
        MatchScreen* m = open(seats, 6, opts);
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        EXPECT_TRUE(wait_until(
            [&] {
                return m->game->waiting_for() == 0 && m->game->pending().empty() && !m->busy &&
                       !m->animating && button("Pasar turno") && !button("Pasar turno")->disabled();
            },
            5000));
        auto& cards = dynamic_cast<LocalGame*>(m->game)->engine().players[0].hand;
        cards.clear();
        for (const std::string& id : hand) cards.push_back(*Card::of(id));
        m->_refresh();
        spin(10);
        return m;
    }
    // Presses the dialog button of that text once it is laid out and shown.
    bool press(const QString& text) {
        if (!wait_until([&] { return button(text) != nullptr; }, 2000)) return false;
        spin(20);
        if (!button(text)) return false;
        click(button(text));
        return true;
    }
    // Clicks the shown hand card of that id.
    void play(const char* id) { click(shown(QStringLiteral("card:") + id)); }
    // The choice dialog shown now, once it has had time to open.
    QGraphicsItem* dialog() {
        wait_until([&] { return shown("choice") != nullptr; }, 500);
        spin(10);
        return shown("choice");
    }
    bool says(const QString& text) const {
        return !ScreenProbe::by_text(view->host().current(), text).empty();
    }
    // The texts of the dialog's buttons, in order.
    std::vector<QString> options() {
        std::vector<QString> out;
        if (QGraphicsItem* d = dialog())
            for (Button* b : buttons_under(d)) out.push_back(b->text());
        return out;
    }
    std::map<int, QString> modes(MatchScreen* m) const {
        std::map<int, QString> out;
        for (const auto& [seat, panel] : m->panels)
            if (panel) out[seat] = panel->mode;
        return out;
    }
    // Whether seat 0's last logged action plays that card.
    static bool played(const char* id) {
        const QStringList lines = log_lines().filter(QStringLiteral("> j0 "));
        return !lines.isEmpty() && lines.last().contains(QStringLiteral("\"card\":\"%1\"").arg(id));
    }
};

// A card with a single legal play goes at once; a viewer without hands is
// asked first, every time.
TEST_F(MatchDialogsTest, ACardWithOneLegalPlayGoesWithoutADialogUnlessTheHandsAreLost) {
    for (const bool hands : {true, false}) {
        SCOPED_TRACE(hands ? "with hands" : "without hands");
        MatchScreen* m = turn_with({"garra"}, 1, hands ? Json::object() : Json{{"lost", {{"0", {"manos"}}}}});
        ASSERT_NE(m, nullptr);
        int plays = 0;
        for (const Action& a : m->game->legal_actions()) plays += a.type == "play" && a.card == "garra";
        ASSERT_EQ(plays, 1);
        const int before = action_lines(0);
        play("garra");
        if (!hands) {
            ASSERT_NE(dialog(), nullptr);
            EXPECT_TRUE(says("Te tiemblan las manos. ¿Confirmas jugar " + card_name("garra") + "?"));
            EXPECT_TRUE(says("Sin Manos a veces la carta cae sobre otro jugador al azar."));
            EXPECT_EQ(options(), (std::vector<QString>{"Sí, jugar", "Cancelar"}));
            EXPECT_EQ(action_lines(0), before);
            ASSERT_TRUE(press("Sí, jugar"));
        } else {
            spin(20);
            EXPECT_FALSE(shown("choice"));
        }
        ASSERT_TRUE(wait_until([&] { return action_lines(0) == before + 1; }, 3000));
        EXPECT_TRUE(played("garra"));
    }
}

// A solo pact: how it is resolved, then the pact's confirmation with its
// rules and rescue, then, without hands, the trembling hands' one.
TEST_F(MatchDialogsTest, APactAsksHowItResolvesThenItsConfirmationThenTheHands) {
    for (const bool hands : {true, false}) {
        SCOPED_TRACE(hands ? "with hands" : "without hands");
        MatchScreen* m =
            turn_with({"sangrefresca"}, 1, hands ? Json::object() : Json{{"lost", {{"0", {"manos"}}}}});
        ASSERT_NE(m, nullptr);
        const int before = action_lines(0);
        play("sangrefresca");
        ASSERT_NE(dialog(), nullptr);
        EXPECT_TRUE(says("¿Cómo se resuelve?"));
        const auto ways = options();
        ASSERT_GE(ways.size(), 3u);
        EXPECT_EQ(ways.front(), "Resolver sin Casino");
        EXPECT_EQ(ways.back(), "Cancelar");
        ASSERT_TRUE(press("Resolver sin Casino"));
        ASSERT_TRUE(wait_until([&] { return button("Sí, hipotecar y jugar") != nullptr; }, 2000));
        Action plain("play");
        plain.card = "sangrefresca";
        EXPECT_TRUE(says("¿Cerrar el pacto «" + card_name("sangrefresca") + "»?"));
        EXPECT_TRUE(says(MatchLabels::pact_text("sangrefresca", plain, [m](int s) { return m->_jn(s); })));
        EXPECT_EQ(options(), (std::vector<QString>{"Sí, hipotecar y jugar", "Cancelar"}));
        ASSERT_TRUE(press("Sí, hipotecar y jugar"));
        if (!hands) {
            ASSERT_TRUE(wait_until([&] { return button("Sí, jugar") != nullptr; }, 2000));
            EXPECT_TRUE(says("Te tiemblan las manos. ¿Confirmas jugar " + card_name("sangrefresca") + "?"));
            EXPECT_EQ(action_lines(0), before);
            ASSERT_TRUE(press("Sí, jugar"));
        }
        ASSERT_TRUE(wait_until([&] { return action_lines(0) == before + 1; }, 3000));
        EXPECT_TRUE(played("sangrefresca"));
        EXPECT_FALSE(log_lines().filter("> j0 ").last().contains("extra"));  // resolved without the casino
    }
}

TEST_F(MatchDialogsTest, CancellingThePactConfirmationPlaysNothing) {
    MatchScreen* m = turn_with({"sangrefresca"});
    ASSERT_NE(m, nullptr);
    const int before = action_lines(0);
    play("sangrefresca");
    ASSERT_TRUE(press("Resolver sin Casino"));
    ASSERT_TRUE(wait_until([&] { return button("Sí, hipotecar y jugar") != nullptr; }, 2000));
    ASSERT_TRUE(press("Cancelar"));
    ASSERT_TRUE(wait_until([&] { return !m->busy && !shown("choice"); }, 2000));
    spin(50);
    EXPECT_EQ(action_lines(0), before);
    EXPECT_EQ(m->game->waiting_for(), 0);
}

// The casino button asks for the game before anything else, then, for a bet
// against the dealer, the bet's confirmation.
TEST_F(MatchDialogsTest, TheCasinoButtonAsksTheGameFirst) {
    MatchScreen* m = turn_with({"dadocargado"});
    ASSERT_NE(m, nullptr);
    std::vector<QString> games;
    std::string house;  // a game played against the dealer
    for (const Action& a : m->game->legal_actions()) {
        if (a.type != "casino") continue;
        const QString g = "Casino: " + MatchLabels::game_name(*a.game);
        if (std::find(games.begin(), games.end(), g) == games.end()) games.push_back(g);
        if (!a.target && house.empty()) house = *a.game;
    }
    ASSERT_FALSE(games.empty());
    ASSERT_FALSE(house.empty());
    ASSERT_TRUE(button("Casino"));
    click(button("Casino"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(says("Apuesta 1 alma en el Casino"));
    games.push_back("Cancelar");
    EXPECT_EQ(options(), games);
    const int before = action_lines(0);
    ASSERT_TRUE(press("Casino: " + MatchLabels::game_name(house)));
    ASSERT_TRUE(wait_until([&] { return button("Sí, apostar 1 alma") != nullptr; }, 2000));
    EXPECT_TRUE(says("¿Apostar 1 alma?"));
    EXPECT_TRUE(says(MatchLabels::game_name(house) + " contra el Tallador. " + MatchLabels::game_rule(house) +
                     " Si pierdes, pierdes almas (si te quedas sin ellas, quedas eliminado)."));
    EXPECT_EQ(action_lines(0), before);
    ASSERT_TRUE(press("Sí, apostar 1 alma"));
    ASSERT_TRUE(wait_until([&] { return action_lines(0) == before + 1; }, 3000));
    EXPECT_TRUE(
        log_lines().filter("> j0 ").last().contains(QString::fromStdString("\"game\":\"" + house + "\"")));
}

// Targeting marks the seats that may be chosen; a click on a dimmed panel
// ends it with nothing chosen, exactly as Escape does; a marked seat plays.
TEST_F(MatchDialogsTest, TargetingEndsOnADimmedPanelOrEscapeAndPlaysOnAMarkedSeat) {
    enum End { DIMMED, ESCAPE, MARKED };
    for (const End end : {DIMMED, ESCAPE, MARKED}) {
        SCOPED_TRACE(end == DIMMED ? "dimmed panel" : end == ESCAPE ? "escape" : "marked panel");
        MatchScreen* m = turn_with({"garra"}, 2);
        ASSERT_NE(m, nullptr);
        const int before = action_lines(0);
        play("garra");
        spin(20);
        EXPECT_FALSE(shown("choice"));
        EXPECT_TRUE(m->busy);
        EXPECT_EQ(modes(m), (std::map<int, QString>{{0, "dim"}, {1, "target"}, {2, "target"}}));
        EXPECT_TRUE(says("Elige objetivo para " + card_name("garra") +
                         ": haz clic en un jugador resaltado (Esc cancela)."));
        if (end == DIMMED) click(m->panel_of(0));
        if (end == ESCAPE) pointer->key(Qt::Key_Escape);
        if (end == MARKED) click(m->panel_of(2));
        ASSERT_TRUE(wait_until([&] { return !m->busy; }, 2000));
        if (end == MARKED) {
            ASSERT_TRUE(wait_until([&] { return action_lines(0) == before + 1; }, 3000));
            EXPECT_TRUE(played("garra"));
            EXPECT_TRUE(log_lines().filter("> j0 ").last().contains("\"target\":2"));
            continue;
        }
        spin(50);
        EXPECT_EQ(action_lines(0), before);
        EXPECT_FALSE(shown("choice"));
        EXPECT_EQ(modes(m), (std::map<int, QString>{{0, "active"}, {1, "normal"}, {2, "normal"}}));
        EXPECT_FALSE(says("Elige objetivo para " + card_name("garra") +
                          ": haz clic en un jugador resaltado (Esc cancela)."));
        // The turn goes on: the same card can be played again.
        play("garra");
        spin(20);
        EXPECT_TRUE(m->busy);
    }
}

// The targeted ability: the rival by a click, then the confirmation of the
// point it costs.
TEST_F(MatchDialogsTest, TheAbilityAsksTheRivalThenConfirms) {
    MatchScreen* m = turn_with({}, 2, Json::object(), 10);  // Umbra
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->game->view(0).players[0].char_id, "umbra");
    const QString ability = QString::fromUtf8(Avatar::ABILITIES[10].first.data());
    ASSERT_TRUE(m->ui_nodes.count("ability") && m->ui_nodes.at("ability"));
    const int before = action_lines(0);
    click(m->ui_nodes.at("ability").data());
    spin(20);
    EXPECT_TRUE(says("Elige rival para " + ability + ": haz clic en un jugador resaltado (Esc cancela)."));
    EXPECT_EQ(modes(m), (std::map<int, QString>{{0, "dim"}, {1, "target"}, {2, "target"}}));
    click(m->panel_of(1));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(says("¿Usar «" + ability + "» contra " + m->_jn(1) + "?"));
    EXPECT_EQ(options(), (std::vector<QString>{"Sí, gastar 1 PA", "Cancelar"}));
    EXPECT_EQ(action_lines(0), before);
    ASSERT_TRUE(press("Sí, gastar 1 PA"));
    ASSERT_TRUE(wait_until([&] { return action_lines(0) == before + 1; }, 3000));
    EXPECT_TRUE(log_lines().filter("> j0 ").last().endsWith(R"({"target":1,"type":"ability"})"));
}

// Every dialog takes only the answers addressed to it: an answer meant for
// an earlier dialog of the chain, or any stray value, leaves it asking.
TEST_F(MatchDialogsTest, AStaleAnswerNeverReachesANewerDialog) {
    MatchScreen* m = turn_with({"sangrefresca"});
    ASSERT_NE(m, nullptr);
    const int before = action_lines(0);
    play("sangrefresca");
    ASSERT_NE(dialog(), nullptr);
    const uint64_t first = m->open_dialog();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(press("Resolver sin Casino"));
    ASSERT_TRUE(wait_until([&] { return button("Sí, hipotecar y jugar") != nullptr; }, 2000));
    const uint64_t second = m->open_dialog();
    EXPECT_NE(second, first);
    // What the confirmation would take as a yes, sent for the first dialog, then unaddressed.
    m->_choice.send(MatchScreen::addressed(first, Json(true)));
    spin(30);
    m->_choice.send(Json(true));
    spin(30);
    EXPECT_EQ(m->open_dialog(), second);
    EXPECT_TRUE(button("Sí, hipotecar y jugar"));
    EXPECT_EQ(action_lines(0), before);
    // Its own answer still reaches it.
    m->_choice.send(MatchScreen::addressed(second, Json()));
    ASSERT_TRUE(wait_until([&] { return !m->busy && !shown("choice"); }, 2000));
    spin(50);
    EXPECT_EQ(action_lines(0), before);
}

// Escape reaches only the topmost dialog: under the exit dialog or the
// settings it cancels neither a dialog nor the targeting.
TEST_F(MatchDialogsTest, EscapeUnderAnotherDialogDoesNothing) {
    enum Over { EXIT, SETTINGS };
    for (const bool targeting : {false, true})
        for (const Over over : {EXIT, SETTINGS}) {
            SCOPED_TRACE(std::string(targeting ? "targeting" : "dialog") +
                         (over == EXIT ? " under exit" : " under settings"));
            MatchScreen* m = turn_with({targeting ? "garra" : "sangrefresca"}, 2);
            ASSERT_NE(m, nullptr);
            play(targeting ? "garra" : "sangrefresca");
            spin(20);
            ASSERT_TRUE(m->busy);
            ASSERT_TRUE(targeting || dialog());
            QPointer<ModalRoot> settings;
            if (over == EXIT) {
                // While targeting the exit button is in reach; over a dialog, the settings' exit entry opens
                // it.
                if (targeting)
                    click(button("Salir"));
                else
                    m->_on_exit();
                ASSERT_TRUE(wait_until([&] { return shown("exit_dialog") != nullptr; }, 1000));
            } else {
                settings = Ui::settings(m->modal_layer, OverlaySet{}, [] {});
                spin(20);
            }
            const uint64_t asking = m->open_dialog();
            pointer->key(Qt::Key_Escape);
            spin(50);
            EXPECT_TRUE(m->busy);
            EXPECT_EQ(m->open_dialog(), asking);
            EXPECT_EQ(modes(m)[1], targeting ? "target" : "normal");
            // Once the other dialog is gone, Escape cancels.
            if (over == EXIT) {
                ASSERT_TRUE(press("Seguir jugando"));
            } else {
                settings->close();
            }
            spin(30);
            pointer->key(Qt::Key_Escape);
            ASSERT_TRUE(wait_until([&] { return !m->busy; }, 2000));
            EXPECT_FALSE(shown("choice"));
            EXPECT_EQ(m->game->waiting_for(), 0);
        }
}

}  // namespace
}  // namespace vesko::testing
