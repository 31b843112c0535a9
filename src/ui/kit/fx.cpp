/*
 * Supplies the shared look of the interface: the font, the framed boxes, the theme and the
 * full-window overlays. theme combines the cached font with palette and fixed colours into
 * StyleBox values, which later paint themselves and report the area left for content. install
 * creates the overlays on two layers and ends with apply_options, which copies the Cfg flags into
 * the CRT overlay. Those flags are read at that moment only, so apply_options has to run again
 * after they change.
 */
#include "ui/kit/fx.h"

#include <QFontDatabase>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/shell/layers.h"
#include "ui/shell/paths.h"

namespace vesko {

namespace {

struct LoadedFont {
    QFont font;
    bool loaded = false;
};

// The static is filled by the first call and kept for the whole run, so a failed load is not
// retried and leaves a default QFont with loaded false. Qt needs its application object before
// fonts are added.
const LoadedFont& loaded_font() {
    static const LoadedFont f = [] {
        LoadedFont out;
        const int id = QFontDatabase::addApplicationFont(Paths::res(Fx::FONT));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (!families.isEmpty()) {
            out.font = QFont(families.first());
            out.loaded = true;
        }
        return out;
    }();
    return f;
}

QColor hex(const char* h) {
    return QColor(QStringLiteral("#") + QLatin1String(h));
}

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

StyleBox button_box(const char* bg, const char* border) {
    StyleBox b{hex(bg), hex(border), 2, 0, 0};
    return b;
}

// A parent item that draws nothing and takes no mouse buttons; it exists to give its children a
// common stacking height.
QGraphicsItem* layer(QGraphicsItem* parent, double z) {
    auto* item = new QGraphicsRectItem(parent);
    item->setFlag(QGraphicsItem::ItemHasNoContents);
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setZValue(z);
    return item;
}

}  // namespace

void StyleBox::paint(QPainter* p, const QRectF& r) const {
    if (radius > 0) {
        p->save();
        // A pen is centred on its path, so the rectangle shrinks by half the border: with bw 5 it
        // moves in 2.5 and the stroke stays inside r.
        const double half = bw / 2.0;
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(bw > 0 ? QPen(border, bw) : QPen(Qt::NoPen));
        p->setBrush(bg);
        p->drawRoundedRect(r.adjusted(half, half, -half, -half), radius, radius);
        p->restore();
        return;
    }
    // Square boxes are filled edge by edge so pixel art stays exact.
    const QRectF inner = r.adjusted(bw, bw, -bw, -bw);
    p->fillRect(inner, bg);
    if (bw <= 0) return;
    p->fillRect(QRectF(r.left(), r.top(), r.width(), bw), border);
    p->fillRect(QRectF(r.left(), r.bottom() - bw, r.width(), bw), border);
    // The sides span only the inner height, so no corner is painted twice, which would show with a
    // translucent border. For 100x40 and bw 2 the strips are 100x2 above and below and 2x36 at the
    // sides.
    p->fillRect(QRectF(r.left(), inner.top(), bw, inner.height()), border);
    p->fillRect(QRectF(r.right() - bw, inner.top(), bw, inner.height()), border);
}

QRectF StyleBox::content(const QRectF& r) const {
    // A negative margin_y means the same margin both ways. The theme's buttons give 2 + 18 = 20
    // across and 2 + 8 = 10 down.
    const double dx = bw + margin, dy = bw + (margin_y < 0 ? margin : margin_y);
    return r.adjusted(dx, dy, -dx, -dy);
}

const QFont& Fx::font() {
    return loaded_font().font;
}

bool Fx::font_loaded() {
    return loaded_font().loaded;
}

StyleBox Fx::box(QColor bg, QColor border, int bw, int margin, int radius) {
    return StyleBox{bg, border, bw, margin, radius};
}

Theme Fx::theme(int size) {
    Theme t;
    // A copy, so setting the pixel size leaves the cached font untouched for other sizes.
    t.font = font();
    t.font.setPixelSize(size);
    t.size = size;
    const QColor hueso = Art::pal("hueso"), amarillo = Art::pal("amarillo"), ceniza = Art::pal("ceniza");
    const QColor cripta = Art::pal("cripta");

    t.button.normal = button_box("2a1233", "6c6470");
    t.button.hover = button_box("5a2a2a", "f08a24");
    t.button.pressed = button_box("b0141e", "f6d65a");
    t.button.disabled = button_box("140a18", "2a1233");
    t.button.focused = button_box("2a1233", "f6d65a");
    // All states share the same margins and border width, so the content area does not shift when
    // a button changes state.
    for (StyleBox* b :
         {&t.button.normal, &t.button.hover, &t.button.pressed, &t.button.disabled, &t.button.focused}) {
        b->margin = 18;
        b->margin_y = 8;
    }
    t.button.text = hueso;
    t.button.text_hover = amarillo;
    t.button.text_pressed = amarillo;
    t.button.text_disabled = ceniza;

    t.label_text = hueso;
    t.check_text = hueso;
    t.check_hover = amarillo;
    t.check_pressed = hueso;

    t.field = StyleBox{hex("0b0709"), hex("6c6470"), 2, 10, 0, 6};
    t.field_focused = StyleBox{hex("0b0709"), hex("f6d65a"), 2, 10, 0, 6};
    t.field_text = hueso;
    t.field_placeholder = ceniza;
    t.field_caret = amarillo;

    t.panel = StyleBox{alpha(cripta, 0.96), Art::pal("naranja"), 2, 14, 0};
    t.tooltip = StyleBox{alpha(cripta, 0.98), amarillo, 2, 12, 0};
    t.tooltip_text = hueso;
    return t;
}

OverlaySet Fx::install(QGraphicsItem* parent) {
    OverlaySet set;
    QGraphicsItem* senses = layer(parent, Layer::SENSES);
    QGraphicsItem* screen = layer(parent, Layer::CRT);
    set.ojos = new EyesOverlay(senses);
    set.oidos = new EarsOverlay(senses);
    set.crt = new CrtOverlay(screen);
    set.ojos->setObjectName(QStringLiteral("ojos"));
    set.oidos->setObjectName(QStringLiteral("oidos"));
    set.crt->setObjectName(QStringLiteral("crt"));
    set.ojos->hide();
    set.oidos->hide();
    // Must come after set.crt is assigned, since apply_options returns at once without it.
    apply_options(set);
    return set;
}

void Fx::apply_options(const OverlaySet& set) {
    if (!set.crt) return;
    // Either option is enough to show the overlay, and each effect is switched alone: scanlines
    // without crt gives scan 0.18 and curvature 0.
    set.crt->setVisible(Cfg::crt || Cfg::scanlines);
    set.crt->scan = Cfg::scanlines ? 0.18 : 0.0;
    set.crt->curvature = Cfg::crt ? 1.0 : 0.0;
    set.crt->update();
}

}  // namespace vesko
