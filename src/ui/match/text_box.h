// A box of plain text for the match screen: one colour, the display font at a
// size, aligned inside its box (line breaks kept), optionally wrapped at a
// width or cut with an ellipsis, on an optional rounded backdrop. It shows its
// text exactly as given, never as markup, and exposes it as the "text"
// property so tests can read it.
#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsWidget>
#include <QString>

namespace vesko {

class TextBox : public QGraphicsWidget {
  public:
    // Text of that font size and colour; wrap > 0 wraps at that width.
    TextBox(const QString& text, int size, QColor color, double wrap = 0, QGraphicsItem* parent = nullptr);
    // The text shown.
    QString text() const { return _text; }
    // Shows other text.
    void set_text(const QString& text);
    // Paints in another colour.
    void set_color(QColor c);
    // The text colour.
    QColor color() const { return _color; }
    // Alignment inside the box (default: left, vertically centred).
    void set_align(Qt::Alignment a);
    // Cuts a line that does not fit with an ellipsis.
    void set_elide(bool e);
    // A backdrop of that colour and corner radius behind the text; an invalid colour = none.
    void set_backdrop(QColor c, double radius = 0);
    // An outline of that colour and width around each glyph; width 0 = none.
    void set_outline(QColor c, double width);
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

  private:
    QString _text;
    QFont _font;
    QColor _color;
    double _wrap;
    Qt::Alignment _align = Qt::AlignLeft | Qt::AlignVCenter;
    bool _elide = false;
    QColor _backdrop;
    double _radius = 0;
    QColor _outline;
    double _outline_w = 0;
};

}  // namespace vesko
