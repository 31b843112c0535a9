// The match table as the viewer sees it: whose turn the labels and the hint
// line name, the seat row and the hand, seats that keep who they are, the
// effects of the viewer's lost senses, the blind viewer's cards and their
// garbled text, and names shown as typed.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "core/card_text.h"
#include "match_fixture.h"
#include "paint_log.h"
#include "ui/kit/mixer.h"
#include "ui/match/player_panel.h"
#include "ui/match/text_box.h"
#include "ui/shell/layers.h"

namespace vesko::testing {
namespace {

// The character display names that a panel shows (a tongueless own seat adds " grr").
std::set<QString> names_on(QGraphicsItem* panel) {
    std::set<QString> out;
    for (std::string_view n : Avatar::NAMES) {
        const QString name = QString::fromUtf8(n.data(), int(n.size()));
        if (!ScreenProbe::by_text(panel, name).empty() || !ScreenProbe::by_text(panel, name + " grr").empty())
            out.insert(name);
    }
    return out;
}

class MatchTableTest : public MatchTest {};

// The turn label and the hint line say whose turn it is and what the viewer can do.
TEST_F(MatchTableTest, TurnLabelAndHintFollowTheDecidingSeat) {
    qputenv("VESKO_TIME_SCALE", "1");  // a real 0.55 s bot pause to read the table in
    MatchScreen* m = open(Json::array({seat(true), seat(false)}), 4);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until(
        [&] { return !match()->animating && button("Pasar turno") && !button("Pasar turno")->disabled(); },
        5000));
    const QString me = char_name(m->seats, 0), bot = char_name(m->seats, 1);
    const int pa = m->game->pa();
    EXPECT_FALSE(ScreenProbe::by_text(
                     m, QStringLiteral("Turno de %1 (tú) · PA %2/%3").arg(me).arg(pa).arg(std::max(2, pa)))
                     .empty());
    bool play = false, casino = false, ability = false;
    for (const Action& a : m->game->legal_actions()) {
        play = play || a.type == "play";
        casino = casino || a.type == "casino";
        ability = ability || a.type == "ability";
    }
    const QString turn = !play && !casino && !ability ? "No te queda nada por hacer: pulsa «Pasar turno»."
                         : !play && casino
                             ? "No puedes usar ninguna carta: puedes ir al Casino o pasar el turno."
                             : "Es tu turno: elige una carta de tu mano";
    const bool tip = turn.startsWith("Es tu turno");
    EXPECT_FALSE(ScreenProbe::by_text(m, tip ? turn + " (pasa el ratón para ver qué hace)." : turn).empty());
    EXPECT_EQ(m->ui_nodes.count("casino") > 0, casino);
    if (tip) {
        Cfg::tips = false;
        m->_refresh();
        EXPECT_FALSE(ScreenProbe::by_text(m, turn + ".").empty());
        Cfg::tips = true;
    }
    pass_turn();
    ASSERT_TRUE(wait_until([&] { return m->game->waiting_for() == 1; }, 2000));
    spin(50);
    ASSERT_EQ(m->game->waiting_for(), 1);
    EXPECT_FALSE(ScreenProbe::by_text(m, bot + " está pensando...").empty());
    EXPECT_TRUE(button("Pasar turno")->disabled());
    const int bot_pa = m->game->pa();
    EXPECT_FALSE(
        ScreenProbe::by_text(
            m, QStringLiteral("Turno de %1 · PA %2/%3").arg(bot).arg(bot_pa).arg(std::max(2, bot_pa)))
            .empty());
}

// ---- the table ----

TEST_F(MatchTableTest, SixSeatsLayOutTheRowAndTheHand) {
    Json seats = Json::array();
    for (int i = 0; i < 6; ++i) seats.push_back(seat(false));
    MatchScreen* m = open(seats, 15);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until([&] { return m->panels.size() == 6; }, 3000));
    // Opponents 1..5 from x = 45 to 1875 at y 392; the own seat at the foot.
    for (int k = 0; k < 5; ++k) {
        const QPointF c = m->seat_center(k + 1);
        EXPECT_DOUBLE_EQ(c.x(), 45 + k * 369 + 177) << k;
        EXPECT_DOUBLE_EQ(c.y(), 392 + 123) << k;
    }
    EXPECT_EQ(m->seat_center(0), QPointF(18 + 216, 800 + 123));
    EXPECT_EQ(m->seat_center(9), QPointF(960, 500));
    EXPECT_EQ(m->hand_origin(), QPointF(1000, 924));
    // Named rectangles for the tutorial's ring: the first other seat's panel, the law panel, none.
    ASSERT_NE(m->panel_of(1), nullptr);
    EXPECT_EQ(m->ui_rect("panel_other"), m->panel_of(1)->sceneBoundingRect());
    EXPECT_EQ(m->ui_rect("law"), QRectF(18, 76, 450, 150));
    EXPECT_TRUE(m->ui_rect("no_such_thing").isEmpty());
    EXPECT_EQ(m->panel_of(7), nullptr);
    // Hand spacing at every redraw of the match, whatever the hand size.
    std::set<int> sizes;
    QString failure;
    wait_until([&] { return !match() || match()->game->is_over() || !failure.isEmpty(); }, 8000,
               [&] {
                   MatchScreen* s = match();
                   if (!s || s->panels.empty()) return;
                   const auto cards = hand_cards();
                   const int n = int(s->game->view(0).hand.size());
                   if (int(cards.size()) != n) return;  // between a change and its redraw
                   sizes.insert(n);
                   const double step = n <= 1 ? 192 : std::min(200.0, 868.0 / (n - 1));
                   const double left = 470 + (1060 - (192 + step * (n - 1))) / 2;
                   for (int k = 0; k < n; ++k) {
                       const QRectF r = cards[k]->sceneBoundingRect();
                       if (std::abs(r.left() - (left + k * step)) > 0.51 || std::abs(r.top() - 780) > 44.5)
                           failure =
                               QString("card %1 of %2 at %3,%4").arg(k).arg(n).arg(r.left()).arg(r.top());
                   }
               });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GE(sizes.size(), 2u);
}

TEST_F(MatchTableTest, ASeatKeepsItsCharacterAndNameForTheWholeMatch) {
    MatchScreen* m = open(Json::array({seat(false, "equilibrado", 3), seat(false), seat(false)}), 21);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until([&] { return m->panels.size() == 3; }, 3000));
    std::map<int, std::set<QString>> first;
    for (int i = 0; i < 3; ++i) {
        first[i] = names_on(shown(QStringLiteral("panel:%1").arg(i)));
        ASSERT_EQ(first[i].size(), 1u) << i;
        // The engine plays the character the panel names.
        const std::string id = m->game->view(0).players[i].char_id;
        const auto k = std::find(Avatar::IDS.begin(), Avatar::IDS.end(), id) - Avatar::IDS.begin();
        ASSERT_LT(k, Avatar::CHARS);
        EXPECT_EQ(*first[i].begin(),
                  QString::fromUtf8(Avatar::NAMES[k].data(), int(Avatar::NAMES[k].size())));
    }
    // Another screen rewrites the seat list mid-match: nothing on this table changes.
    Cfg::seats = Json::array({seat(true, "equilibrado", 7), seat(false, "azar", 8), seat(false, "azar", 9)});
    QString failure;
    int redraws = 0;
    QGraphicsItem* last = nullptr;
    wait_until([&] { return !match() || match()->game->is_over() || redraws > 20 || !failure.isEmpty(); },
               5000,
               [&] {
                   MatchScreen* s = match();
                   if (!s || s->panels.size() != 3) return;
                   QGraphicsItem* p0 = shown("panel:0");
                   if (p0 == last) return;
                   last = p0;
                   ++redraws;
                   for (int i = 0; i < 3; ++i)
                       if (names_on(shown(QStringLiteral("panel:%1").arg(i))) != first[i])
                           failure = QStringLiteral("seat %1 renamed").arg(i);
               });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GT(redraws, 3);
}

// ---- lost senses ----

TEST_F(MatchTableTest, EachLostSenseOfTheViewerShowsItsEffect) {
    struct Case {
        Json lost;
        bool eyes, ears, hands_gone, grr;
    };
    const Case cases[] = {
        {Json::array(), false, false, false, false},
        {Json::array({"ojos"}), true, false, false, false},
        {Json::array({"oidos"}), false, true, false, false},
        {Json::array({"lengua"}), false, false, false, true},
        {Json::array({"manos"}), false, false, true, false},
        {Json::array({"ojos", "oidos", "lengua", "manos"}), true, true, true, true},
    };
    const QString bus = QString::fromUtf8(Sfx::BUS.data(), int(Sfx::BUS.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lost.dump());
        MatchScreen* m = open(Json::array({seat(true), seat(false)}), 2, {{"lost", {{"0", c.lost}}}});
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(wait_until([&] { return m->panels.size() == 2; }, 3000));
        EXPECT_EQ(shown("ojos") != nullptr, c.eyes);
        EXPECT_EQ(shown("oidos") != nullptr, c.ears);
        EXPECT_EQ(Mixer::mute(Mixer::bus_index(bus)), c.ears);
        EXPECT_EQ(view->viewport()->cursor().shape() == Qt::BlankCursor, c.hands_gone);
        // The trembling cursor lives on its own layer, which blanks the system pointer.
        const auto layers =
            items_under(m, [](QGraphicsItem* i) { return i->zValue() == Layer::FAKE_CURSOR; });
        ASSERT_EQ(layers.size(), 1u);
        bool trembling = false;
        for (QGraphicsItem* i : layers.front()->childItems()) trembling = trembling || i->isVisible();
        EXPECT_EQ(trembling, c.hands_gone);
        EXPECT_EQ(layers.front()->hasCursor() && layers.front()->cursor().shape() == Qt::BlankCursor,
                  c.hands_gone);
        const QString own = char_name(m->seats, 0);
        EXPECT_EQ(!ScreenProbe::by_text(shown("panel:0"), own + " grr").empty(), c.grr);
        view->host().change_screen("prueba");
        spin(20);
        // Leaving the screen gives the sounds back.
        EXPECT_FALSE(Mixer::mute(Mixer::bus_index(bus)));
    }
}

TEST_F(MatchTableTest, WithoutEyesTheFirstClickReadsACardAndTheSecondPlaysIt) {
    MatchScreen* m = open(Json::array({seat(true), seat(false)}), 2, {{"lost", {{"0", {"ojos"}}}}});
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until(
        [&] { return !match()->animating && button("Pasar turno") && !button("Pasar turno")->disabled(); },
        5000));
    // A card that asks before it plays: more than one legal play, or a pact.
    QGraphicsItem* card = nullptr;
    const auto legal = m->game->legal_actions();
    for (const Action& a : legal) {
        if (a.type != "play" || !a.card) continue;
        const auto plays = std::count_if(legal.begin(), legal.end(), [&](const Action& b) {
            return b.type == "play" && b.card == a.card;
        });
        if ((plays > 1 || Cards::def(*a.card)->family == "pacto") &&
            (card = shown("card:" + QString::fromStdString(*a.card))))
            break;
    }
    ASSERT_NE(card, nullptr) << "seed 2 should deal seat 0 a card that asks before it plays";
    const QString id = name_of(card).mid(5);
    EXPECT_TRUE(m->revealed.empty());
    click(card);
    spin(30);
    EXPECT_FALSE(shown("choice"));
    ASSERT_EQ(m->revealed.size(), 1u);
    EXPECT_TRUE(m->revealed.begin()->endsWith(":" + id));
    click(shown("card:" + id));
    const auto targeting = [&] {
        for (const auto& [seat, panel] : m->panels)
            if (panel && panel->mode == "target") return true;
        return false;
    };
    ASSERT_TRUE(wait_until([&] { return shown("choice") != nullptr || targeting(); }, 2000));
    // Escape backs out of the card's dialog or targeting; the card stays read until the next decision.
    EXPECT_TRUE(targeting() || button("Cancelar"));
    spin(30);
    pointer->key(Qt::Key_Escape);
    ASSERT_TRUE(wait_until([&] { return !shown("choice") && !m->busy; }, 2000));
    EXPECT_EQ(m->revealed.size(), 1u);
    EXPECT_EQ(m->game->waiting_for(), 0);
    pass_turn();
    ASSERT_TRUE(wait_until([&] { return m->game->waiting_for() == 1; }, 2000));
    ASSERT_TRUE(wait_until([&] { return m->game->waiting_for() == 0 && !m->animating; }, 5000));
    spin(30);
    EXPECT_TRUE(m->revealed.empty());
}

// The garbled rules text of a card that a viewer without eyes hovers: the
// substitutions of the garble and nothing else, and the same in another
// process (whose string hashes are seeded differently).
TEST_F(MatchTableTest, AGarbledCardTextIsTheSameInEveryRun) {
    MatchScreen* m = open(Json::array({seat(true), seat(false)}), 2, {{"lost", {{"0", {"ojos"}}}}});
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_until(
        [&] { return !match()->animating && button("Pasar turno") && !button("Pasar turno")->disabled(); },
        5000));
    const auto cards = hand_cards();
    ASSERT_FALSE(cards.empty());
    const std::string id = name_of(cards.front()).mid(5).toStdString();
    const QString real = QString::fromStdString(CardText::info(id).text);
    pointer->move(centre_of(cards.front()));
    spin(150);
    EXPECT_FALSE(ScreenProbe::by_text(m, "Sin Ojos ves borroso: pulsa la carta para leerla.").empty());
    QString garbled;
    for (QGraphicsItem* i : items_under(m, [](QGraphicsItem* i) { return i->isVisible(); })) {
        const QString t = ScreenProbe::text_of(i);
        if (t.size() != real.size() || t == real) continue;
        bool only_garble = true;
        for (int k = 0; k < t.size() && only_garble; ++k)
            only_garble = t[k] == real[k] || (real[k] != ' ' && QStringLiteral("#%&?~").contains(t[k]));
        if (only_garble) garbled = t;
    }
    ASSERT_FALSE(garbled.isEmpty()) << "no garbled text of " << real.toStdString();
    int changed = 0;
    for (int k = 0; k < real.size(); ++k) changed += garbled[k] != real[k];
    EXPECT_GT(changed, real.size() / 10);
    EXPECT_LT(changed, real.size() / 2);
    if (const QByteArray out = qgetenv("VESKO_GARBLE_CHILD"); !out.isEmpty()) {
        QFile f(QString::fromUtf8(out));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbled.toUtf8());
        return;
    }
    QTemporaryDir dir;
    const QString out = dir.filePath("garble.txt");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESKO_GARBLE_CHILD", out);
    env.remove("QT_HASH_SEED");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MatchTableTest.AGarbledCardTextIsTheSameInEveryRun"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), garbled);
}

// A name typed by a person reaches the screen as it was typed and is drawn as
// those very characters, never read as markup.
TEST_F(MatchTableTest, APersonsNameWithMarkupShowsAsPlainText) {
    const QString typed = QStringLiteral("<b>x</b>");
    Cfg::online = true;  // only online seats carry the players' own names
    Json named = seat(true);
    named["name"] = typed.toStdString();
    MatchScreen* m = open(Json::array({named, seat(false)}), 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_jn(0), typed);
    EXPECT_EQ(m->_jn(1), char_name(m->seats, 1));
    // The text items of the screen draw the characters themselves.
    TextBox box(m->_jn(0), 28, Qt::white);
    box.resize(400, 40);
    const PaintLog log = vesko::testing::record(box);
    QString drawn;
    for (const PaintLog::Text& t : log.texts) drawn += t.text;
    EXPECT_EQ(drawn, typed);
}

}  // namespace
}  // namespace vesko::testing
