// The end screen as a person sees it: the verdict and its flare, the
// elimination sentence, the rounds, the table of figures per seat built from
// a hand-made match result, the entrance's timing (stepped, never waited
// for), and where its two buttons lead, the rematch after the guided match included.
#include <gtest/gtest.h>

#include <QGraphicsGridLayout>
#include <algorithm>
#include <tuple>

#include "match_fixture.h"
#include "ui/kit/art.h"
#include "ui/match/end_screen.h"
#include "ui/match/player_panel.h"
#include "ui/match/text_box.h"
#include "ui/shell/clock.h"

namespace vesko::testing {
namespace {

QString char_id(const Json& seats, int i) {
    const std::vector<int> chars = Avatar::of_seats(seats);
    const int a = i < int(chars.size()) ? chars[std::size_t(i)] : i % Avatar::CHARS;
    const std::string_view id = Avatar::IDS[std::size_t(a)];
    return QString::fromUtf8(id.data(), int(id.size()));
}

// The real end screen over the match fixture, on a clock of real seconds so
// that the entrance can be stepped to the millisecond.
class EndScreenTest : public MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        qputenv("VESKO_TIME_SCALE", "1");
        view->host().add(QStringLiteral("end"), [] { return new EndScreen(); });
    }
    void TearDown() override {
        Cfg::death_text.clear();
        MatchTest::TearDown();
    }

    // Opens the end screen on this record, once its entrance runs.
    EndScreen* open_end(const Json& result, const Json& seats, const QString& death = QString(),
                        bool online = false) {
        Cfg::result = result;
        Cfg::seats = seats;
        Cfg::death_text = death;
        Cfg::online = online;
        switches.clear();
        view->host().change_screen(QStringLiteral("end"));
        wait_until(
            [&] {
                auto* e = end();
                return e && e->entrance()->state() == QAbstractAnimation::Running;
            },
            2000);
        return end();
    }
    EndScreen* end() const { return dynamic_cast<EndScreen*>(view->host().current()); }

    // The entrance held at `ms` milliseconds (times only ever moving forward).
    static void at(EndScreen* e, int ms) {
        e->entrance()->pause();
        e->entrance()->setCurrentTime(ms);
    }
    // The entrance played to its end.
    static void settle(EndScreen* e) { at(e, e->entrance()->totalDuration()); }

    static QGraphicsItem* cell(EndScreen* e, int row, int col) {
        QGraphicsLayoutItem* i = e->table()->grid()->itemAt(row, col);
        return i ? i->graphicsItem() : nullptr;
    }
    static QString text(EndScreen* e, int row, int col) { return ScreenProbe::text_of(cell(e, row, col)); }
    // Every shown text under the screen containing `part`.
    std::vector<QString> texts_with(const QString& part) const {
        std::vector<QString> out;
        for (QGraphicsItem* i :
             items_under(view->host().current(), [](QGraphicsItem* i) { return i->isVisible(); }))
            if (const QString t = ScreenProbe::text_of(i); t.contains(part)) out.push_back(t);
        return out;
    }
};

const Json THREE =
    Json::array({seat(true, "equilibrado", 4), seat(false, "agresivo"), seat(false, "prudente")});

Json result_of(int winner, int n = 3) {
    Json stats = Json::array();
    for (int i = 0; i < n; ++i) stats.push_back({{"dmg", i + 1}, {"parts", i}, {"pacts", 0}});
    return {{"winner", winner}, {"stats", stats}, {"rounds", 7}};
}

// ---- the verdict ----

// The winner's name or the Devil's line; the flare is golden or red; the
// crown and the idle portrait only for the winner, the death frame for the rest.
TEST_F(EndScreenTest, TheVerdictNamesTheWinnerOrTheDevil) {
    for (const int winner : {1, -1}) {
        SCOPED_TRACE(winner);
        EndScreen* e = open_end(result_of(winner), THREE);
        ASSERT_NE(e, nullptr);
        const QString verdict = winner >= 0
                                    ? QStringLiteral("¡%1 gana la partida!").arg(char_name(THREE, winner))
                                    : QStringLiteral("Nadie sobrevive: el Diablo se queda con todo.");
        EXPECT_EQ(e->verdict()->text(), verdict);

        // Invisible, then the flare at its height, then its own colour.
        const QColor gold = Art::pal("amarillo");
        const QVector3D flare = winner >= 0 ? EndScreen::FLARE_WON : EndScreen::FLARE_NOBODY;
        at(e, Clock::ms(EndScreen::FLARE_AT) - 1);
        EXPECT_EQ(e->verdict()->opacity(), 0);
        at(e, Clock::ms(EndScreen::FLARE_AT + EndScreen::FLARE));
        EXPECT_DOUBLE_EQ(e->verdict()->opacity(), 1);
        EXPECT_EQ(e->verdict()->color(), Tintable::apply(gold, flare));
        if (winner < 0) {
            EXPECT_GT(e->verdict()->color().red(), 2 * e->verdict()->color().green());
        }
        settle(e);
        EXPECT_EQ(e->verdict()->color(), gold);

        EXPECT_EQ(texts_with(QStringLiteral("★ ganador")).size(), winner >= 0 ? 1u : 0u);
        for (int i = 0; i < 3; ++i) {
            auto* face = dynamic_cast<ArtRect*>(cell(e, i + 1, 0));
            ASSERT_NE(face, nullptr);
            const bool won = i == winner;
            const QString id =
                char_id(THREE, i) + (won ? QStringLiteral("_idle") : QStringLiteral("_muerte"));
            EXPECT_EQ(face->id(), id) << i;
            EXPECT_EQ(&face->image(), &Art::texture(id, won ? 0 : 3)) << i;
            EXPECT_EQ(face->size(), QSizeF(64, 64));
            EXPECT_EQ(text(e, i + 1, 1).endsWith(QStringLiteral("  ★ ganador")), won) << i;
        }
    }
}

// The sentence of the local player's elimination shows under the verdict only when there is one.
TEST_F(EndScreenTest, TheEliminationSentenceShowsOnlyWhenThereIsOne) {
    const QString death = QStringLiteral("Te eliminó el Hambre del Diablo");
    for (const QString& text : {death, QString()}) {
        SCOPED_TRACE(text.toStdString());
        EndScreen* e = open_end(result_of(2), THREE, text);
        ASSERT_NE(e, nullptr);
        settle(e);
        const auto found = ScreenProbe::by_text(e, death);
        ASSERT_EQ(found.size(), text.isEmpty() ? 0u : 1u);
        EXPECT_EQ(e->elements().size(), text.isEmpty() ? 3u : 4u);
        if (!text.isEmpty()) {
            auto* box = dynamic_cast<TextBox*>(found.front());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->color(), QColor(0xe8, 0x40, 0x2a));
            EXPECT_EQ(e->elements().front(), box);  // right under the verdict
        }
        EXPECT_EQ(ScreenProbe::by_text(e, QStringLiteral("Rondas jugadas: 7")).size(), 1u);
    }
}

// ---- the table ----

// A header row and one row per entry of `stats`, in seat order: names with
// " (bot)" for bot seats, figures as whole numbers, 0 where an entry says nothing.
TEST_F(EndScreenTest, TheTableHasARowPerEntryWithMissingFiguresCountedZero) {
    const Json stats = Json::array({{{"dmg", 5}, {"parts", 1}, {"pacts", 2}},
                                    {{"dmg", 3}},
                                    Json::object(),
                                    {{"dmg", 2.0}, {"parts", "x"}, {"pacts", 1}}});
    EndScreen* e = open_end({{"winner", 0}, {"stats", stats}, {"rounds", 4}}, THREE);
    ASSERT_NE(e, nullptr);
    QGraphicsGridLayout* grid = e->table()->grid();
    ASSERT_EQ(grid->rowCount(), 5);
    ASSERT_EQ(grid->columnCount(), 5);

    EXPECT_EQ(text(e, 0, 0), QString());
    const QStringList header = {QStringLiteral("Jugador"), QStringLiteral("Daño causado"),
                                QStringLiteral("Sentidos perdidos"), QStringLiteral("Pactos cumplidos")};
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(text(e, 0, c), header[c - 1]);
        auto* l = dynamic_cast<Label*>(cell(e, 0, c));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->color(), Art::pal("naranja"));
    }

    // Seat 3 is past the seat records: a bot with the character of its index.
    const std::string_view fourth = Avatar::name_of(3);
    const std::vector<std::tuple<QString, QString, QString, QString>> rows = {
        {char_name(THREE, 0) + QStringLiteral("  ★ ganador"), "5", "1", "2"},
        {char_name(THREE, 1) + QStringLiteral(" (bot)"), "3", "0", "0"},
        {char_name(THREE, 2) + QStringLiteral(" (bot)"), "0", "0", "0"},
        {QString::fromUtf8(fourth.data(), int(fourth.size())) + QStringLiteral(" (bot)"), "2", "0", "1"},
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        SCOPED_TRACE(r);
        const auto& [name, dmg, parts, pacts] = rows[std::size_t(r)];
        EXPECT_EQ(text(e, r + 1, 1), name);
        EXPECT_EQ(text(e, r + 1, 2), dmg);
        EXPECT_EQ(text(e, r + 1, 3), parts);
        EXPECT_EQ(text(e, r + 1, 4), pacts);
    }
    auto* face = dynamic_cast<ArtRect*>(cell(e, 4, 0));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->id(), char_id(THREE, 3) + QStringLiteral("_muerte"));

    // Each name in its seat colour lightened by 0.2: seat 1's 5aa0e8 becomes about 7bb3ed.
    auto* blue = dynamic_cast<Label*>(cell(e, 2, 1));
    ASSERT_NE(blue, nullptr);
    EXPECT_NEAR(blue->color().red(), 0x7b, 1);
    EXPECT_NEAR(blue->color().green(), 0xb3, 1);
    EXPECT_NEAR(blue->color().blue(), 0xed, 1);
}

// No statistics at all: the header alone, and the screen still offers its way out.
TEST_F(EndScreenTest, AResultWithoutStatisticsShowsTheHeaderOnly) {
    EndScreen* e = open_end(Json::object(), THREE);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->table()->grid()->rowCount(), 1);
    EXPECT_EQ(e->verdict()->text(), QStringLiteral("Nadie sobrevive: el Diablo se queda con todo."));
    EXPECT_EQ(ScreenProbe::by_text(e, QStringLiteral("Rondas jugadas: 0")).size(), 1u);
    EXPECT_NE(button(QStringLiteral("Revancha")), nullptr);
}

// Online a seat is called by the result's name, else by its record's; locally always by its character.
TEST_F(EndScreenTest, DisplayNamesPreferOnlineNames) {
    Json seats = Json::array({seat(false), seat(false), seat(false)});
    seats[0]["name"] = "sala0";
    seats[1]["name"] = "sala1";
    Cfg::seats = seats;
    Cfg::result = {{"names", Json::array({"Ana", "", 7})}};
    struct Case {
        bool online;
        int seat;
        QString name;
    };
    for (const Case& c : {Case{true, 0, "Ana"}, Case{true, 1, "sala1"}, Case{true, 2, char_name(seats, 2)},
                          Case{true, 5, PlayerPanel::default_name(5)}, Case{false, 0, char_name(seats, 0)}}) {
        Cfg::online = c.online;
        EXPECT_EQ(EndScreen::display_name(c.seat), c.name) << c.online << " " << c.seat;
    }
}

// ---- the entrance ----

// Element k after the verdict fades in over 0.25 s from 0.45 + 0.08 k s; a
// table cell waits 0.09 s more for each row above it. Stepped in time order.
TEST_F(EndScreenTest, TheElementsFadeInOneAfterAnother) {
    for (const bool with_death : {true, false}) {
        SCOPED_TRACE(with_death);
        EndScreen* e = open_end(result_of(0, 2), THREE,
                                with_death ? QStringLiteral("Te quedaste sin almas") : QString());
        ASSERT_NE(e, nullptr);
        const auto& elements = e->elements();
        ASSERT_EQ(elements.size(), with_death ? 4u : 3u);
        // (time in ms, item, opacity wanted)
        std::vector<std::tuple<int, QGraphicsItem*, double>> checks;
        const auto expect_fade = [&](QGraphicsItem* item, double start) {
            checks.emplace_back(Clock::ms(start) - 1, item, 0.0);
            checks.emplace_back(Clock::ms(start + EndScreen::FADE), item, 1.0);
        };
        for (std::size_t k = 0; k < elements.size(); ++k) {
            const double start = EndScreen::FADE_AT + EndScreen::FADE_STEP * double(k);
            if (elements[k] != e->table()) {
                expect_fade(elements[k], start);
                continue;
            }
            checks.emplace_back(0, e->table(), 1.0);  // the table shows; its cells fade
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 5; ++c) expect_fade(cell(e, r, c), start + EndScreen::ROW_STEP * r);
        }
        std::stable_sort(checks.begin(), checks.end(),
                         [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
        for (const auto& [ms, item, opacity] : checks) {
            at(e, ms);
            EXPECT_DOUBLE_EQ(item->opacity(), opacity)
                << "at " << ms << " ms: " << ScreenProbe::text_of(item).toStdString();
        }
        // Rounds come first when there is no sentence.
        EXPECT_EQ(ScreenProbe::text_of(elements[with_death ? 1 : 0]), QStringLiteral("Rondas jugadas: 7"));
    }
}

// ---- the buttons ----

TEST_F(EndScreenTest, RevanchaStartsAMatchWithTheSameSeats) {
    const Json seats =
        Json::array({seat(true, "equilibrado", 6), seat(false, "agresivo", 2), seat(false, "azar")});
    EndScreen* e = open_end(result_of(1), seats);
    ASSERT_NE(e, nullptr);
    settle(e);
    Button* again = button(QStringLiteral("Revancha"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tip(), QStringLiteral("Otra partida con los mismos jugadores."));
    Button* title = button(QStringLiteral("Título"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->tip(), QStringLiteral("Vuelve al menú principal."));
    EXPECT_EQ(again->size().width(), title->size().width());

    click(again);
    ASSERT_TRUE(wait_until([&] { return match() != nullptr; }, 2000));
    EXPECT_EQ(switches, (std::vector<QString>{"end", "match"}));
    EXPECT_EQ(Cfg::seats, seats);
    EXPECT_EQ(match()->seats, seats);
}

TEST_F(EndScreenTest, TituloGoesToTheTitle) {
    EndScreen* e = open_end(result_of(-1), THREE);
    ASSERT_NE(e, nullptr);
    settle(e);
    click(button(QStringLiteral("Título")));
    ASSERT_TRUE(wait_until([&] { return view->host().current_name() == "title"; }, 2000));
    EXPECT_EQ(switches, (std::vector<QString>{"end", "title"}));
    EXPECT_EQ(Cfg::seats, THREE);
}

// The guided match leaves its three seats in the record; the rematch is an
// ordinary local match of those seats: characters dealt, no guided hand.
TEST_F(EndScreenTest, TheRematchAfterTheTutorialIsAnOrdinaryMatch) {
    Cfg::tutorial = true;
    MatchScreen* tutorial = open(Json::array({seat(false), seat(false)}), 9);
    ASSERT_NE(tutorial, nullptr);
    const Json three = Json::array({{{"human", true}, {"style", ""}},
                                    {{"human", false}, {"style", "prudente"}},
                                    {{"human", false}, {"style", "prudente"}}});
    ASSERT_EQ(Cfg::seats, three);
    for (const ViewPlayer& p : tutorial->game->players()) EXPECT_TRUE(p.char_id.empty());
    tutorial->_finish();
    ASSERT_TRUE(
        wait_until([&] { return end() && end()->entrance()->state() == QAbstractAnimation::Running; }, 2000));
    EndScreen* e = end();
    ASSERT_EQ(e->table()->grid()->rowCount(), 4);
    EXPECT_FALSE(text(e, 1, 1).contains(QStringLiteral("(bot)")));
    EXPECT_TRUE(text(e, 2, 1).endsWith(QStringLiteral(" (bot)")));
    settle(e);

    switches.clear();
    click(button(QStringLiteral("Revancha")));
    ASSERT_TRUE(wait_until([&] { return match() != nullptr; }, 2000));
    MatchScreen* again = match();
    EXPECT_EQ(switches, (std::vector<QString>{"match"}));
    EXPECT_EQ(again->seats, three);
    EXPECT_FALSE(Cfg::tutorial);
    const auto players = again->game->players();
    ASSERT_EQ(players.size(), 3u);
    for (const ViewPlayer& p : players) EXPECT_FALSE(p.char_id.empty());
}

// After an online match the local buttons are not offered.
TEST_F(EndScreenTest, NoLocalButtonsAfterAnOnlineMatch) {
    EndScreen* e = open_end(result_of(0), THREE, QString(), true);
    ASSERT_NE(e, nullptr);
    settle(e);
    EXPECT_EQ(button(QStringLiteral("Revancha")), nullptr);
    EXPECT_EQ(button(QStringLiteral("Título")), nullptr);
    EXPECT_EQ(e->elements().size(), 2u);
}

}  // namespace
}  // namespace vesko::testing
