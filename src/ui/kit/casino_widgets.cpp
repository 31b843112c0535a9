/*
 * Paints a die, a playing card and a pocketed wheel from plain state that their owner sets.
 * Setters store a value and request a redraw, and all geometry is worked out again in paint from
 * the piece's size, so nothing derived can go stale. Each piece has its size fixed when it is
 * built, which the drawing relies on. The pieces share helpers for text, discs and sizing, and
 * each paint saves the painter on entry and restores it on every way out.
 */
#include "ui/kit/casino_widgets.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/casino_text.h"
#include "ui/kit/art.h"
#include "ui/kit/fx.h"

namespace vesko {

namespace {

QColor hex(const char* h) {
    return QColor(QStringLiteral("#") + QLatin1String(h));
}

QColor with_alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A widget that keeps exactly the size it is drawn at, so layouts cannot stretch it.
void fix_size(QGraphicsWidget* w, QSizeF s) {
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    w->setMinimumSize(s);
    w->setPreferredSize(s);
    w->setMaximumSize(s);
    w->resize(s);
}

// The owners draw these as plain pictures: nothing here takes the mouse.
void ignore_mouse(QGraphicsWidget* w) {
    w->setAcceptedMouseButtons(Qt::NoButton);
    w->setAcceptHoverEvents(false);
}

// Leaves the painter with no pen and with `fill` as its brush, so callers must set both again
// before drawing an outline.
void disc(QPainter* p, QPointF c, double r, QColor fill) {
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawEllipse(c, r, r);
}

}  // namespace

QFont CasinoWidgets::font(int size) {
    QFont f = Fx::font();
    f.setPixelSize(std::max(1, size));
    // Sizes computed from small pieces can truncate to 0, as int(0.24 * 4) does, and Qt requires a
    // pixel size above 0.
    return f;
}

// Shifts left by half the measured advance and drops the baseline so the glyphs look vertically
// centred on the point. A size of 30 at y = 100 puts the baseline at 109.6.
void CasinoWidgets::text(QPainter* p, const QString& text, QPointF at, int size, QColor color) {
    const QFont f = font(size);
    const double w = QFontMetricsF(f).horizontalAdvance(text);
    p->setFont(f);
    p->setPen(color);
    p->drawText(QPointF(at.x() - w / 2, at.y() + 0.32 * size), text);
}

// ---- Die

const std::array<std::vector<int>, 6> Die::PIP = {{
    {4},
    {0, 8},
    {0, 4, 8},
    {0, 2, 6, 8},
    {0, 2, 4, 6, 8},
    {0, 2, 3, 5, 6, 8},
}};

Die::Die(double s, int value, bool covered, QGraphicsItem* parent)
    : QGraphicsWidget(parent), _s(s), _value(value), _covered(covered) {
    ignore_mouse(this);
    fix_size(this, QSizeF(s, s));
}

// Leaving out mark resets it to NORMAL, so an earlier highlight or dimming is cleared.
void Die::set_state(int value, bool covered, int mark) {
    _value = value;
    _covered = covered;
    _mark = mark;
    update();
}

void Die::set_value(int v) {
    _value = v;
    update();
}

void Die::set_covered(bool c) {
    _covered = c;
    update();
}

void Die::set_mark(int m) {
    _mark = m;
    update();
}

// The margin is there for every mark, so switching the highlight changes no geometry and a plain
// update() is enough.
QRectF Die::boundingRect() const {
    // The highlight's glow reaches outside the square.
    return rect().adjusted(-GLOW, -GLOW, GLOW, GLOW);
}

void Die::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF r(0, 0, _s, _s);
    const int radius = int(0.16 * _s);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    // The cup replaces the whole face: value and mark are kept but not shown until the die is
    // uncovered.
    if (_covered) {
        Fx::box(hex("3a2418"), hex("8a5a34"), 3, 0, radius).paint(p, r);
        const double in = 0.12 * _s;
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->drawImage(r.adjusted(in, in, -in, -in), Art::texture(QStringLiteral("cubilete_craneo"), 0));
        p->restore();
        return;
    }
    const QColor fill = _mark == DIMMED ? hex("8d8672") : hex("f1e6c8");
    if (_mark == HIGHLIGHTED) {
        // The glow: nested filled layers, so the gold adds up to 0.7 at the
        // border and fades to nothing 14 out, without seams between rings.
        const double layer = 1 - std::pow(1 - 0.7, 1 / GLOW);
        p->setPen(Qt::NoPen);
        p->setBrush(with_alpha(CasinoWidgets::GOLD, layer));
        // At the border all 14 layers overlap and leave 0.3 of the background, hence 0.7 gold;
        // between 7 and 8 pixels out only 7 overlap, giving about 0.45. Growing the corner radius
        // along with k keeps the corners concentric.
        for (int k = int(GLOW); k >= 1; --k)
            p->drawRoundedRect(r.adjusted(-k, -k, k, k), radius + k, radius + k);
        Fx::box(fill, CasinoWidgets::GOLD, 6, 0, radius).paint(p, r);
    } else {
        Fx::box(fill, hex("2a1b12"), 3, 0, radius).paint(p, r);
    }
    // Keeps the PIP index in range: a value of 0 draws the face of 1, and 9 draws that of 6.
    const int face = std::clamp(_value, 1, 6);
    const QColor ink = _value == 1 ? hex("b0141e") : hex("1a1210");
    // Cell c lies in column c % 3 and row c / 3. On a 96-pixel die pad is 19.2 and step 28.8, so
    // cell 5 lands at (76.8, 48).
    const double pad = 0.2 * _s, step = (_s - 2 * pad) / 2;
    for (const int c : PIP[face - 1])
        disc(p, QPointF(pad + (c % 3) * step, pad + (c / 3) * step), 0.085 * _s, ink);
    p->restore();
}

// ---- Card21

Card21::Card21(int rank, double w, QGraphicsItem* parent) : QGraphicsWidget(parent), _rank(rank), _w(w) {
    // card_h() reads _w, which the initialiser list has already set; a width of 110 gives a height
    // of 159.5.
    ignore_mouse(this);
    fix_size(this, QSizeF(w, card_h()));
}

void Card21::set_rank(int r) {
    _rank = r;
    update();
}

void Card21::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const double w = _w, h = card_h();
    const QRectF r(0, 0, w, h);
    const int radius = int(0.09 * w);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    if (_rank <= 0) {
        Fx::box(hex("7a1520"), hex("e8dcc0"), 3, 0, radius).paint(p, r);
        const double in = 0.12 * w;
        p->setPen(QPen(hex("b0141e"), 3));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(in, in, -in, -in));
        CasinoWidgets::text(p, QStringLiteral("?"), r.center(), int(0.6 * w), hex("e8dcc0"));
        p->restore();
        return;
    }
    Fx::box(hex("f1e6c8"), hex("2a1b12"), 3, 0, radius).paint(p, r);
    const std::string label{CasinoText::rank_label(_rank)};
    const QString t = QString::fromStdString(label);
    // The ace and the court cards get red ink, and 2 to 10 get dark ink.
    const bool red = _rank == 1 || (_rank >= 11 && _rank <= 13);
    const QColor ink = red ? hex("b0141e") : hex("1a1210");
    CasinoWidgets::text(p, t, r.center(), int(0.62 * w), ink);
    CasinoWidgets::text(p, t, QPointF(0.17 * w, 0.12 * h), int(0.24 * w), ink);
    // Mirrors the top-left index through the card's centre, but the text stays upright instead of
    // being turned.
    CasinoWidgets::text(p, t, QPointF(0.83 * w, 0.88 * h), int(0.24 * w), ink);
    p->restore();
}

// ---- Wheel

Wheel::Wheel(double d, QGraphicsItem* parent) : QGraphicsWidget(parent) {
    ignore_mouse(this);
    fix_size(this, QSizeF(d, d));
}

// Counting at least one pocket avoids dividing by zero on an empty wheel. Eight labels give a step
// of pi / 4.
double Wheel::step() const {
    return 2 * std::numbers::pi / std::max<qsizetype>(1, _labels.size());
}

// Changes step() and so the angle of every pocket but the first; results of rot_for taken earlier
// no longer match. Colours and highlights stay tied to their indices.
void Wheel::set_labels(const QStringList& l) {
    _labels = l;
    update();
}

void Wheel::set_colors(const QList<QColor>& c) {
    _colors = c;
    update();
}

// The angle is stored without wrapping, so a spin may cover several turns: ending at rot_for(i) +
// 6 * pi makes three extra turns and still leaves pocket i on top.
void Wheel::set_rot(double r) {
    _rot = r;
    update();
}

void Wheel::set_ball(double a) {
    _ball = a;
    update();
}

void Wheel::set_ball_on(bool on) {
    _ball_on = on;
    update();
}

// Indices that match no pocket have no effect, because paint only asks whether each existing
// pocket is in the list.
void Wheel::set_hl(const QList<int>& h) {
    _hl = h;
    update();
}

void Wheel::set_pointer(bool on) {
    _pointer = on;
    update();
}

void Wheel::set_font_size(int s) {
    _font_size = s;
    update();
}

void Wheel::set_label_r(double r) {
    _label_r = r;
    update();
}

void Wheel::set_radial(bool r) {
    _radial = r;
    update();
}

double Wheel::radius() const {
    return std::min(size().width(), size().height()) / 2 - 10;
}

// With y growing downwards, (sin a, -cos a) makes 0 point up and positive angles run clockwise: pi
// / 2 lies to the right.
QPointF Wheel::at(double a, double r) const {
    return rect().center() + QPointF(std::sin(a), -std::cos(a)) * r;
}

QPolygonF Wheel::sector(int i, double inner, double outer) const {
    // Each arc as 8 straight pieces: 9 points out, 9 points back.
    constexpr int PIECES = 8;
    // The pocket is centred on _rot + i * step(), half a step to each side. That is why rot_for
    // works: with 8 pockets, pocket 2 at a rotation of -pi / 2 is centred on angle 0, under the
    // pointer.
    const double a0 = _rot + (i - 0.5) * step(), a1 = _rot + (i + 0.5) * step();
    QPolygonF poly;
    for (int k = 0; k <= PIECES; ++k) poly << at(a0 + (a1 - a0) * k / PIECES, outer);
    // The inner arc runs backwards so that the outline closes without crossing itself.
    for (int k = PIECES; k >= 0; --k) poly << at(a0 + (a1 - a0) * k / PIECES, inner);
    return poly;
}

void Wheel::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QPointF c = rect().center();
    const double R = radius();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    // radius() is 10 less than half the side, so this disc reaches the widget's edge and forms the
    // rim.
    disc(p, c, R + 10, hex("5a3a22"));
    disc(p, c, R + 3, hex("e8dcc0"));

    const QColor label_ink = hex("f1e6c8");
    for (int i = 0; i < int(_labels.size()); ++i) {
        const QPolygonF poly = sector(i, 0.3 * R, R);
        p->setPen(QPen(hex("0b0709"), 2));
        p->setBrush(i < int(_colors.size()) ? QBrush(_colors[i]) : QBrush(Qt::NoBrush));
        p->drawPolygon(poly);
        const double a = _rot + i * step();
        const QPointF pt = at(a, _label_r * R);
        if (_radial) {
            // Moving the origin to the label first makes the rotation turn the text about its own
            // anchor, with its top facing outwards. The inner save and restore keep this transform
            // away from the next pocket.
            p->save();
            p->translate(pt);
            p->rotate(a * 180 / std::numbers::pi);
            CasinoWidgets::text(p, _labels[i], QPointF(0, 0), _font_size, label_ink);
            p->restore();
        } else {
            CasinoWidgets::text(p, _labels[i], pt, _font_size, label_ink);
        }
        if (_hl.contains(i)) {
            p->setPen(QPen(CasinoWidgets::GOLD, 4));
            // The highlight goes over the label, which shows through because the gold is only 0.45
            // opaque.
            p->setBrush(with_alpha(CasinoWidgets::GOLD, 0.45));
            p->drawPolygon(poly);
        }
    }

    // Drawn after the pockets so that the hub covers the inner half of their outlines.
    disc(p, c, 0.3 * R, hex("2a1233"));
    p->setPen(QPen(hex("e8dcc0"), 3));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(c, 0.3 * R, 0.3 * R);

    if (_pointer) {
        p->setPen(Qt::NoPen);
        p->setBrush(CasinoWidgets::GOLD);
        // The tip points down from the top edge. The pockets begin at y = 10, so it reaches 16
        // pixels into the one on top.
        p->drawPolygon(QPolygonF({QPointF(c.x() - 14, 0), QPointF(c.x() + 14, 0), QPointF(c.x(), 26)}));
    }
    if (_ball_on) {
        // _ball does not include the wheel's rotation: to rest in pocket i the owner must set it
        // to rot() + i * step().
        const QPointF b = at(_ball, 0.9 * R);
        disc(p, b, 10, hex("0b0709"));
        disc(p, b, 8, hex("f4f4f4"));
    }
    p->restore();
}

}  // namespace vesko
