/*
 * Draws one block of text either directly with drawText or, when an outline is set, as a painter
 * path that is stroked and then filled. Only new text calls updateGeometry, because sizeHint
 * depends on the text, the font and the wrap width; the other setters change paint state and just
 * ask for a repaint.
 */
#include "ui/match/text_box.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/fx.h"

namespace vesko {

TextBox::TextBox(const QString& text, int size, QColor color, double wrap, QGraphicsItem* parent)
    : QGraphicsWidget(parent), _text(text), _font(Fx::font()), _color(color), _wrap(wrap) {
    _font.setPixelSize(size);
    // Without accepted buttons, presses go through the text to whatever lies beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    setProperty("text", _text);
}

void TextBox::set_text(const QString& text) {
    if (text == _text) return;
    _text = text;
    setProperty("text", _text);
    updateGeometry();
    update();
}

void TextBox::set_color(QColor c) {
    _color = c;
    update();
}

void TextBox::set_align(Qt::Alignment a) {
    _align = a;
    update();
}

void TextBox::set_elide(bool e) {
    _elide = e;
    update();
}

void TextBox::set_backdrop(QColor c, double radius) {
    _backdrop = c;
    _radius = radius;
    update();
}

void TextBox::set_outline(QColor c, double width) {
    _outline = c;
    _outline_w = width;
    update();
}

QSizeF TextBox::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    (void)constraint;
    if (which == Qt::MaximumSize) return {1e6, 1e6};
    const QFontMetricsF fm(_font);
    const int flags = _wrap > 0 ? Qt::TextWordWrap : 0;
    const double w = _wrap > 0 ? _wrap : 1e6;
    // The 1e6 sides stand for no limit. Measured text of 100.3 x 40.2 gives a preferred size of
    // 103 x 43: each side is rounded up, plus 2 spare.
    const QRectF r = fm.boundingRect(QRectF(0, 0, w, 1e6), flags, _text);
    const double h = std::ceil(r.height()) + 2;
    // In a layout the text never loses lines: its height is its minimum.
    if (which == Qt::MinimumSize) return {0, h};
    return {std::ceil(r.width()) + 2, h};
}

void TextBox::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF r = rect();
    if (_backdrop.isValid()) {
        p->setPen(Qt::NoPen);
        p->setBrush(_backdrop);
        p->drawRoundedRect(r, _radius, _radius);
    }
    p->setFont(_font);
    QString shown = _text;
    int flags = int(_align);
    if (_wrap > 0) flags |= Qt::TextWordWrap;
    if (_elide) {
        const QFontMetricsF fm(_font);
        QStringList lines = _text.split('\n');
        // elidedText works on a single line, so each line is cut on its own and the breaks are put
        // back.
        for (QString& line : lines) line = fm.elidedText(line, Qt::ElideRight, r.width());
        shown = lines.join('\n');
    }
    if (_outline_w > 0 && _outline.isValid()) {
        // A path per line keeps the outline under every glyph.
        const QFontMetricsF fm(_font);
        const QStringList lines = shown.split('\n');
        const double lh = fm.height();
        double y = r.top();
        // Centres the whole block: in a box 100 high, two lines of height 20 start at y 30.
        // addText wants a baseline, hence the ascent added below.
        if (_align & Qt::AlignVCenter) y = r.center().y() - lh * lines.size() / 2;
        QPainterPath path;
        for (int i = 0; i < lines.size(); ++i) {
            const double lw = fm.horizontalAdvance(lines[i]);
            double x = r.left();
            if (_align & Qt::AlignHCenter) x = r.center().x() - lw / 2;
            if (_align & Qt::AlignRight) x = r.right() - lw;
            path.addText(QPointF(x, y + fm.ascent() + i * lh), _font, lines[i]);
        }
        p->setRenderHint(QPainter::Antialiasing);
        // The stroke is centred on the glyph edge and the fill then covers its inner half, so a
        // width of 3 needs a pen of 6.
        p->strokePath(path, QPen(_outline, _outline_w * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->fillPath(path, _color);
        return;
    }
    p->setPen(_color);
    p->drawText(r, flags, shown);
}

}  // namespace vesko
