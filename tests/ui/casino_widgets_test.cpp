/*
 * Pins what the wheel, the dice and the cards paint. Most tests set an item's state, record its
 * painting into a PaintLog and compare the logged shapes and texts with geometry worked out from
 * the item's size. The log keeps painting order, and many checks pick a shape by its position in
 * it, so painting in another order breaks them even if the picture looks the same. Where layers or
 * fading matter, the item is painted into an image and single pixels are read. The last test puts
 * the items in a scene and checks that changing a property repaints them.
 */
#include "ui/kit/casino_widgets.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "paint_log.h"

namespace vesko {
namespace {

using testing::PaintLog;
using testing::record;
using testing::render;

// The two inks shared by dice and cards: red for a one and for the ace and court cards, dark for
// the rest.
const QColor RED("#b0141e"), DARK("#1a1210");

// The pips a die paints: ellipses filled in a pip colour, by centre.
std::vector<QPointF> pips(const PaintLog& log, QColor ink) {
    std::vector<QPointF> out;
    for (const PaintLog::Shape& s : log.of(PaintLog::ELLIPSE))
        if (s.brush.color() == ink) out.push_back(s.bounds.center());
    return out;
}

// The layout follows the value clamped to 1..6, while the ink follows the value as given: 0 and -3
// show one pip in the dark ink, and 7 shows six.
TEST(CasinoWidgetsTest, DieFacesDrawTheLayoutOfTheClampedValue) {
    // Side 100: pad 20, step 30, so the grid columns and rows sit at 20, 50 and 80.
    struct Case {
        int value;
        QColor ink;
        std::vector<QPointF> centres;
    };
    const std::vector<QPointF> six = {{20, 20}, {80, 20}, {20, 50}, {80, 50}, {20, 80}, {80, 80}};
    const std::vector<Case> cases = {
        {1, RED, {{50, 50}}},
        {0, DARK, {{50, 50}}},  // only a real 1 is red
        {-3, DARK, {{50, 50}}},
        {2, DARK, {{20, 20}, {80, 80}}},
        {5, DARK, {{20, 20}, {80, 20}, {50, 50}, {20, 80}, {80, 80}}},
        {6, DARK, six},
        {7, DARK, six},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Die die(100, c.value);
        const PaintLog log = record(die);
        std::vector<QPointF> got = pips(log, c.ink);
        std::vector<QPointF> want = c.centres;
        const auto by_pos = [](QPointF a, QPointF b) {
            return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
        };
        // Both lists are sorted by row and then column, so the order in which the pips are painted
        // does not matter.
        std::sort(got.begin(), got.end(), by_pos);
        std::sort(want.begin(), want.end(), by_pos);
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9);
            EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9);
        }
        // pips() sees one ink only; the total over all ellipses catches extra pips in another.
        EXPECT_EQ(log.of(PaintLog::ELLIPSE).size(), want.size());  // no pip in the other colour
        EXPECT_NEAR(log.of(PaintLog::ELLIPSE)[0].bounds.width(), 17, 1e-9);
    }
}

// One die goes through all its states in turn, so each step also shows that the state before it
// leaves nothing behind.
TEST(CasinoWidgetsTest, DieStatesChangeOnlyTheFrameOrShowTheCup) {
    Die die(100, 4);
    // In each state the body is the last path painted, with anything beneath it, such as the glow,
    // earlier in the log.
    const auto body = [](const PaintLog& log) { return log.of(PaintLog::PATH).back(); };
    PaintLog plain = record(die);
    EXPECT_EQ(body(plain).brush.color(), QColor("#f1e6c8"));
    EXPECT_EQ(body(plain).pen.color(), QColor("#2a1b12"));
    EXPECT_EQ(body(plain).pen.widthF(), 3);

    die.set_mark(Die::DIMMED);
    EXPECT_EQ(body(record(die)).brush.color(), QColor("#8d8672"));

    die.set_mark(Die::HIGHLIGHTED);
    const PaintLog lit = record(die);
    EXPECT_EQ(body(lit).pen.color(), CasinoWidgets::GOLD);
    EXPECT_EQ(body(lit).pen.widthF(), 6);
    EXPECT_EQ(pips(lit, DARK).size(), 4u);
    // The glow: gold at about 0.7 just outside the border, fading to nothing 14 out.
    EXPECT_TRUE(die.boundingRect().contains(QRectF(-14, -14, 128, 128)));
    // The die is moved by 30 to leave room for the glow. On black, the red channel measures the
    // glow's strength directly: 0.7 of 0xf6 (246) is about 172. The inner block ends the painter
    // before the pixels are read.
    QImage glow(160, 160, QImage::Format_ARGB32);
    glow.fill(Qt::black);
    {
        QPainter p(&glow);
        p.translate(30, 30);
        die.paint(&p, nullptr, nullptr);
    }
    const auto red_at = [&](int out) { return qRed(glow.pixel(80, 30 - out)); };  // above the top edge
    EXPECT_NEAR(red_at(1), 0.7 * 0xf6, 12);
    EXPECT_GT(red_at(1), red_at(7));
    EXPECT_GT(red_at(7), red_at(13));
    EXPECT_GT(red_at(13), 0);
    EXPECT_EQ(red_at(16), 0);
    // Covering the die also resets its mark, which was still HIGHLIGHTED. The value stays hidden:
    // no pips, only the picture of the cup, 12 in from each side, which leaves 100 - 24 = 76.
    die.set_state(4, true);
    const PaintLog cup = record(die);
    EXPECT_EQ(die.mark(), Die::NORMAL);
    EXPECT_TRUE(cup.of(PaintLog::ELLIPSE).empty());
    ASSERT_EQ(cup.of(PaintLog::IMAGE).size(), 1u);
    EXPECT_EQ(cup.of(PaintLog::IMAGE)[0].bounds, QRectF(12, 12, 76, 76));
    EXPECT_EQ(body(cup).brush.color(), QColor("#3a2418"));
    EXPECT_EQ(body(cup).pen.color(), QColor("#8a5a34"));
}

// The log must hold the centre label first, then the top left and bottom right corners. All three
// are drawn upright, as the corner baselines both lie below their anchors.
TEST(CasinoWidgetsTest, CardsShowTheirRankThreeTimesOrTheBack) {
    // Width 110: the large label at size 68 on the centre, the corners at size 26.
    struct Case {
        int rank;
        QString label;
        QColor ink;
    };
    for (const Case& c : std::vector<Case>{{12, "Q", RED},
                                           {1, "A", RED},
                                           {11, "J", RED},
                                           {13, "K", RED},
                                           {7, "7", DARK},
                                           {10, "10", DARK}}) {
        SCOPED_TRACE(c.rank);
        Card21 card(c.rank);
        const PaintLog log = record(card);
        ASSERT_EQ(log.texts.size(), 3u);
        std::vector<int> sizes;
        for (const PaintLog::Text& t : log.texts) {
            EXPECT_EQ(t.text, c.label);
            EXPECT_EQ(t.color, c.ink);
            sizes.push_back(t.size);
        }
        EXPECT_EQ(sizes, (std::vector<int>{68, 26, 26}));
        // Baselines 0.32 x size below the anchor points (55, 79.75), (18.7, 19.14), (91.3, 140.36).
        EXPECT_NEAR(log.texts[0].at.y(), 79.75 + 0.32 * 68, 1e-6);
        // The corners sit at 0.12 and 0.88 of the height. For the upper one that is 19.14 + 8.32 =
        // 27.46.
        EXPECT_NEAR(log.texts[1].at.y(), 0.12 * 159.5 + 0.32 * 26, 1e-6);
        EXPECT_NEAR(log.texts[2].at.y(), 0.88 * 159.5 + 0.32 * 26, 1e-6);
        // Centred horizontally on 55, 18.7 and 91.3 (text origins are kept in 64ths).
        const double big = QFontMetricsF(CasinoWidgets::font(68)).horizontalAdvance(c.label);
        const double small = QFontMetricsF(CasinoWidgets::font(26)).horizontalAdvance(c.label);
        // One 64th is about 0.016, so 0.02 lets a rounded origin pass while a shift of even a
        // tenth of a pixel fails.
        EXPECT_NEAR(log.texts[0].at.x(), 55 - big / 2, 0.02);
        EXPECT_NEAR(log.texts[1].at.x(), 18.7 - small / 2, 0.02);
        EXPECT_NEAR(log.texts[2].at.x(), 91.3 - small / 2, 0.02);
    }
    // Without a width the card is 110 wide, and its height is 1.45 times that, 159.5.
    Card21 back(0);
    EXPECT_EQ(back.size(), QSizeF(110, 159.5));
    PaintLog log = record(back);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0].text, "?");
    EXPECT_EQ(log.texts[0].color, QColor("#e8dcc0"));
    EXPECT_EQ(log.texts[0].size, 66);
    ASSERT_EQ(log.of(PaintLog::RECT).size(), 1u);  // the inner outline, inset 0.12 w
    // The inset is 0.12 * 110 = 13.2 on all four sides, not 0.12 of the height above and below, so
    // the outline measures 110 - 26.4 by 159.5 - 26.4. QRectF compares with a small tolerance,
    // which these fractions need.
    EXPECT_EQ(log.of(PaintLog::RECT)[0].bounds, QRectF(13.2, 13.2, 83.6, 133.1));
    EXPECT_EQ(log.of(PaintLog::RECT)[0].pen.color(), RED);
    EXPECT_EQ(log.of(PaintLog::PATH).back().brush.color(), QColor("#7a1520"));

    back.set_rank(-1);  // any rank up to 0 is the back
    EXPECT_EQ(record(back).texts[0].text, "?");
}

// Without labels step() is a full turn, as for a single pocket, so there is no division by zero
// and no sector or text is painted.
TEST(CasinoWidgetsTest, WheelWithoutPocketsDrawsRimHubPointerAndBall) {
    Wheel w(320);  // R = 150 about the centre (160, 160)
    EXPECT_DOUBLE_EQ(w.step(), 2 * std::numbers::pi);
    w.set_ball_on(true);
    w.set_ball(std::numbers::pi / 2);
    PaintLog log = record(w);
    EXPECT_TRUE(log.texts.empty());
    const std::vector<PaintLog::Shape> discs = log.of(PaintLog::ELLIPSE);
    ASSERT_EQ(discs.size(), 6u);  // rim twice, hub and its circle, ball twice
    const std::vector<std::pair<double, QString>> want = {{160, "#5a3a22"}, {153, "#e8dcc0"}, {45, "#2a1233"},
                                                          {45, ""},         {10, "#0b0709"},  {8, "#f4f4f4"}};
    // The discs are compared in painting order, from the rim inwards and then the ball, which has
    // to come last to stay visible. R is 10 less than half the size; the hub is 0.3 R = 45.
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(discs[i].bounds.width() / 2, want[i].first, 1e-9) << i;
        if (!want[i].second.isEmpty()) {
            EXPECT_EQ(discs[i].brush.color(), QColor(want[i].second)) << i;
        }
    }
    EXPECT_EQ(discs[3].brush.style(), Qt::NoBrush);
    EXPECT_EQ(discs[3].pen.color(), QColor("#e8dcc0"));
    // Ball angles start at the top and grow clockwise, so a quarter turn puts the ball level with
    // the centre, 0.9 * 150 = 135 to its right.
    EXPECT_NEAR(discs[4].bounds.center().x(), 160 + 135, 1e-9);  // a quarter turn clockwise, at 0.9 R
    EXPECT_NEAR(discs[4].bounds.center().y(), 160, 1e-9);
    ASSERT_EQ(log.of(PaintLog::POLYGON).size(), 1u);
    const PaintLog::Shape tip = log.of(PaintLog::POLYGON)[0];
    // A triangle 28 wide on the top edge that points down to y 26. With no pockets it is the only
    // polygon.
    EXPECT_EQ(tip.points, (std::vector<QPointF>{{146, 0}, {174, 0}, {160, 26}}));
    EXPECT_EQ(tip.brush.color(), CasinoWidgets::GOLD);

    w.set_pointer(false);
    w.set_ball_on(false);
    log = record(w);
    EXPECT_TRUE(log.of(PaintLog::POLYGON).empty());
    EXPECT_EQ(log.of(PaintLog::ELLIPSE).size(), 4u);
}

// Pocket i is centred at i * step clockwise from the top, so turning the wheel by the negative of
// that angle brings it under the pointer. The result is not wrapped into one turn: pocket 3 of ten
// gives -108 degrees.
TEST(CasinoWidgetsTest, RotForPutsThePocketUnderThePointer) {
    Wheel w(320);
    QStringList labels;
    QList<QColor> colors;
    for (int i = 0; i < 10; ++i) {
        labels << QString::number(i + 1);
        colors << QColor(20 * i, 100, 255 - 20 * i);
    }
    w.set_labels(labels);
    w.set_colors(colors);
    EXPECT_NEAR(w.step(), 36 * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(w.rot_for(3), -3 * 36 * std::numbers::pi / 180, 1e-12);

    // Straight up between hub and labels (radius 0.45 R), just below the pointer's reach.
    const QPoint probe(160, 160 - 67);
    for (const int i : {0, 3, 7}) {
        // The probe lies 67 above the centre, outside the hub at 45 and inside the labels around
        // 99, so it meets nothing but the pocket's own colour.
        w.set_rot(w.rot_for(i));
        EXPECT_EQ(render(w, QSize(320, 320)).pixel(probe), colors[i].rgb()) << i;
    }
    // Every pocket outlined, every label drawn upright at 0.66 R, each arc in 8 pieces.
    w.set_rot(w.rot_for(3));
    PaintLog log = record(w);
    // Pockets are logged by index whatever the rotation, with the pointer last, so sectors[3] is
    // pocket 3 even though it is now at the top.
    const std::vector<PaintLog::Shape> sectors = log.of(PaintLog::POLYGON);
    ASSERT_EQ(sectors.size(), 11u);  // ten pockets and the pointer
    // Eight pieces need nine points, and a sector has an inner and an outer arc: 2 * 9 = 18.
    EXPECT_EQ(sectors[0].points.size(), 18u);
    EXPECT_EQ(sectors[3].brush.color(), colors[3]);
    EXPECT_EQ(sectors[3].pen.color(), QColor("#0b0709"));
    ASSERT_EQ(log.texts.size(), 10u);
    EXPECT_EQ(log.texts[3].text, "4");
    // Works out as 160 - 99 + 9.6 = 70.6, so the label is centred in the pocket at the top.
    EXPECT_NEAR(log.texts[3].at.y(), 160 - 0.66 * 150 + 0.32 * 30, 1e-6);
    EXPECT_TRUE(log.texts[3].xf.isIdentity());

    // A highlight covers its pocket again in gold; the ball at 0 rests in the pocket up top.
    w.set_hl({3});
    w.set_ball_on(true);
    log = record(w);
    const std::vector<PaintLog::Shape> shapes = log.of(PaintLog::POLYGON);
    // Ten pockets, the highlight and the pointer. The highlight comes straight after its own
    // pocket, so it is at index 4 and the later pockets move up by one.
    ASSERT_EQ(shapes.size(), 12u);
    EXPECT_EQ(shapes[4].brush.color().rgb(), CasinoWidgets::GOLD.rgb());
    EXPECT_NEAR(shapes[4].brush.color().alphaF(), 0.45, 0.01);
    EXPECT_EQ(shapes[4].pen.widthF(), 4);
    EXPECT_EQ(shapes[4].points, shapes[3].points);
    const QImage lit = render(w, QSize(320, 320));
    // The ball's angle is not added to the rotation: the wheel is turned by -108 degrees, yet the
    // ball at 0 is at the top. Its centre at y 25 is right on the pointer's tip, so the ball has
    // to be painted over the pointer.
    EXPECT_EQ(lit.pixel(160, 160 - 0.9 * 150), QColor("#f4f4f4").rgb());
    // With gold at 0.45 over a red of 60, the result is about 60 * 0.55 + 246 * 0.45 = 144, well
    // above the 120 required.
    EXPECT_GT(qRed(lit.pixel(probe)), colors[3].red() + 60);  // gold over the pocket's colour

    // Radial labels turn with their angle: pocket 1's "up" leans 36 degrees clockwise.
    w.set_radial(true);
    w.set_rot(0);
    log = record(w);
    // Subtracting the mapped origin removes the label's position and leaves only its direction;
    // the x part of an "up" turned by 36 degrees is sin 36, about 0.59.
    EXPECT_NEAR(log.texts[1].xf.map(QPointF(0, -1)).x() - log.texts[1].xf.map(QPointF(0, 0)).x(),
                std::sin(36 * std::numbers::pi / 180), 1e-9);
}

TEST(CasinoWidgetsTest, SettingAPropertyRedrawsTheItem) {
    // Owners animate these through the property system; each change alone must repaint its item.
    QGraphicsScene scene(0, 0, 1200, 400);
    auto* w = new Wheel(200);
    auto* d = new Die(64);
    auto* c = new Card21(0, 96);
    for (QGraphicsWidget* item : std::initializer_list<QGraphicsWidget*>{w, d, c}) {
        // The scene takes ownership of the items, so the test does not delete them.
        scene.addItem(item);
        // The item already counts here, so the three land at x 300, 600 and 900. If they
        // overlapped, the repaint of one could pass for that of another.
        item->setPos(300 * scene.items().size(), 0);  // apart, so each change has its own region
    }
    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    // The scene reports changes only once the event loop runs, hence the waits here and after each
    // change.
    changed.wait(200);  // the first drawing of the new items
    const std::vector<std::tuple<QGraphicsWidget*, const char*, QVariant>> cases = {
        {w, "rot", 1.5},      {w, "ball", 0.7}, {w, "ball_on", true}, {d, "value", 3},
        {d, "covered", true}, {d, "mark", 2},   {c, "rank", 5}};
    for (const auto& [item, name, value] : cases) {
        SCOPED_TRACE(name);
        changed.clear();
        // setProperty returns true only for a property the class declares. A wrong name would
        // create a dynamic property and return false.
        ASSERT_TRUE(item->setProperty(name, value));
        EXPECT_EQ(item->property(name), value);
        changed.wait(200);
        bool repainted = false;
        // Each emission carries a list of changed regions in scene coordinates, and one region
        // touching the item is enough. If nothing is emitted the loop does not run and the check
        // below fails.
        for (const QList<QVariant>& emitted : changed)
            for (const QRectF& r : emitted.at(0).value<QList<QRectF>>())
                repainted |= item->sceneBoundingRect().intersects(r);
        EXPECT_TRUE(repainted);
    }
    // The same 1.45 ratio at another width: 96 * 1.45 = 139.2.
    EXPECT_EQ(c->size(), QSizeF(96, 139.2));
    EXPECT_EQ(d->acceptedMouseButtons(), Qt::NoButton);
}

}  // namespace
}  // namespace vesko
