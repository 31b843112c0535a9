/*
 * Checks the display font, the theme's colours and box geometry, the overlay layers laid over a
 * screen, and the static drawn for lost ears. Installing returns the set of overlays, already in
 * line with the current preferences, and applying the options to that set brings it up to date
 * after a change. The preferences are global, so the tests that change them reset them first and
 * again at the end; otherwise one test's settings would leak into the next.
 */
#include "ui/kit/fx.h"

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QRawFont>

#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/shell/screen.h"

namespace vesko {
namespace {

TEST(Fx, DisplayFontLoadsWithTheSpanishCharacters) {
    ASSERT_TRUE(Fx::font_loaded());
    EXPECT_EQ(Fx::font().family(), "Jersey 15");
    QFont f = Fx::font();
    f.setPixelSize(28);
    const QRawFont raw = QRawFont::fromFont(f);
    ASSERT_TRUE(raw.isValid());
    // Asks this one font for each glyph. Ordinary text drawing would hide a gap, since Qt quietly
    // borrows missing characters from another font.
    for (const QChar c : QStringLiteral("¿?¡!ñÑáéíóúÁÉÍÓÚüÜ«»…%"))
        EXPECT_TRUE(raw.supportsCharacter(c)) << QString(c).toStdString();
}

TEST(Fx, ThemeAndBoxes) {
    const Theme t = Fx::theme(30);
    EXPECT_EQ(t.font.pixelSize(), 30);
    EXPECT_EQ(t.font.family(), Fx::font().family());
    EXPECT_EQ(t.button.hover.bg, QColor("#5a2a2a"));
    EXPECT_EQ(t.button.hover.border, QColor("#f08a24"));
    EXPECT_EQ(t.button.disabled.bg, QColor("#140a18"));
    EXPECT_EQ(t.button.text_disabled, Art::pal("ceniza"));
    // Margins of 20 at the sides and 10 above and below leave 100 - 40 = 60 by 60 - 20 = 40.
    EXPECT_EQ(t.button.normal.content(QRectF(0, 0, 100, 60)), QRectF(20, 10, 60, 40));
    EXPECT_EQ(t.field_focused.content(QRectF(0, 0, 100, 60)), QRectF(12, 8, 76, 44));
    EXPECT_NEAR(t.panel.bg.alphaF(), 0.96, 0.005);
    EXPECT_EQ(t.panel.margin, 14);
    EXPECT_EQ(Fx::theme().font.pixelSize(), 28);

    // A 2-pixel border inside the box, fill within.
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    Fx::box(Qt::black, Qt::red).paint(&p, QRectF(0, 0, 20, 20));
    // The painter has to finish before the pixels are read.
    p.end();
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 10), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(2, 10), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(19, 19), qRgb(255, 0, 0));
}

TEST(Fx, InstallAddsTheLayersAndFollowsThePreferences) {
    Screen screen("prueba");
    Cfg::reset_prefs();
    const OverlaySet set = Fx::install(&screen);
    ASSERT_TRUE(set.ojos && set.oidos && set.crt);
    EXPECT_EQ(set.ojos->parentItem()->zValue(), 90);
    EXPECT_EQ(set.oidos->parentItem(), set.ojos->parentItem());
    EXPECT_EQ(set.crt->parentItem()->zValue(), 100);
    EXPECT_EQ(set.crt->parentItem()->parentItem(), &screen);
    EXPECT_FALSE(set.ojos->isVisible());
    EXPECT_FALSE(set.oidos->isVisible());
    // Accepting no buttons lets mouse presses through to the items beneath these layers.
    for (QGraphicsItem* o : {static_cast<QGraphicsItem*>(set.ojos), static_cast<QGraphicsItem*>(set.oidos),
                             static_cast<QGraphicsItem*>(set.crt)})
        EXPECT_EQ(o->acceptedMouseButtons(), Qt::NoButton);

    struct Case {
        bool crt, scan, visible;
        double curvature, strength;
    };
    // Either option alone shows the layer, and the strength of the one that is off must be 0.
    for (const Case c : {Case{false, false, false, 0, 0}, Case{true, false, true, 1.0, 0},
                         Case{false, true, true, 0, 0.18}, Case{true, true, true, 1.0, 0.18}}) {
        Cfg::crt = c.crt;
        Cfg::scanlines = c.scan;
        Fx::apply_options(set);
        EXPECT_EQ(set.crt->isVisible(), c.visible);
        EXPECT_EQ(set.crt->curvature, c.curvature);
        EXPECT_EQ(set.crt->scan, c.strength);
    }
    // A screen entered later installs with the preferences of now.
    Screen later("otra");
    // The last case left both options on, so this layer is visible without a call to
    // apply_options.
    EXPECT_TRUE(Fx::install(&later).crt->isVisible());
    Cfg::reset_prefs();
}

TEST(Fx, WithoutOpenGLScanLinesStillDarkenEverySecondRow) {
    QGraphicsScene scene(0, 0, Screen::W, Screen::H);
    auto* screen = new Screen("prueba");
    // The scene takes ownership of the screen, and the screen of its child, so neither is deleted
    // here.
    scene.addItem(screen);
    auto* bg = new QGraphicsRectItem(0, 0, Screen::W, Screen::H, screen);
    bg->setBrush(Qt::white);
    bg->setPen(Qt::NoPen);
    Cfg::reset_prefs();
    Cfg::scanlines = true;
    const OverlaySet set = Fx::install(screen);
    QImage img(1920, 1080, QImage::Format_RGB32);
    QPainter p(&img);
    scene.render(&p, QRectF(0, 0, 1920, 1080), scene.sceneRect());
    p.end();
    EXPECT_FALSE(set.crt->ran_gl());
    // Even rows stay at 255 and odd ones drop to 0.82 * 255 = 209.1, hence the tolerance of 1.
    for (int y : {0, 2, 540, 1078}) {
        EXPECT_EQ(qRed(img.pixel(700, y)), 255) << y;
        EXPECT_NEAR(qRed(img.pixel(700, y + 1)), 209, 1) << y;  // 82 % of 255
    }
    Cfg::reset_prefs();
}

TEST(Fx, StaticChangesEveryTickInWholeCells) {
    const QImage a = EarsOverlay::noise(10), b = EarsOverlay::noise(11);
    EXPECT_EQ(a.size(), QSize(480, 270));
    // The same tick must give the same picture, so the noise depends on its argument alone.
    EXPECT_EQ(a, EarsOverlay::noise(10));
    EXPECT_NE(a, b);
    std::set<int> greys;
    for (int x = 0; x < 480; ++x) {
        EXPECT_EQ(qAlpha(a.pixel(x, 100)), 41);
        greys.insert(qRed(a.pixel(x, 100)));
    }
    EXPECT_GT(greys.size(), 100u);
}

}  // namespace
}  // namespace vesko
