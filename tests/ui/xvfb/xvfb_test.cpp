// The client in a real window under Xvfb (1920 x 1080): the window sizes it
// starts with, and screenshots of the art sheet and of the screen passes on
// Mesa's software OpenGL, with pixel probes. The PNGs stay in the build folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <set>

#include "client_shot.h"
#include "settle.h"
#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/fx.h"
#include "ui/shell/shell_view.h"

namespace vesko {
namespace {

using testing::SHOTS;

TEST(Xvfb, TheScreenIsFullHd) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
}

TEST(Xvfb, ClientStartsWithTheWindowOfItsPreferences) {
    struct Case {
        QByteArray cfg;
        QSize size;
        const char* shot;
    };
    const Case cases[] = {
        {"", {1920, 1080}, "client_first_run.png"},  // full screen by default
        {"[ui]\nwindow=\"1600x900\"\n", {1600, 900}, "client_1600x900.png"},
        {"[ui]\nwindow=\"1920x1080\"\n", {1600, 900}, "client_1920x1080.png"},  // no room for 1080 rows
        {"[ui]\nwindow=\"1280x720\"\n", {1280, 720}, "client_1280x720.png"},
        {"[ui]\nwindow=\"640x480\"\n", {1600, 900}, "client_too_small.png"},  // the empty mode
    };
    for (const Case& c : cases) {
        const QImage img = testing::client_shot(c.cfg, c.shot);
        EXPECT_EQ(img.size(), c.size) << c.shot;
    }
}

TEST(Xvfb, F11LeavesFullScreenForTheLargestFittingPresetAndComesBack) {
    Cfg::reset_prefs();
    ShellView view(true);
    Cfg::set_window(&view);
    view.on_key(Qt::Key_F11, [] { Cfg::toggle_fullscreen(); });
    Cfg::apply_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(100);
    EXPECT_TRUE(view.isFullScreen());
    EXPECT_EQ(view.grab_screen().size(), QSize(1920, 1080));
    QTest::keyClick(&view, Qt::Key_F11);
    QTest::qWait(200);
    EXPECT_FALSE(view.isFullScreen());
    EXPECT_EQ(view.geometry(), QRect(160, 90, 1600, 900));
    EXPECT_EQ(view.grab_screen().size(), QSize(1600, 900));
    QTest::keyClick(&view, Qt::Key_F11);
    QTest::qWait(200);
    EXPECT_TRUE(view.isFullScreen());
    EXPECT_EQ(view.grab_screen().size(), QSize(1920, 1080));
    EXPECT_EQ(Cfg::window_mode, "pantalla completa");
    EXPECT_FALSE(QFile::exists(Cfg::prefs_path()));
    Cfg::set_window(nullptr);
}

// A screen drawn for the screenshots: a grey field, the art sheet, a flat item on layer 110.
class Sheet : public Screen {
  public:
    Sheet() : Screen("hoja") {
        field = new QGraphicsRectItem(0, 0, W, H, this);
        field->setBrush(QColor(160, 160, 160));
        field->setPen(Qt::NoPen);
        double x = 20, y = 20, row = 0;
        for (const char* id :
             {"garra", "vision", "reverso_casino", "marco_meta", "amplificador", "bufon_idle", "sentido_ojos",
              "tallador", "ruleta_huesos", "alma_llama", "ui_cursor", "mazo"}) {
            ArtRect* r = Art::rect(id, 0, this);
            if (x + r->size().width() > W - 20) {
                x = 20;
                y += row + 12;
                row = 0;
            }
            r->setPos(x, y);
            x += r->size().width() + 12;
            row = std::max(row, r->size().height());
        }
        stripes = new QGraphicsRectItem(this);
        for (int i = 0; i < 100; ++i) {
            auto* s = new QGraphicsRectItem(200 + 2 * i, 700, 1, 100, stripes);
            s->setBrush(Qt::white);
            s->setPen(Qt::NoPen);
            auto* b = new QGraphicsRectItem(201 + 2 * i, 700, 1, 100, stripes);
            b->setBrush(Qt::black);
            b->setPen(Qt::NoPen);
        }
        flat = new QGraphicsRectItem(1400, 700, 320, 200, this);
        flat->setBrush(QColor(0xf6, 0xd6, 0x5a));
        flat->setPen(Qt::NoPen);
        flat->setZValue(110);
        overlays = Fx::install(this);
    }
    QGraphicsRectItem* field;
    QGraphicsRectItem* stripes;
    QGraphicsRectItem* flat;
    OverlaySet overlays;
};

class XvfbPass : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        view = new ShellView(true);
        view->host().add("hoja", [] { return new Sheet(); });
        view->host().change_screen("hoja");
        view->setGeometry(0, 0, 1920, 1080);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        QTest::qWait(100);
    }
    static void TearDownTestSuite() {
        delete view;
        Cfg::reset_prefs();
    }
    static Sheet& sheet() { return *static_cast<Sheet*>(view->host().current()); }
    // The window once it shows the options just set.
    static QImage shot(const char* name) {
        QTest::qWait(250);  // a few frames
        EXPECT_TRUE(testing::settle(*view)) << name;
        const QImage img = testing::grab_settled(*view);
        QDir().mkpath(SHOTS);
        img.save(QDir(SHOTS).filePath(name));
        return img;
    }
    static void options(bool crt, bool scan, bool ojos, bool oidos) {
        Cfg::crt = crt;
        Cfg::scanlines = scan;
        Fx::apply_options(sheet().overlays);
        sheet().overlays.ojos->setVisible(ojos);
        sheet().overlays.oidos->setVisible(oidos);
    }
    inline static ShellView* view = nullptr;
};

int grey(QRgb p) {
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
}

TEST_F(XvfbPass, ArtSheetShowsPlaceholdersAtTheirSize) {
    options(false, false, false, false);
    const QImage img = shot("art_sheet.png");
    ASSERT_EQ(img.size(), QSize(1920, 1080));
    // "garra" (a worldly card, 192 x 288) at (20, 20); "vision" (a pact) right of it.
    EXPECT_EQ(img.pixel(20 + 10, 20 + 10), Art::pal("ceniza").rgb());
    EXPECT_EQ(img.pixel(20, 20 + 100), Art::pal("hueso").rgb());  // border
    EXPECT_EQ(img.pixel(224 + 10, 20 + 10), Art::pal("sangre").rgb());
    EXPECT_EQ(img.pixel(224 + 192 + 2, 20 + 10), QColor(160, 160, 160).rgb());  // past its width
    EXPECT_EQ(img.pixel(428 + 10, 20 + 10), Art::pal("naranja").rgb());         // reverso_casino
}

TEST_F(XvfbPass, CrtBendsTheEdgesDrawsScanLinesAndLeavesLayer110Flat) {
    options(true, true, false, false);
    const QImage img = shot("crt.png");
    EXPECT_TRUE(sheet().overlays.crt->ran_gl());
    // Corners: the bent image leaves the screen, so they are black.
    for (QPoint p : {QPoint(1, 1), QPoint(1918, 1), QPoint(1, 1078), QPoint(1918, 1078)})
        EXPECT_LT(grey(img.pixel(p)), 8) << p.x() << "," << p.y();
    // Scan lines on the grey field: every second row at 82 %, give or take the grain.
    int darker = 0;
    for (int y = 500; y < 540; y += 2) {
        const int even = grey(img.pixel(1000, y)), odd = grey(img.pixel(1000, y + 1));
        EXPECT_NEAR(even, 160, 6) << y;
        EXPECT_NEAR(odd, 131, 6) << y;
        darker += odd < even;
    }
    EXPECT_EQ(darker, 20);
    // Layer 110 is drawn after the pass: exact colour on every row, straight edges.
    const QRgb gold = qRgb(0xf6, 0xd6, 0x5a);
    for (QPoint p : {QPoint(1400, 700), QPoint(1719, 700), QPoint(1400, 899), QPoint(1719, 899),
                     QPoint(1560, 800), QPoint(1560, 801)})
        EXPECT_EQ(img.pixel(p), gold) << p.x() << "," << p.y();
    EXPECT_NE(img.pixel(1399, 800), gold);
    EXPECT_NE(img.pixel(1720, 800), gold);

    options(true, false, false, false);
    const QImage curved = shot("crt_no_scanlines.png");
    EXPECT_LT(grey(curved.pixel(1, 1)), 8);
    EXPECT_NEAR(grey(curved.pixel(1000, 501)), 160, 6);  // no scan lines
}

TEST_F(XvfbPass, ScanLinesWithoutCrtStayFlat) {
    options(false, true, false, false);
    const QImage img = shot("scanlines.png");
    EXPECT_NEAR(grey(img.pixel(1000, 2)), 160, 6);
    EXPECT_NEAR(grey(img.pixel(1000, 3)), 131, 6);
    // No curvature: the card placeholder's corner stays where it was drawn.
    EXPECT_NEAR(grey(img.pixel(20, 20)), grey(Art::pal("hueso").rgb()), 6);
    EXPECT_NEAR(grey(img.pixel(19, 20)), 160, 6);
    EXPECT_NEAR(grey(img.pixel(1, 2)), 160, 6);
}

TEST_F(XvfbPass, LostEyesBlurAndDarkenTowardTheEdges) {
    options(false, false, true, false);
    const QImage img = shot("ojos.png");
    EXPECT_TRUE(sheet().overlays.ojos->ran_gl());
    EXPECT_NEAR(grey(img.pixel(960, 540)), 128, 8);  // centre: 80 % of the field
    EXPECT_LT(grey(img.pixel(2, 2)), 24);            // corner: near black
    EXPECT_GT(grey(img.pixel(960, 2)), 30);          // mid edge: in between
    EXPECT_LT(grey(img.pixel(960, 2)), 80);
    // One-pixel stripes: sharp before, smeared by the blur.
    int spread = 0;
    for (int x = 300; x < 340; ++x)
        spread = std::max(spread, std::abs(grey(img.pixel(x, 750)) - grey(img.pixel(x + 1, 750))));
    EXPECT_LT(spread, 40);
}

TEST_F(XvfbPass, LostEarsShowStaticInWholeCells) {
    options(false, false, false, true);
    sheet().field->setBrush(Qt::black);
    const QImage img = shot("oidos.png");
    std::set<int> levels;
    for (int x = 600; x < 1000; x += 4) levels.insert(grey(img.pixel(x, 402)));
    EXPECT_GT(levels.size(), 10u);
    for (const int l : levels) EXPECT_LE(l, 42);  // grey at alpha 0.16 over black
    // 480 x 270 cells on 1920 x 1080: each cell is 4 x 4 pixels of one value.
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) EXPECT_EQ(img.pixel(600 + dx, 400 + dy), img.pixel(600, 400));
    sheet().field->setBrush(QColor(160, 160, 160));
}

TEST_F(XvfbPass, BothSensesAndTheCrtTogether) {
    options(true, true, true, true);
    const QImage img = shot("all_overlays.png");
    EXPECT_TRUE(sheet().overlays.crt->ran_gl());
    EXPECT_TRUE(sheet().overlays.ojos->ran_gl());
    EXPECT_LT(grey(img.pixel(1, 1)), 8);
    EXPECT_EQ(img.pixel(1560, 800), qRgb(0xf6, 0xd6, 0x5a));
}

}  // namespace
}  // namespace vesko
