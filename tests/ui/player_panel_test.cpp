/*
 * Builds player panels from a JSON seat record and a view entry, then reads back their labels,
 * tooltips, colours, geometry and pixels. Small helpers make the input and search the item tree by
 * text or object name. Tests of layout and wording mostly use a panel on the stack with no scene,
 * while those of animation, pointer and clicks hang it under the fixture's screen and turn the
 * event loop with spin. The record holds its own copy of the entry, so a test changes the entry
 * first and builds the record afterwards.
 */
#include "ui/match/player_panel.h"

#include <QPainter>
#include <QSignalSpy>

#include "core/avatar.h"
#include "core/card_text.h"
#include "kit_fixture.h"
#include "ui/kit/widgets.h"
#include "ui/shell/screen_probe.h"

// Readable failures for texts.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vesko {
namespace {

using testing::KitTest;
using testing::spin;

using PlayerPanelTest = KitTest;

QString qs(std::string_view s) {
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A living seat's view entry: 3 of 5 souls, every sense intact, nothing else.
ViewPlayer entry() {
    ViewPlayer p;
    p.char_id = "esqueleto";
    p.souls = 3;
    p.max_souls = 5;
    p.hand_count = 4;
    return p;
}

Json panel_record(int seat, const ViewPlayer& pl, bool you = false) {
    // The name is fixed, so a test that changes char_id still finds "Esqueleto" in the name and at
    // the start of the portrait's tooltip.
    return {{"seat", seat}, {"av", 0}, {"name", "Esqueleto"}, {"you", you}, {"pl", pl}};
}

// Every visible item of the panel showing `text`.
std::vector<QGraphicsItem*> shown(PlayerPanel* p, const QString& text) {
    return ScreenProbe::by_text(p, text);
}

bool shows(PlayerPanel* p, const QString& text) {
    return !shown(p, text).empty();
}

// The tooltip of the area that holds an item.
QString tip_of(QGraphicsItem* item) {
    // The search starts at the item itself and the nearest area wins. Plain items give a null
    // object, which qobject_cast passes on as null, so they are stepped over.
    for (QGraphicsItem* i = item; i; i = i->parentItem())
        if (auto* area = qobject_cast<TipArea*>(i->toGraphicsObject())) return area->tip();
    return {};
}

// The tooltip of the area that holds the visible item showing `text`.
QString tip_of_text(PlayerPanel* p, const QString& text) {
    const auto items = shown(p, text);
    // The marker text makes a failed comparison tell a missing item from an item with an empty
    // tooltip. With several matches the first one counts.
    return items.empty() ? QStringLiteral("<not shown>") : tip_of(items.front());
}

template <class T>
std::vector<T*> children_named(QGraphicsItem* root, const QString& name) {
    std::vector<T*> out;
    // Walks depth first with the root included, and takes hidden items too, unlike shown. Siblings
    // come in stacking order, which the tests rely on when they index the first chip or card. A
    // std::function is used because the lambda calls itself.
    std::function<void(QGraphicsItem*)> walk = [&](QGraphicsItem* i) {
        if (auto* o = i->toGraphicsObject(); o && o->objectName() == name)
            if (auto* t = dynamic_cast<T*>(i)) out.push_back(t);
        for (QGraphicsItem* c : i->childItems()) walk(c);
    };
    walk(root);
    return out;
}

TEST_F(PlayerPanelTest, SoulsShowTheirCountColourAndBeatOnlyAtOneOnScreen) {
    const QColor red(0xe8, 0x40, 0x2a);
    struct Case {
        int souls;
        QColor color;
        bool beats;
    };
    // Two is the lowest gold count. One and zero are both red, but zero does not beat, so the
    // colour alone can't stand for the beat.
    for (const Case& c : {Case{3, PlayerPanel::GOLD, false}, Case{2, PlayerPanel::GOLD, false},
                          Case{1, red, true}, Case{0, red, false}}) {
        SCOPED_TRACE(c.souls);
        ViewPlayer pl = entry();
        pl.souls = c.souls;
        auto* p = new PlayerPanel;
        p->setup(panel_record(1, pl), pl);
        ASSERT_TRUE(p->souls_label);
        EXPECT_EQ(p->souls_label->text(), QString::number(c.souls));
        EXPECT_EQ(p->souls_label->color(), c.color);
        EXPECT_TRUE(shows(p, "/ 5"));
        EXPECT_EQ(tip_of(p->souls_label), PlayerPanel::TERMS_ALMAS);
        // The panel is set up before it gets a parent, which shows that entering the scene is what
        // starts the beat.
        EXPECT_FALSE(p->beating());  // not yet on screen
        p->setParentItem(screen());
        EXPECT_EQ(p->beating(), c.beats);
        double largest = 1;
        // Samples the scale about every 10 ms for some 400 ms, since a single reading could fall
        // where the beat is near its resting size. The maximum starts at 1, so a still label
        // leaves exactly 1.0.
        for (int i = 0; i < 40; ++i) {
            spin(10);
            largest = std::max(largest, p->souls_label->scale());
        }
        if (c.beats)
            EXPECT_GT(largest, 1.1);
        else
            EXPECT_EQ(largest, 1.0);
        // Takes the panel off the screen before the next case adds its own.
        delete p;
    }
}

TEST_F(PlayerPanelTest, HiddenSoulsShowTheHintWithoutAMaximum) {
    for (const auto& [hint, shown_hint] : std::vector<std::pair<std::string, QString>>{
             {"alto", "alto"}, {"medio", "medio"}, {"bajo", "bajo"}, {"", "?"}}) {
        ViewPlayer pl = entry();
        // A count of -1 stands for souls the viewer can't see.
        pl.souls = -1;
        PlayerPanel p;
        Json o = panel_record(2, pl);
        // The empty case leaves the key out of the record altogether, and the panel then shows
        // "?".
        if (!hint.empty()) o["hint"] = hint;
        p.setup(o, pl);
        EXPECT_EQ(p.souls_label->text(), "almas: " + shown_hint);
        EXPECT_FALSE(shows(&p, "/ 5"));
        EXPECT_EQ(tip_of(p.souls_label),
                  "Sin Ojos no ves cuántas almas tiene: solo si le quedan pocas, medias o muchas.");
    }
}

// A seat with all six kinds of chip: a won pact, an active pact, chained, weakened, leashed, cursed.
ViewPlayer loaded() {
    ViewPlayer pl = entry();
    // The fifth value tells the two pacts apart: true is one already won, false one still active.
    // Both name the same card, so their chips read the same.
    pl.pacts.push_back({"vision", "ojos", -1, -1, true, ""});
    pl.pacts.push_back({"vision", "ojos", -1, -1, false, ""});
    pl.skip = true;
    pl.weak = true;
    // Seat indices count from zero, while the tooltip counts from one: 0 and 2 read as Jugador 1
    // and Jugador 3.
    pl.leash = {0, 2};
    pl.marks = 1;
    return pl;
}

TEST_F(PlayerPanelTest, ChipsThatDoNotFitCollapseIntoACountNamingThem) {
    const QString pacto = "Pacto: " + qs(CardText::name_of("vision"));
    // The texts stand in the order the panel lays out its chips. The count chip's tooltip is
    // compared with the tail of this list, so a new chip must be added at its right place.
    const QStringList all = {pacto, pacto, "Encadenado", "Infiltrado", "Correa", "Maldito"};
    for (double w : {354.0, 200.0, 60.0}) {
        SCOPED_TRACE(w);
        const ViewPlayer pl = loaded();
        PlayerPanel p;
        Json o = panel_record(1, pl);
        o["w"] = w;
        p.setup(o, pl);
        const auto chips = children_named<TipArea>(&p, "chip");
        ASSERT_GE(chips.size(), 1u);  // the first is always drawn
        EXPECT_TRUE(shows(&p, pacto));
        EXPECT_LE(chips[0]->geometry().right(), w - 10 + 1e-6);
        // Ten units stay free at the right edge, so a width of 200 lets chips reach 190. The tiny
        // slack absorbs rounding in the sums of text widths.
        for (TipArea* c : chips) EXPECT_LE(c->geometry().right(), w - 10 + 1e-6);
        const auto more = children_named<TipArea>(&p, "chips_more");
        // With two chips drawn, 6 - 2 = 4 are hidden: the count reads "+4" and its tooltip lists
        // the entries from index 2 on, from "Encadenado" to "Maldito", one per line.
        const int hidden = int(all.size() - chips.size());
        if (hidden == 0) {
            EXPECT_TRUE(more.empty());
            continue;
        }
        ASSERT_EQ(more.size(), 1u);
        EXPECT_TRUE(shows(&p, QStringLiteral("+%1").arg(hidden)));
        EXPECT_EQ(more[0]->tip(), all.mid(int(chips.size())).join('\n'));
    }
}

TEST_F(PlayerPanelTest, ChipTooltipsAndTheEmptyRow) {
    const ViewPlayer pl = loaded();
    PlayerPanel p;
    Json wide = panel_record(1, pl);
    wide["w"] = 1000;  // room for every chip
    p.setup(wide, pl);
    EXPECT_EQ(tip_of_text(&p, "Encadenado"), "Encadenado: se salta su próximo turno (carta Cadena).");
    EXPECT_EQ(tip_of_text(&p, "Correa"),
              "Correa: hasta su próximo turno no puede atacarla Jugador 1, Jugador 3.");
    EXPECT_EQ(tip_of_text(&p, "Maldito"),
              "Maldito: perderá 1 alma al empezar su próximo turno (carta Maldición).");

    PlayerPanel empty;
    // An entry without pacts or effects gets no chips, and a placeholder text with its own tooltip
    // fills the row.
    empty.setup(panel_record(1, entry()), entry());
    EXPECT_TRUE(children_named<TipArea>(&empty, "chip").empty());
    EXPECT_EQ(tip_of_text(&empty, "Sin pactos ni efectos activos"),
              "Aquí aparecen sus pactos, si está encadenado o maldito.");
}

TEST_F(PlayerPanelTest, ARescuePactReadsAsItsGoalOnlyOnTheOwnSeat) {
    ViewPlayer pl = entry();
    // False marks the pact as active, so a sense is still mortgaged and a rescue goal applies.
    pl.pacts.push_back({"vision", "ojos", -1, -1, false, ""});
    const RescueText* rescue = CardText::RESCATE.find("vision");
    ASSERT_TRUE(rescue);
    const QString name = qs(CardText::name_of("vision"));

    PlayerPanel own;
    own.setup(panel_record(0, pl, true), pl);
    const QString goal = "Rescate: " + qs(rescue->goal);
    EXPECT_TRUE(shows(&own, goal));
    EXPECT_FALSE(shows(&own, "Pacto: " + name));
    const QString tip = tip_of_text(&own, goal);
    // The tooltip is checked at its start, at its end and for the glossary paragraph, which leaves
    // any other wording in between free to change.
    EXPECT_TRUE(tip.startsWith("Pacto activo «" + name + "»: tiene hipotecado su sentido «Ojos». "))
        << tip.toStdString();
    EXPECT_TRUE(
        tip.endsWith("\nRescate (para recuperar ese sentido y no perderlo): " + qs(rescue->full) + "."));
    EXPECT_TRUE(tip.contains("\n\n" + qs(*CardText::TERMS.find("rescate"))));

    // The same pact seen on another seat keeps the card's name, and the goal is not shown there.
    PlayerPanel other;
    other.setup(panel_record(3, pl), pl);
    EXPECT_TRUE(shows(&other, "Pacto: " + name));
    EXPECT_FALSE(shows(&other, goal));
}

TEST_F(PlayerPanelTest, AWonPactReadsAsAPactOnEveryPanelWithTheCasinoTooltip) {
    ViewPlayer pl = entry();
    pl.pacts.push_back({"vision", "ojos", -1, -1, true, ""});
    const QString name = qs(CardText::name_of("vision"));
    // Once a pact is won there is nothing to rescue, so the own panel and another seat's must read
    // alike.
    for (bool you : {true, false}) {
        PlayerPanel p;
        p.setup(panel_record(you ? 0 : 1, pl, you), pl);
        EXPECT_EQ(
            tip_of_text(&p, "Pacto: " + name),
            "«" + name +
                "» ganado en el Casino: el Beneficio espera a su próximo Ataque. No tiene nada hipotecado "
                "por él.");
        EXPECT_FALSE(shows(&p, "Rescate: " + qs(CardText::RESCATE.find("vision")->goal)));
    }
}

TEST_F(PlayerPanelTest, AnEliminatedSeatIsGreyDeadAndNeverActive) {
    ViewPlayer pl = entry();
    pl.alive = false;
    pl.souls = 0;
    // The mirage, the visible hand and the active flag would each draw something on a living seat.
    // Setting them here proves that being eliminated overrides them.
    pl.mirage = true;
    pl.hand = {*Card::of("vision")};
    Json o = panel_record(1, pl);
    o["active"] = true;
    auto* p = new PlayerPanel;
    p->setup(o, pl);
    p->setParentItem(screen());
    EXPECT_FALSE(p->alive);
    EXPECT_EQ(p->mode, "normal");
    EXPECT_EQ(p->tint(), QVector3D(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(shows(p, "ELIMINADO"));
    EXPECT_EQ(p->portrait->id(), "esqueleto_muerte");
    // Compares addresses, not pixels: the portrait must point at the shared texture for frame 3
    // and not at a copy.
    EXPECT_EQ(&p->portrait->image(), &Art::texture("esqueleto_muerte", 3));
    EXPECT_TRUE(children_named<ArtRect>(p, "mirage").empty());
    EXPECT_TRUE(children_named<TipArea>(p, "seen_card").empty());
    EXPECT_FALSE(shows(p, "TURNO"));
    EXPECT_FALSE(p->beating());
    // Dimming normally sets a tint of 0.55, 0.55, 0.6, but a dead seat must keep its grey in any
    // mode it is given.
    p->set_mode("dim");
    EXPECT_EQ(p->tint(), QVector3D(0.5f, 0.5f, 0.5f));

    // The same entry alive shows both mirage copies and the seen hand.
    pl.alive = true;
    // The entry is changed before panel_record copies it again, or the new panel would get a
    // record that is still dead.
    pl.souls = 3;
    PlayerPanel living;
    living.setup(panel_record(1, pl), pl);
    EXPECT_EQ(children_named<ArtRect>(&living, "mirage").size(), 2u);
    EXPECT_EQ(children_named<TipArea>(&living, "seen_card").size(), 1u);
    EXPECT_FALSE(shows(&living, "ELIMINADO"));
    EXPECT_EQ(living.portrait->id(), "esqueleto_idle");
    EXPECT_TRUE(living.portrait_wrap->tip().contains(
        "\nTiene un espejismo: el siguiente Ataque contra él no le hará nada."));
    // Not on the viewer's own panel: that hand is shown elsewhere.
    PlayerPanel own;
    // The last argument marks the seat as the viewer's, and that alone removes the seen cards.
    own.setup(panel_record(1, pl, true), pl);
    EXPECT_TRUE(children_named<TipArea>(&own, "seen_card").empty());
}

TEST_F(PlayerPanelTest, PointerShowsTooltipsAndLiftsASeenCard) {
    ViewPlayer pl = entry();
    pl.hand = {*Card::of("vision"), *Card::of("ataud")};
    auto* p = new PlayerPanel(screen());
    p->setup(panel_record(1, pl), pl);
    p->setPos(400, 300);
    spin(30);

    pointer->move(testing::centre_of(p->souls_label));
    // The delay is in seconds and spin takes milliseconds. The extra 150 ms give the tooltip time
    // to appear on a slow run.
    spin(int(Tooltip::DELAY * 1000) + 150);
    ASSERT_TRUE(Tooltip::shown(view->scene()));
    EXPECT_EQ(Tooltip::shown(view->scene())->text(), PlayerPanel::TERMS_ALMAS);

    const auto cards = children_named<TipArea>(p, "seen_card");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->size(), QSizeF(40, 58));
    EXPECT_NEAR(cards[1]->x() - cards[0]->x(), 44, 1e-6);
    // Two cards of 40 with a step of 44 take 84, so in a panel 354 wide the first starts at (354 -
    // 84) / 2 = 135 and the last ends at 219. Equal margins make the two sum to the width.
    EXPECT_NEAR(cards[0]->x() + cards[1]->geometry().right(), 354, 1e-6);  // centred
    EXPECT_EQ(cards[0]->tip(), qs(CardText::name_of("vision")) + "\n" + qs(CardText::info("vision").text));
    // Taken before the pointer arrives, as the reference for the growth check. 20 is half the
    // card's width.
    const QPointF top = cards[0]->mapToScene(QPointF(20, 0));
    pointer->move(testing::centre_of(cards[0]));
    spin(20);
    EXPECT_DOUBLE_EQ(cards[0]->scale(), 2.4);
    EXPECT_GT(cards[0]->zValue(), cards[1]->zValue());
    EXPECT_EQ(cards[0]->mapToScene(QPointF(20, 0)), top);  // grows from its top centre
    // Far outside the panel, so the card has to shrink back and the tooltip has to go.
    pointer->move(QPointF(1800, 1000));
    spin(20);
    EXPECT_DOUBLE_EQ(cards[0]->scale(), 1.0);
    // The tooltip item may be gone or merely hidden, and either passes.
    EXPECT_FALSE(Tooltip::shown(view->scene()) && Tooltip::shown(view->scene())->isVisible());
}

TEST_F(PlayerPanelTest, TheRoleLineAndTheNameColour) {
    struct Case {
        Json extra;
        QString role;
    };
    // These cases fix the precedence: a title beats the kind, a kind that isn't empty beats the
    // flags, and an empty kind falls back to the bot flag as if it were absent.
    const std::vector<Case> cases = {
        {{{"you", true}}, "Eres tú (humano)"},
        {{{"you", true}, {"bot", true}}, "Eres tú (bot)"},
        {{{"bot", true}}, "Bot"},
        {Json::object(), "Jugador"},
        {{{"kind", "Desconectado"}}, "Desconectado"},
        {{{"kind", ""}, {"bot", true}}, "Bot"},
        {{{"kind", "Jugador"}, {"title", "Rey del Casino"}}, "«Rey del Casino»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.dump());
        Json o = panel_record(2, entry());
        // Update overwrites keys the base record already has, such as "you", and leaves the others
        // alone.
        o.update(c.extra);
        PlayerPanel p;
        p.setup(o);
        EXPECT_EQ(ScreenProbe::text_of(ScreenProbe::by_name(&p, "role")), c.role);
    }
    const QColor seat2 = PlayerPanel::seat_color(2);
    // The plain name colour is the seat colour moved a quarter of the way to white: a channel at
    // 0.4 becomes 0.4 + 0.6 * 0.25 = 0.55.
    const QColor plain = QColor::fromRgbF(seat2.redF() + (1 - seat2.redF()) * 0.25,
                                          seat2.greenF() + (1 - seat2.greenF()) * 0.25,
                                          seat2.blueF() + (1 - seat2.blueF()) * 0.25);
    // A custom colour counts when it is exactly six hex digits, in either case and without a
    // leading "#". Five digits, a stray letter or a "#" fall back to the plain colour.
    for (const auto& [ncol, want] :
         std::vector<std::pair<std::string, QColor>>{{"", plain},
                                                     {"12ab9F", QColor(0x12, 0xab, 0x9f)},
                                                     {"12ab9", plain},
                                                     {"12ab9g", plain},
                                                     {"#12ab9f", plain}}) {
        SCOPED_TRACE(ncol);
        Json o = panel_record(2, entry());
        o["ncol"] = ncol;
        PlayerPanel p;
        p.setup(o);
        auto* name = dynamic_cast<Label*>(ScreenProbe::by_name(&p, "name"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), "Esqueleto");
        // Red and blue share a slack of 2 for rounding between fractions and bytes.
        EXPECT_LE(std::abs(name->color().red() - want.red()) + std::abs(name->color().blue() - want.blue()),
                  2);
    }
}

TEST_F(PlayerPanelTest, TheAbilityStripAndTheSenseStates) {
    const QString directora = qs(Avatar::ability("directora")->first);
    struct Case {
        std::string ch;
        bool used;
        QString text;
        QString tip_end;
        QColor color;
    };
    // A used ability stays on the strip with its count but turns from gold to ash, and the tooltip
    // ends with the spent note in place of the remaining uses. The third case also has uses set to
    // 2, yet its text carries no count.
    for (const Case& c :
         {Case{"directora", false, directora + " (2)", "\nUsos restantes: 2.", PlayerPanel::GOLD},
          Case{"directora", true, directora + " (2)", "\n(Ya la ha gastado.)", Art::pal("ceniza")},
          Case{"esqueleto", false, qs(Avatar::ABILITIES[0].first), qs(Avatar::ABILITIES[0].second),
               PlayerPanel::GOLD}}) {
        SCOPED_TRACE(c.ch);
        ViewPlayer pl = entry();
        pl.char_id = c.ch;
        pl.ab_used = c.used;
        pl.uses = 2;
        PlayerPanel p;
        p.setup(panel_record(1, pl), pl);
        const auto items = shown(&p, c.text);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(dynamic_cast<Label*>(items[0])->color(), c.color);
        EXPECT_TRUE(p.portrait_wrap->tip().endsWith(c.tip_end)) << p.portrait_wrap->tip().toStdString();
        EXPECT_TRUE(p.portrait_wrap->tip().startsWith(
            "Esqueleto: otro jugador. Este es su personaje; cada jugador tiene uno distinto.\nHabilidad «"));
    }
    ViewPlayer nobody = entry();
    // A character without an ability gets no strip at all, not an empty one.
    nobody.char_id = "nadie";
    PlayerPanel plain;
    plain.setup(panel_record(1, nobody), nobody);
    EXPECT_FALSE(ScreenProbe::by_name(&plain, "ability"));

    ViewPlayer pl = entry();
    // The states go by position: the first three are ojos, oidos and lengua, as the cases below
    // read them.
    pl.parts = {PartState::Intacta, PartState::Hipotecada, PartState::Perdida, PartState::Intacta,
                PartState::Intacta};
    PlayerPanel p;
    p.setup(panel_record(1, pl), pl);
    ASSERT_EQ(p.sense_nodes.size(), 5u);
    struct Sense {
        const char* id;
        const char* state;
        int frame;
        QString mark;
    };
    // A lost sense is the one that switches to the second picture. A mortgaged one keeps the first
    // and is told apart by its letter.
    for (const Sense& c : {Sense{"ojos", "intacta", 0, ""}, Sense{"oidos", "hipotecada", 0, "H"},
                           Sense{"lengua", "perdida", 1, "X"}}) {
        SCOPED_TRACE(c.id);
        ArtRect* icon = p.sense_nodes.at(c.id);
        EXPECT_EQ(&icon->image(), &Art::texture(QStringLiteral("sentido_") + c.id, c.frame));
        EXPECT_EQ(icon->size(), QSizeF(48, 48));  // inside the frame's pixel border
        auto* area = qobject_cast<TipArea*>(icon->parentObject());
        ASSERT_TRUE(area);
        EXPECT_EQ(area->tip(), QString::fromStdString(CardText::part_tip(c.id, c.state)));
        // Adding the counts of both letters catches a wrong letter as well as a missing one: an
        // intact sense must give 0 and the others 1.
        EXPECT_EQ(ScreenProbe::by_text(area, "H").size() + ScreenProbe::by_text(area, "X").size(),
                  c.mark.isEmpty() ? 0u : 1u);
        if (!c.mark.isEmpty()) {
            EXPECT_EQ(ScreenProbe::by_text(area, c.mark).size(), 1u);
        }
    }
}

TEST_F(PlayerPanelTest, DefaultNamesAreTheCharactersAndNeverRepeat) {
    // Two wishes for the same character, one seat without a wish.
    Cfg::seats = Json::array({{{"human", true}, {"av", 11}},
                              {{"human", false}, {"av", 11}},
                              {{"human", false}},
                              {{"human", false}, {"av", 3}}});
    // Both wishes are for character 11. The first seat gets it, so the second has to be given
    // another name.
    EXPECT_EQ(PlayerPanel::default_name(0), "La Directora");
    QStringList names;
    for (int i = 0; i < 4; ++i) names << PlayerPanel::default_name(i);
    // removeDuplicates returns how many entries it took out, so 0 means that the four names
    // differ.
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(", ").toStdString();
    for (const QString& n : names)
        EXPECT_TRUE(std::find(Avatar::NAMES.begin(), Avatar::NAMES.end(), n.toStdString()) !=
                    Avatar::NAMES.end())
            << n.toStdString();
    // Seats past the list: the character of the seat index.
    EXPECT_EQ(PlayerPanel::default_name(5), qs(Avatar::NAMES[5]));
    // The index wraps around the list of names: after twelve seats it starts over, so 13 gives 13
    // - 12 = 1.
    EXPECT_EQ(PlayerPanel::default_name(13), qs(Avatar::NAMES[1]));
}

TEST_F(PlayerPanelTest, SeatColoursRepeatEverySixSeats) {
    EXPECT_EQ(PlayerPanel::seat_color(0), QColor(0xe0, 0x70, 0x40));
    EXPECT_EQ(PlayerPanel::seat_color(5), QColor(0xc8, 0xc8, 0xc8));
    EXPECT_EQ(PlayerPanel::seat_color(6), PlayerPanel::seat_color(0));
    EXPECT_EQ(PlayerPanel::seat_color(7), PlayerPanel::seat_color(1));
}

TEST_F(PlayerPanelTest, PixelFrameCellsFollowTheBevelRules) {
    const QColor fill(10, 20, 30), border(200, 100, 50);
    const PixBox& box = PlayerPanel::pixbox(fill, border, 1, 2);
    // thickness 1: n = 10 cells of 2 pixels.
    ASSERT_EQ(box.image.size(), QSize(20, 20));
    // The slice margin is in pixels: four cells of 2 make 8.
    EXPECT_EQ(box.margin, 8);
    // Reads one pixel inside a cell of 2 by 2, so cell (3, 3) is read at pixel (7, 7).
    const auto cell = [&](int x, int y) { return box.image.pixelColor(x * 2 + 1, y * 2 + 1); };
    const QColor outline(0x0b, 0x07, 0x09);
    // The lit edge goes 30 percent of the way to white and the dark one keeps 65 percent of the
    // border. A red of 200 becomes about 216 and 130.
    const QColor light = QColor::fromRgbF(border.redF() + (1 - border.redF()) * 0.3,
                                          border.greenF() + (1 - border.greenF()) * 0.3,
                                          border.blueF() + (1 - border.blueF()) * 0.3);
    const QColor dark = QColor::fromRgbF(border.redF() * 0.65, border.greenF() * 0.65, border.blueF() * 0.65);
    // Colour channels may be off by one through rounding, but alpha has to match exactly.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
    };
    struct Case {
        int x, y;
        QColor want;
    };
    // The corner is cut in steps: cells 0 and 1 of the top row are clear and the outline starts at
    // cell 2. Inside the outline the bevel is light at the top and left, dark at the bottom and
    // right, and the fill starts at cell (3, 3).
    for (const Case& c :
         {Case{0, 0, Qt::transparent}, Case{1, 0, Qt::transparent}, Case{0, 9, Qt::transparent},
          Case{2, 0, outline}, Case{1, 1, outline}, Case{8, 8, outline}, Case{2, 2, outline},
          Case{5, 0, outline}, Case{2, 1, light}, Case{1, 5, light}, Case{7, 8, dark}, Case{8, 5, dark},
          Case{3, 3, fill}, Case{6, 6, fill}}) {
        SCOPED_TRACE(::testing::PrintToString(std::pair{c.x, c.y}));
        const QColor got = cell(c.x, c.y);
        // A clear cell is judged by its alpha alone, since its colour can't be seen.
        if (c.want.alpha() == 0)
            EXPECT_EQ(got.alpha(), 0);
        else
            EXPECT_TRUE(near(got, c.want))
                << got.name().toStdString() << " want " << c.want.name().toStdString();
    }
    // Cached by every argument.
    EXPECT_EQ(&PlayerPanel::pixbox(fill, border, 1, 2), &box);
    // Each line changes one argument, so a cache key that left out thickness, pixel size or border
    // would hand back the first box.
    EXPECT_NE(&PlayerPanel::pixbox(fill, border, 2, 2), &box);
    EXPECT_NE(&PlayerPanel::pixbox(fill, border, 1, 4), &box);
    EXPECT_NE(&PlayerPanel::pixbox(fill, Qt::red, 1, 2), &box);
    // A frame has 8 cells plus two per step of thickness: 10 at thickness 1 and 12 at 2, here with
    // 4 pixels each.
    EXPECT_EQ(PlayerPanel::pixbox(fill, border, 2, 4).image.width(), 12 * 4);
}

TEST_F(PlayerPanelTest, ModesShowTheirMarksAndAnimateOnlyOnScreen) {
    const ViewPlayer pl = entry();
    Json o = panel_record(2, pl);
    o["active"] = true;
    auto* p = new PlayerPanel;
    p->setup(o, pl);
    p->setParentItem(screen());
    auto* arrow = ScreenProbe::by_name(p, "arrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(p->mode, "active");
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_TRUE(shows(p, "TURNO"));
    EXPECT_FALSE(p->bobbing());  // built in this mode: still

    p->set_mode("target");
    EXPECT_TRUE(shows(p, "ELEGIR"));
    EXPECT_FALSE(shows(p, "TURNO"));
    EXPECT_TRUE(p->bobbing());
    EXPECT_TRUE(p->pulsing());
    EXPECT_TRUE(p->hasCursor());
    // The resting height, read before the event loop turns and the arrow starts to move.
    const double y0 = arrow->y();
    double lowest = y0;
    for (int i = 0; i < 30; ++i) {
        spin(10);
        // Y grows downwards, so the smallest value is the highest point of the bob. About 300 ms
        // are sampled because the arrow may be back near rest at any one moment.
        lowest = std::min(lowest, arrow->y());
    }
    EXPECT_LT(lowest, y0 - 3);

    p->set_mode("dim");
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_FALSE(shows(p, "ELEGIR"));
    EXPECT_FALSE(p->bobbing());
    EXPECT_FALSE(p->pulsing());
    EXPECT_FALSE(p->hasCursor());
    // Leaving the mode must put the arrow back exactly at rest, or each change of mode could leave
    // it a little higher.
    EXPECT_EQ(arrow->y(), y0);
    EXPECT_EQ(p->tint(), QVector3D(0.55f, 0.55f, 0.6f));

    // The panel was still when built as active, but switching to the same mode later does start
    // the bob. The pulse belongs to "target" and stays off.
    p->set_mode("active");
    EXPECT_TRUE(p->bobbing());
    EXPECT_FALSE(p->pulsing());
    EXPECT_EQ(p->tint(), QVector3D(1, 1, 1));
    p->set_mode("normal");
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_FALSE(p->bobbing());

    // Not active when built so: plain.
    PlayerPanel plain;
    plain.setup(panel_record(2, pl), pl);
    EXPECT_EQ(plain.mode, "normal");
    EXPECT_FALSE(ScreenProbe::by_name(&plain, "arrow")->isVisible());
}

// The frame item draws exactly the nine slices of its style, whole sizes
// (drawn from a kept image) and fractional ones alike, tinted or not.
TEST_F(PlayerPanelTest, AFrameItemDrawsTheNineSlicesOfItsStyle) {
    // The fill is slightly see-through, so a second paint darkens the first. That is why both
    // canvases below are painted twice.
    const PixBox& box = PlayerPanel::pixbox(QColor(20, 10, 30, 235), PlayerPanel::GOLD, 2, 4);
    const auto canvas = [] {
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(40, 80, 120));
        return img;
    };
    for (const QSizeF size : {QSizeF(354, 246), QSizeF(56, 56), QSizeF(40.5, 30.25)}) {
        for (const QVector3D tint : {QVector3D(1, 1, 1), QVector3D(1.5f, 1.2f, 1.2f)}) {
            SCOPED_TRACE(QStringLiteral("%1 x %2, tint %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(tint.x())
                             .toStdString());
            PanelFrame frame;
            frame.set_box(&box, size);
            frame.set_tint(tint);
            QImage drawn = canvas(), sliced = canvas();
            for (int pass = 0; pass < 2; ++pass) {  // the second paint uses what the first kept
                QPainter p(&drawn);
                // The offset shows that the frame follows the painter's transform when it draws
                // from its kept image.
                p.translate(3, 5);
                frame.paint(&p, nullptr, nullptr);
            }
            {
                QPainter p(&sliced);
                p.translate(3, 5);
                for (int pass = 0; pass < 2; ++pass)
                    PixBox{Tintable::apply(box.image, tint), box.margin}.paint(&p,
                                                                               QRectF(QPointF(0, 0), size));
            }
            // Compared pixel for pixel with no slack, so the kept image may not differ even by
            // rounding.
            EXPECT_EQ(drawn, sliced);
        }
    }
}

// A dimmed panel keeps its tinted picture between paints: a change inside it,
// a move or another tint must show on the next paint all the same, exactly
// as a panel drawn afresh shows it.
TEST_F(PlayerPanelTest, ADimmedPanelRepaintsWhatChangesInsideIt) {
    // The screen's entrance veil covers the table while it fades: once it is
    // gone every change shows in full, and none hides behind an opaque veil.
    const auto veiled = [&] {
        for (QGraphicsItem* i : view->scene()->items())
            if (auto* o = i->toGraphicsObject(); o && o->objectName() == QLatin1String("veil")) return true;
        return false;
    };
    // Waits for the veil to go, but gives up after ten seconds so that a stuck fade fails the test
    // instead of hanging it.
    ASSERT_TRUE(testing::spin_until([&] { return !veiled(); }, 10000));
    const ViewPlayer pl = entry();
    auto* p = new PlayerPanel(screen());
    p->setup(panel_record(3, pl), pl);
    p->setPos(100, 100);
    p->set_mode("dim");
    // One canvas, as a window paints into one surface frame after frame.
    QImage canvas(600, 450, QImage::Format_ARGB32_Premultiplied);
    const auto shot = [&] {
        // Lets queued updates and layout run first, so the picture shows the state a real frame
        // would.
        spin(0);  // the updates asked for, as before any frame
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        view->scene()->render(&painter, QRectF(0, 0, 600, 450), QRectF(0, 0, 600, 450));
        painter.end();
        return canvas.copy();
    };
    // Drawn afresh: a new tint effect, nothing kept.
    const auto fresh = [&] {
        // Going through "normal" drops the tint, so coming back to "dim" starts without a kept
        // picture. The panel ends in the mode it had.
        p->set_mode("normal");
        p->set_mode("dim");
        return shot();
    };
    const QImage before = shot();
    // With nothing changed, the second paint must give the same picture as the first.
    EXPECT_EQ(shot(), before);
    EXPECT_NE(before, QImage());

    p->souls_label->set_text("9");
    // This shot must come before fresh(), which throws away the kept picture and would hide a
    // stale one. The first check shows that the change appears, the second that it appears
    // correctly.
    const QImage changed = shot();
    EXPECT_NE(changed, before);
    EXPECT_EQ(changed, fresh());

    // A move changes nothing inside the panel, so it tests that the kept picture is drawn at the
    // new place.
    p->setPos(140, 120);
    const QImage moved = shot();
    EXPECT_NE(moved, changed);
    EXPECT_EQ(moved, fresh());

    // Changes the picture deep inside the panel without a change of text or position.
    p->portrait->show_frame("esqueleto_idle", 1);
    const QImage frame = shot();
    EXPECT_NE(frame, moved);
    EXPECT_EQ(frame, fresh());
}

TEST_F(PlayerPanelTest, AClickEmitsTheSeatAndGoesNoFurther) {
    // Something clickable under the panel that must not see the press.
    auto* below = new Button("debajo");
    below->setParentItem(screen());
    // The button starts at the same corner as the panel, so a press the panel let through would
    // land on it. The z value set below keeps the panel on top.
    below->setGeometry(300, 300, 400, 300);
    QSignalSpy below_pressed(below, &ButtonBase::pressed);
    const ViewPlayer pl = entry();
    auto* p = new PlayerPanel(screen());
    p->setup(panel_record(4, pl), pl);
    p->setPos(300, 300);
    p->setZValue(1);
    QSignalSpy clicked(p, &PlayerPanel::clicked);
    // Both clicks land on children of the panel, a text and the portrait, and each must still
    // count as a click on the panel.
    ASSERT_TRUE(ScreenProbe::click(ScreenProbe::by_name(p, "role"), view.get()));
    ASSERT_TRUE(ScreenProbe::click(p->portrait, view.get()));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked[0][0].toInt(), 4);
    EXPECT_EQ(below_pressed.count(), 0);
    // The centre is given in scene terms: 300 for the panel's place, 10 for its margin and 64 to
    // the middle of the portrait make 374 on both axes.
    EXPECT_EQ(p->portrait_center(), QPointF(300 + 10 + 64, 300 + 10 + 64));
}

}  // namespace
}  // namespace vesko
