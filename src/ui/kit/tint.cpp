/*
 * Multiplies colours and image pixels by a tint, and repaints the item when its stored tint really
 * changes.
 */
#include "ui/kit/tint.h"

#include <QGraphicsItem>
#include <algorithm>

namespace vesko {

void Tintable::set_tint(QVector3D t) {
    if (t == _tint) return;
    _tint = t;
    if (QGraphicsItem* i = tinted_item()) i->update();
}

// Adding 0.5 before the cast rounds to nearest: 101 at 0.5 gives 51, while 200 at 1.5 gives 300
// and is cut to 255.
QColor Tintable::apply(QColor c, QVector3D t) {
    const auto ch = [](int v, float k) { return std::clamp(int(v * k + 0.5f), 0, 255); };
    return QColor(ch(c.red(), t.x()), ch(c.green(), t.y()), ch(c.blue(), t.z()), c.alpha());
}

QImage Tintable::apply(const QImage& img, QVector3D t) {
    // This format keeps colour unmultiplied by alpha and one QRgb per pixel, which the row cast
    // relies on.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            const auto ch = [](int v, float k) { return std::clamp(int(v * k + 0.5f), 0, 255); };
            row[x] = qRgba(ch(qRed(p), t.x()), ch(qGreen(p), t.y()), ch(qBlue(p), t.z()), qAlpha(p));
        }
    }
    return out;
}

Tintable* Tintable::of(QGraphicsItem* item) {
    return dynamic_cast<Tintable*>(item);
}

}  // namespace vesko
