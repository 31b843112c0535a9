// One look for every screen: the display font, flat framed boxes, the widget
// theme, and the overlay set each screen installs on itself (CRT on layer 100,
// lost eyes and lost ears on layer 90). A static class.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "ui/kit/overlay.h"

class QPainter;
class QGraphicsItem;

namespace vesko {

// A flat style: fill, border of width bw on all sides, inner margin, corner radius.
struct StyleBox {
    QColor bg;
    QColor border;
    int bw = 2;
    int margin = 10;
    int radius = 0;
    int margin_y = -1;  // top and bottom margin when it differs; -1 = margin

    // Paints the box filling `r` (border inside r).
    void paint(QPainter* p, const QRectF& r) const;
    // The content area of `r`: inside the border and the margin.
    QRectF content(const QRectF& r) const;
};

// Frames and text colours of one kind of widget in each of its states.
struct WidgetLook {
    StyleBox normal, hover, pressed, disabled, focused;
    QColor text, text_hover, text_pressed, text_disabled;
};

// The shared widget theme, in the display font at one size.
struct Theme {
    QFont font;  // every widget; pixel size = the theme's size
    int size = 28;
    WidgetLook button;
    QColor label_text;
    QColor check_text, check_hover, check_pressed;
    StyleBox field, field_focused;
    QColor field_text, field_placeholder, field_caret;
    StyleBox panel;
    StyleBox tooltip;
    QColor tooltip_text;
};

// The overlays of one screen, by sense and pass.
struct OverlaySet {
    EyesOverlay* ojos = nullptr;
    EarsOverlay* oidos = nullptr;
    CrtOverlay* crt = nullptr;
};

class Fx {
  public:
    Fx() = delete;

    // The display font file, relative to the resource folder.
    static inline const QString FONT = QStringLiteral("fonts/Jersey15.ttf");

    // The display font "Jersey15.ttf", loaded once; the default font when missing.
    static const QFont& font();
    // True when the display font file was found and loaded.
    static bool font_loaded();
    // A flat framed style.
    static StyleBox box(QColor bg, QColor border, int bw = 2, int margin = 10, int radius = 0);
    // A new widget theme in the display font at `size`.
    static Theme theme(int size = 28);
    // Adds the two overlay layers to `parent`, applies the preferences, returns the set.
    static OverlaySet install(QGraphicsItem* parent);
    // CRT visible with CRT or scan lines on; curvature 1.0 with CRT, scan 0.18 with scan lines.
    static void apply_options(const OverlaySet& set);
};

}  // namespace vesko
