// The title screen as a person uses it: the home view, the local set-up
// changed by clicks (count, seat kinds, character arrows, the favourite), what
// it saves in "ui.cfg", and the match it opens.
#include <gtest/gtest.h>

#include <set>

#include "core/avatar.h"
#include "match_fixture.h"
#include "net/net.h"
#include "ui/kit/char_card.h"
#include "ui/menus/title_screen.h"

namespace vesko::testing {
namespace {

// Passes the length along with the pointer, because a string_view need not end in a null byte.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Adds the title screen to the match fixture, plus helpers that work it through clicks and read
// back what is drawn. Most checks compare three views of one state: the items on screen, the Cfg
// values in memory and the saved file.
class TitleTest : public MatchTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, because registering the screen already needs its view.
        MatchTest::SetUp();
        view->host().add(QStringLiteral("title"), [] { return new TitleScreen(); });
    }

    // Opens the title from another screen, as the program does.
    TitleScreen* open_title() {
        // Forgets earlier switches, so that the wait below can only be met by the one asked for
        // here. It also waits for pending() to clear, and the short spin then lets work posted by
        // the new screen run.
        switches.clear();
        view->host().change_screen(QStringLiteral("title"));
        wait_until([&] { return !switches.empty() && !view->host().pending(); }, 2000);
        spin(20);
        return title();
    }
    // Null while another screen is current, for example once dealing has opened the match.
    TitleScreen* title() const { return dynamic_cast<TitleScreen*>(view->host().current()); }

    // The shown button-like item (any kind of button) showing that text, or nullptr.
    QGraphicsItem* control(const QString& text, QGraphicsItem* root = nullptr) const {
        // Other items may show the same text, so the cast keeps only buttons; an item that is no
        // QGraphicsObject gives null and is skipped. Without a root the whole current screen is
        // searched, and the first match wins.
        for (QGraphicsItem* i : ScreenProbe::by_text(root ? root : view->host().current(), text))
            if (dynamic_cast<ButtonBase*>(i->toGraphicsObject())) return i;
        return nullptr;
    }
    void press(const QString& text, QGraphicsItem* root = nullptr) {
        QGraphicsItem* c = control(text, root);
        // A fatal failure leaves only this helper, not the test that called it. Callers that must
        // stop as well wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(c, nullptr) << text.toStdString();
        click(c);
        spin(10);
    }
    // Picks an item of an option list through its popup.
    void choose(const QString& list, const QString& item) {
        // The list is looked up by its key, such as "kind:0", while the item is matched by the
        // text its row shows.
        auto* l = dynamic_cast<OptionList*>(shown(list) ? shown(list)->toGraphicsObject() : nullptr);
        ASSERT_NE(l, nullptr) << list.toStdString();
        click(l);
        ASSERT_TRUE(wait_until([&] { return l->popup() != nullptr; }, 1000));
        for (Button* row : l->popup()->rows())
            if (row->text() == item) {
                click(row);
                spin(10);
                // The pick closes the popup, so the loop must not go on to its other rows.
                return;
            }
        FAIL() << "no item " << item.toStdString();
    }
    void open_setup() {
        // Without the wrapper, a missing button would still let the visibility check run and hide
        // the real cause behind a second failure.
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Jugar solo")));
        ASSERT_TRUE(title()->setup()->isVisible());
    }
    // Steps seat i's card (or the favourite's with i = -1) by the arrow of that direction.
    void step(int i, int dir) {
        QGraphicsItem* card = i < 0 ? title()->favorite_card() : title()->seat_card(i);
        // Every card with arrows shows the same two signs, so the search is limited to this card;
        // otherwise the first arrow on the screen would be pressed.
        ASSERT_NO_FATAL_FAILURE(press(dir < 0 ? QStringLiteral("◀") : QStringLiteral("▶"), card));
    }

    // What seat i's card shows: its title line and its character.
    struct Shown {
        QString title;
        // Stays -1 when no visible line names a character, which no real index equals.
        int av = -1;
        bool own = false;
    };
    // Reads the card from its visible items instead of asking it for its state, so a card that
    // holds the right data but draws the wrong text fails. A null card gives the defaults: no
    // title, -1 and not own.
    Shown shows(CharCard* card) const {
        Shown s;
        if (!card) return s;
        for (QGraphicsItem* i : items_under(card, [](QGraphicsItem* i) { return i->isVisible(); })) {
            const QString t = ScreenProbe::text_of(i);
            // The first text that is not on a button counts as the title; without the cast, an
            // arrow's sign could be taken for it.
            if (s.title.isEmpty() && !t.isEmpty() && !dynamic_cast<ButtonBase*>(i->toGraphicsObject()))
                s.title = t;
            for (int c = 0; c < Avatar::CHARS; ++c)
                if (t.startsWith(qs(Avatar::NAMES[c]) + QStringLiteral(" · "))) s.av = c;
        }
        // The player's own card is told apart by its frame, which is 5 wide.
        s.own = card->frame().bw == 5;
        return s;
    }
    // Covers only the seats in play, so the length follows the chosen count, and two results
    // compare equal only for the same number of players.
    std::vector<int> shown_chars() const {
        std::vector<int> out;
        for (int i = 0; i < title()->count(); ++i) out.push_back(shows(title()->seat_card(i)).av);
        return out;
    }
    static bool distinct(const std::vector<int>& v) {
        // A set drops repeats: {0, 1, 1} leaves two values out of three, so the sizes differ.
        return std::set<int>(v.begin(), v.end()).size() == v.size();
    }
    QString plays_as() const { return ScreenProbe::text_of(shown(QStringLiteral("juegas_como"))); }
    // The character keys as "ui.cfg" holds them now.
    static std::pair<Json, Json> saved_chars() {
        const auto f = CfgFile::load(Cfg::prefs_path());
        if (!f) return {};
        const Json* list = f->find("ui", "personajes");
        const Json* fav = f->find("ui", "favorito");
        return {list ? *list : Json(), fav ? *fav : Json()};
    }
};

TEST_F(TitleTest, AFreshRunOpensHomeThenFourSeatsWithTheFavouriteAndThreeBalancedBots) {
    // Raised beforehand so that the check after opening shows the title screen clearing it.
    Cfg::online = true;
    TitleScreen* t = open_title();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(Cfg::online);
    EXPECT_TRUE(t->home()->isVisible());
    EXPECT_FALSE(t->setup()->isVisible());
    // Only what exists today: no lobby, profile or rules guide yet.
    for (const char* text : {"Jugar solo", "Aprender a jugar", "Ajustes", "Salir"})
        EXPECT_NE(control(QString::fromUtf8(text)), nullptr) << text;
    for (const char* text : {"Jugar online", "Mi perfil", "? Cómo se juega"})
        EXPECT_EQ(control(QString::fromUtf8(text)), nullptr) << text;
    const Shown fav = shows(t->favorite_card());
    EXPECT_EQ(fav.title, "Tu personaje favorito");
    EXPECT_EQ(fav.av, 0);
    EXPECT_FALSE(fav.own);
    EXPECT_TRUE(ScreenProbe::text_of(shown("badge")).isEmpty());

    open_setup();
    EXPECT_FALSE(t->home()->isVisible());
    EXPECT_EQ(ScreenProbe::text_of(shown("jugadores")), "4");
    const char* kinds[] = {"Humano", "Bot equilibrado", "Bot equilibrado", "Bot equilibrado"};
    const char* titles[] = {"TÚ · Jugador 1", "Bot", "Bot", "Bot"};
    for (int i = 0; i < TitleScreen::SEATS; ++i) {
        // Seats beyond the default four must not be shown at all, so the loop runs over every
        // possible seat.
        EXPECT_EQ(shown(QStringLiteral("seat:%1").arg(i)) != nullptr, i < 4) << i;
        if (i >= 4) continue;
        EXPECT_EQ(ScreenProbe::text_of(shown(QStringLiteral("kind:%1").arg(i))), QString::fromUtf8(kinds[i]));
        const Shown s = shows(t->seat_card(i));
        EXPECT_EQ(s.title, QString::fromUtf8(titles[i]));
        // With favourite 0, seat 0 takes 0 and the automatic seats get 1, 2 and 3, so here the
        // seat number is also the character.
        EXPECT_EQ(s.av, i);
        EXPECT_EQ(s.own, i == 0);
    }
    EXPECT_EQ(plays_as(), "Juegas como Esqueleto");
    // Seat 0 carries the favourite's index, while the automatic bots stay at -1 although their
    // cards already show a character. The number is stored only once a seat is fixed.
    EXPECT_EQ(Cfg::seats, Json::parse(R"([{"human":true,"style":"equilibrado","av":0},
        {"human":false,"style":"equilibrado","av":-1},{"human":false,"style":"equilibrado","av":-1},
        {"human":false,"style":"equilibrado","av":-1}])"));
    // Nothing was chosen, so nothing was written.
    EXPECT_FALSE(QFile::exists(Cfg::prefs_path()));

    press(QStringLiteral("Volver al menú"));
    EXPECT_TRUE(t->home()->isVisible());
    EXPECT_FALSE(t->setup()->isVisible());
}

TEST_F(TitleTest, TheBadgeNamesThePlayerAndWhetherItIsAnAccount) {
    Net& net = Net::instance();
    // Net is one instance shared by the whole process, so its values are kept here and put back
    // after the last case.
    const QString name = net.player_name, ticket = net.ticket;
    struct Case {
        const char* name;
        const char* ticket;
        const char* badge;
    };
    // A name without a ticket reads as a guest, with a ticket as an account, and an empty name
    // leaves the badge blank.
    for (const Case& c :
         {Case{"Ana", "", "Ana · invitado"}, Case{"Ana", "0123456789abcdef0123456789abcdef", "Ana · cuenta"},
          Case{"", "", ""}}) {
        net.player_name = QString::fromUtf8(c.name);
        net.ticket = QString::fromUtf8(c.ticket);
        ASSERT_NE(open_title(), nullptr);
        EXPECT_TRUE(wait_until(
            [&] { return ScreenProbe::text_of(shown("badge")) == QString::fromUtf8(c.badge); }, 1000))
            << c.badge;
    }
    net.player_name = name;
    net.ticket = ticket;
}

TEST_F(TitleTest, SeatZeroAsABotLeavesNoOwnCardAndAllBotsStartTheMatch) {
    TitleScreen* t = open_title();
    ASSERT_NE(t, nullptr);
    open_setup();
    choose(QStringLiteral("kind:0"), QStringLiteral("Bot agresivo"));
    EXPECT_EQ(t->kind(0), 2);
    for (int i = 0; i < 4; ++i) {
        const Shown s = shows(t->seat_card(i));
        EXPECT_FALSE(s.own) << i;
        EXPECT_EQ(s.title, "Bot") << i;
    }
    // Searches the whole screen and not just the cards, so a leftover mention of the player
    // anywhere would show up.
    EXPECT_TRUE(items_under(t, [](QGraphicsItem* i) {
                    return i->isVisible() && ScreenProbe::text_of(i).startsWith(QStringLiteral("TÚ"));
                }).empty());
    EXPECT_TRUE(plays_as().isEmpty());
    // Seat 0 still follows the favourite when it has no choice of its own.
    EXPECT_EQ(Cfg::seats[0], Json::parse(R"({"human":false,"style":"agresivo","av":0})"));

    press(QStringLiteral("Repartir cartas"));
    ASSERT_TRUE(wait_until([&] { return match() != nullptr; }, 2000));
    // A table without people is allowed: dealing still opens the match.
    EXPECT_EQ(match()->_humans(), 0);
    EXPECT_EQ(match()->seats[0].value("style", ""), "agresivo");
}

TEST_F(TitleTest, LoweringAndRaisingTheCountKeepsHiddenSeatsKindsAndChoices) {
    TitleScreen* t = open_title();
    ASSERT_NE(t, nullptr);
    open_setup();
    choose(QStringLiteral("jugadores"), QStringLiteral("6"));
    choose(QStringLiteral("kind:4"), QStringLiteral("Bot prudente"));
    step(4, +1);  // every visible seat becomes fixed
    // The characters of all six seats are kept here, to be compared after four of them have been
    // hidden and shown again.
    const std::vector<int> before = shown_chars();
    ASSERT_EQ(before.size(), 6u);
    EXPECT_TRUE(distinct(before));

    choose(QStringLiteral("jugadores"), QStringLiteral("2"));
    // Cfg::seats lists only the seats in play, so it shrinks from 6 to 2. The kind and character
    // of the hidden ones must survive elsewhere to come back below.
    EXPECT_EQ(Cfg::seats.size(), 2u);
    for (int i = 2; i < TitleScreen::SEATS; ++i) EXPECT_EQ(shown(QStringLiteral("seat:%1").arg(i)), nullptr);
    choose(QStringLiteral("jugadores"), QStringLiteral("6"));
    EXPECT_EQ(shown_chars(), before);
    EXPECT_EQ(ScreenProbe::text_of(shown("kind:4")), "Bot prudente");
    EXPECT_EQ(Cfg::seats[4].value("style", ""), "prudente");
    EXPECT_EQ(Cfg::seats.size(), 6u);
}

TEST_F(TitleTest, SteppingNeverRepeatsACharacterFixesEveryVisibleSeatAndIsSaved) {
    TitleScreen* t = open_title();
    ASSERT_NE(t, nullptr);
    open_setup();
    // From 0, 1, 2, 3: seat 0 forward skips the three taken ones; back again returns.
    step(0, +1);
    EXPECT_EQ(shown_chars(), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(plays_as(), "Juegas como Carnicera");
    // Stepping one seat fixes the others in play too, so 1, 2 and 3 are saved although nobody
    // touched them. Seats 4 and 5 are not in play and stay automatic at -1.
    EXPECT_EQ(saved_chars().first, Json::parse("[4, 1, 2, 3, -1, -1]"));
    step(0, -1);
    EXPECT_EQ(shown_chars(), (std::vector<int>{0, 1, 2, 3}));

    // A walk over every seat in both directions, with people and bots mixed.
    choose(QStringLiteral("kind:2"), QStringLiteral("Humano"));
    // Each pair is a seat and a direction. In the first, seat 1 steps back from 1 but seat 0 holds
    // 0, so it must pass over it and land outside 0 to 3.
    const std::pair<int, int> walk[] = {{1, -1}, {2, +1}, {3, +1}, {1, -1}, {2, -1},
                                        {3, +1}, {0, -1}, {1, +1}, {2, +1}, {3, -1}};
    for (const auto& [seat, dir] : walk) {
        const std::vector<int> old = shown_chars();
        step(seat, dir);
        const std::vector<int> now = shown_chars();
        EXPECT_TRUE(distinct(now)) << seat;
        for (int j = 0; j < 4; ++j)
            if (j != seat) {
                EXPECT_EQ(now[j], old[j]) << "seat " << j << " moved with seat " << seat;
            }
        EXPECT_NE(now[seat], old[seat]);
        // The cards, the screen's own assignment and the values in Cfg must agree after every
        // step; no seat in play may be left at -1.
        EXPECT_EQ(now, t->assignment());
        for (int j = 0; j < 4; ++j) EXPECT_EQ(Cfg::avatars[j], now[j]);
    }
    EXPECT_EQ(saved_chars().first, Json(std::vector<int>{Cfg::avatars.begin(), Cfg::avatars.end()}));
    // Seats added later are automatic and avoid the fixed ones.
    choose(QStringLiteral("jugadores"), QStringLiteral("6"));
    // Joining the table does not fix a seat: these two show a free character but stay at -1 in
    // Cfg.
    EXPECT_EQ(Cfg::avatars[4], -1);
    EXPECT_EQ(Cfg::avatars[5], -1);
    EXPECT_TRUE(distinct(shown_chars()));
}

TEST_F(TitleTest, TheFavouriteWrapsAroundAndSeatZeroFollowsIt) {
    TitleScreen* t = open_title();
    ASSERT_NE(t, nullptr);
    open_setup();
    step(0, +1);  // seat 0 takes a choice of its own (4)...
    press(QStringLiteral("Volver al menú"));
    step(-1, -1);  // ...which the favourite's arrows clear
    // Stepping back from character 0 wraps to the last one, 11.
    EXPECT_EQ(Cfg::favorite, 11);
    EXPECT_EQ(shows(t->favorite_card()).av, 11);
    // Only seat 0 returns to -1. Seats 1 to 3 keep the characters that the earlier step fixed.
    EXPECT_EQ(saved_chars(), std::make_pair(Json::parse("[-1, 1, 2, 3, -1, -1]"), Json(11)));
    open_setup();
    // With no choice of its own left, seat 0 shows the favourite again, 11 in place of 4.
    EXPECT_EQ(shows(t->seat_card(0)).av, 11);
    EXPECT_EQ(plays_as(), "Juegas como La Directora");
    press(QStringLiteral("Volver al menú"));
    step(-1, +1);
    EXPECT_EQ(Cfg::favorite, 0);
    EXPECT_EQ(saved_chars().second, Json(0));
    open_setup();
    EXPECT_EQ(shows(t->seat_card(0)).av, 0);

    // A new run reads them back.
    Cfg::reset_prefs();
    // The reset has dropped the values in memory, so the fixed 1, 2 and 3 can only come back from
    // the file.
    Cfg::load_prefs();
    EXPECT_EQ(Cfg::favorite, 0);
    EXPECT_EQ(Cfg::avatars, (std::array<int, 6>{-1, 1, 2, 3, -1, -1}));
}

TEST_F(TitleTest, PeopleAreTitledByTheirSeatAndDealingOpensTheMatchWithThoseSeats) {
    // Raised so that the check after dealing shows an ordinary match does not leave the guided one
    // switched on.
    Cfg::tutorial = true;
    TitleScreen* t = open_title();
    ASSERT_NE(t, nullptr);
    open_setup();
    choose(QStringLiteral("jugadores"), QStringLiteral("5"));
    choose(QStringLiteral("kind:2"), QStringLiteral("Humano"));
    choose(QStringLiteral("kind:4"), QStringLiteral("Humano"));
    choose(QStringLiteral("kind:1"), QStringLiteral("Bot azar"));
    // One step fixes all five seats, so each entry of Cfg::seats carries a real character from
    // here on, the bots' included.
    step(3, -1);
    // The number is that of the seat, not a count of people: the second person sits in seat 2 and
    // reads "Jugador 3".
    const char* titles[] = {"TÚ · Jugador 1", "Bot", "Jugador 3", "Bot", "Jugador 5"};
    for (int i = 0; i < 5; ++i) {
        const Shown s = shows(t->seat_card(i));
        EXPECT_EQ(s.title, QString::fromUtf8(titles[i])) << i;
        EXPECT_EQ(s.own, i == 0) << i;
    }
    const std::vector<int> chars = shown_chars();

    press(QStringLiteral("Repartir cartas"));
    ASSERT_TRUE(wait_until([&] { return match() != nullptr; }, 2000));
    const Json want = Json::parse(R"([{"human":true,"style":"equilibrado"},{"human":false,"style":"azar"},
        {"human":true,"style":"equilibrado"},{"human":false,"style":"equilibrado"},
        {"human":true,"style":"equilibrado"}])");
    Json expected = want;
    // The characters are filled in from what the cards showed before dealing, so the match must
    // open with exactly what the player saw.
    for (int i = 0; i < 5; ++i) expected[i]["av"] = chars[i];
    EXPECT_EQ(Cfg::seats, expected);
    MatchScreen* m = match();
    EXPECT_EQ(m->seats, expected);
    EXPECT_FALSE(Cfg::tutorial);
    ASSERT_EQ(m->game->n(), 5);
    EXPECT_EQ(m->_humans(), 3);
    const std::vector<ViewPlayer> players = m->game->players();
    // The game names characters by id, so each one is turned back into its index before comparing.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Avatar::index_of(players[i].char_id), chars[i]) << i;
}

TEST_F(TitleTest, LearningStartsTheGuidedMatchAndRecordsTheOffer) {
    ASSERT_NE(open_title(), nullptr);
    press(QStringLiteral("Aprender a jugar"));
    ASSERT_TRUE(wait_until([&] { return match() != nullptr; }, 2000));
    EXPECT_TRUE(Cfg::tutorial_offered);
    const auto f = CfgFile::load(Cfg::prefs_path());
    // Stops here if the file is missing, because the next line dereferences the optional.
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->get_bool("ui", "tutorial_offered", false));
    // The match screen took the flag and built the guided table.
    EXPECT_FALSE(Cfg::tutorial);
    // The guided table ignores the set-up: it has three seats, no "av" keys and an empty style for
    // the person.
    EXPECT_EQ(match()->seats, Json::parse(R"([{"human":true,"style":""},{"human":false,"style":"prudente"},
        {"human":false,"style":"prudente"}])"));
}

TEST_F(TitleTest, SettingsOpenOverTheTitleWithoutLeavingAndMMutes) {
    TitleScreen* t = open_title();
    ASSERT_NE(t, nullptr);
    press(QStringLiteral("Ajustes"));
    // This label stands for the whole settings panel: found under the title screen while it is
    // open, gone once it is closed.
    ASSERT_FALSE(ScreenProbe::by_text(t, QStringLiteral("Efecto CRT (pantalla curva)")).empty());
    EXPECT_EQ(control(QStringLiteral("Salir de la partida")), nullptr);
    press(QStringLiteral("Cerrar"));
    spin(20);
    EXPECT_TRUE(ScreenProbe::by_text(t, QStringLiteral("Efecto CRT (pantalla curva)")).empty());
    EXPECT_TRUE(t->home()->isVisible());

    // The flag outlives the screen, so the test compares with its starting value and the second
    // key press puts it back.
    const bool was = Sfx::muted;
    pointer->key(Qt::Key_M, QStringLiteral("m"));
    EXPECT_EQ(Sfx::muted, !was);
    pointer->key(Qt::Key_M, QStringLiteral("m"));
    EXPECT_EQ(Sfx::muted, was);
}

}  // namespace
}  // namespace vesko::testing
