// Small items and helpers shared by the files of the match table.
#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QRectF>
#include <QString>
#include <string_view>

#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/match/text_box.h"

namespace vesko::table {

// A UTF-8 text as a QString.
inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A colour from six hexadecimal digits.
inline QColor hex(std::string_view h) {
    return QColor(QStringLiteral("#") + qs(h));
}

// A colour at another opacity.
inline QColor faded(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A plain rectangle of the screen with no look: a named area, a layer.
class Area : public QGraphicsObject {
  public:
    Area(QRectF r, QGraphicsItem* parent) : QGraphicsObject(parent), _r(r) {
        setFlag(ItemHasNoContents);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return _r; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

  private:
    QRectF _r;
};

// A text box placed over `r` of `parent`.
inline TextBox* text_at(QGraphicsItem* parent, const QString& text, QRectF r, int size, QColor color,
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* t = new TextBox(text, size, color, 0, parent);
    t->setGeometry(r);
    t->set_align(align);
    return t;
}

// A button placed over `r` of `parent`; it never takes the keyboard.
inline Button* button_at(QGraphicsItem* parent, const QString& text, const QString& tip, QRectF r, int size) {
    auto* b = Ui::button(text, tip, size, r.height());
    b->setParentItem(parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(r);
    return b;
}

}  // namespace vesko::table
