// A colour multiplier that an item paints with, so the feel service can
// brighten or darken buttons and card images without knowing how they draw.
// (1, 1, 1) is no tint; values above 1 brighten.
#pragma once

#include <QColor>
#include <QImage>
#include <QVector3D>

class QGraphicsItem;

namespace vesko {

class Tintable {
  public:
    virtual ~Tintable() = default;

    // The multiplier the item paints with.
    QVector3D tint() const { return _tint; }
    // Sets the multiplier and repaints the item.
    void set_tint(QVector3D t);

    // `c` with each channel multiplied by `t` (clamped to 255), alpha kept.
    static QColor apply(QColor c, QVector3D t);
    // A copy of `img` with every pixel multiplied by `t`.
    static QImage apply(const QImage& img, QVector3D t);
    // The item's Tintable side, or nullptr.
    static Tintable* of(QGraphicsItem* item);

  protected:
    // The item to repaint when the tint changes.
    virtual QGraphicsItem* tinted_item() = 0;

  private:
    QVector3D _tint{1, 1, 1};
};

}  // namespace vesko
