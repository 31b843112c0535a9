// The seat panel's shared rules (names, colours, portraits, pixel frames) and
// its small building blocks (tooltip areas, the painted frame).
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "core/avatar.h"
#include "ui/kit/cfg.h"
#include "ui/kit/widgets.h"
#include "ui/match/player_panel.h"
#include "ui/shell/clock.h"

namespace vesko {

namespace {

QColor darkened(QColor c, double k) {
    return QColor::fromRgbF(c.redF() * (1 - k), c.greenF() * (1 - k), c.blueF() * (1 - k), c.alphaF());
}

}  // namespace

// ---- PixBox

void PixBox::paint(QPainter* p, const QRectF& r) const {
    if (image.isNull()) return;
    const double m = margin;
    const double s = image.width();
    // Source and target cuts of the nine slices, left/top to right/bottom.
    const double sx[4] = {0, m, s - m, s};
    const double tx[4] = {r.left(), r.left() + m, r.right() - m, r.right()};
    const double ty[4] = {r.top(), r.top() + m, r.bottom() - m, r.bottom()};
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]));
            if (target.width() <= 0 || target.height() <= 0) continue;
            const QRectF source(QPointF(sx[col], sx[row]), QPointF(sx[col + 1], sx[row + 1]));
            p->drawImage(target, image, source);
        }
    p->restore();
}

// ---- TipArea

TipArea::TipArea(QGraphicsItem* parent) : QGraphicsWidget(parent) {
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::NoButton);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_hover && scene() && !_tip.isEmpty())
            Tooltip::show_text(scene(), _tip, mapToScene(boundingRect().bottomLeft()));
    });
}

TipArea::~TipArea() {
    drop_tip();
}

void TipArea::drop_tip() {
    _timer.stop();
    if (_hover && !_tip.isEmpty() && scene()) Tooltip::hide_in(scene());
}

void TipArea::hoverEnterEvent(QGraphicsSceneHoverEvent*) {
    _hover = true;
    if (!_tip.isEmpty()) _timer.start(Clock::ms(Tooltip::DELAY));
}

void TipArea::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
    drop_tip();
    _hover = false;
}

QVariant TipArea::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemSceneChange) {
        drop_tip();
        _hover = false;
    }
    return QGraphicsWidget::itemChange(change, value);
}

// ---- PanelFrame

PanelFrame::PanelFrame(QGraphicsItem* parent) : QGraphicsObject(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
}

void PanelFrame::set_box(const PixBox* box, QSizeF size) {
    prepareGeometryChange();
    _box = box;
    _size = size;
    update();
}

QRectF PanelFrame::boundingRect() const {
    return {QPointF(0, 0), _size};
}

namespace {

// The nine slices of `box` over a whole `size`, painted once into an image:
// one image to draw instead of nine, the same pixels at the design scale.
QImage frame_image(const PixBox& box, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    box.paint(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

// Untinted frames by style image and size: panels are rebuilt at every redraw
// with the same few styles and sizes, so they share these for the whole run.
const QImage* shared_frame(const PixBox& box, QSize size) {
    using Key = std::tuple<qint64, int, int, int>;
    static std::map<Key, QImage> cache;
    const Key key{box.image.cacheKey(), box.margin, size.width(), size.height()};
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= 256) cache.clear();  // styles made on the fly must not pile up
        it = cache.emplace(key, frame_image(box, size)).first;
    }
    return &it->second;
}

}  // namespace

void PanelFrame::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!_box || _box->image.isNull()) return;
    const QRectF r = boundingRect();
    // The kept image gives the very pixels of the slices only at a whole size
    // and at the design scale (a window of 1920 x 1080); scaled, the slices.
    const bool whole = r.width() == std::floor(r.width()) && r.height() == std::floor(r.height()) &&
                       r.width() > 0 && r.height() > 0 && r.width() <= 4096 && r.height() <= 4096 &&
                       p->deviceTransform().type() <= QTransform::TxTranslate;
    const QSize size(int(r.width()), int(r.height()));
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (tint() == QVector3D(1, 1, 1)) {
        if (whole)
            p->drawImage(r, *shared_frame(*_box, size));
        else
            _box->paint(p, r);
        p->restore();
        return;
    }
    // A tint changes from frame to frame (the pulse): the slices of a tinted copy.
    if (_tinted_of != _box->image.cacheKey() || _tinted_by != tint()) {
        _tinted = Tintable::apply(_box->image, tint());
        _tinted_of = _box->image.cacheKey();
        _tinted_by = tint();
    }
    PixBox{_tinted, _box->margin}.paint(p, r);
    p->restore();
}

// ---- PlayerPanel statics

const std::array<QColor, 6> PlayerPanel::SEAT_COLORS = {QColor(0xe0, 0x70, 0x40), QColor(0x5a, 0xa0, 0xe8),
                                                        QColor(0xd8, 0x5a, 0x9a), QColor(0x5a, 0xc8, 0x8a),
                                                        QColor(0xa8, 0x7a, 0xe8), QColor(0xc8, 0xc8, 0xc8)};
const QColor PlayerPanel::GOLD = QColor(0xf6, 0xd6, 0x5a);
const QString PlayerPanel::TERMS_ALMAS = QStringLiteral("Almas: su vida. Si llegan a 0, queda eliminado.");

QString PlayerPanel::default_name(int i) {
    const std::vector<int> chars = Avatar::of_seats(Cfg::seats);
    int a = i >= 0 && i < int(chars.size()) ? chars[i] : -1;
    if (a < 0 || a >= Avatar::CHARS) a = ((i % Avatar::CHARS) + Avatar::CHARS) % Avatar::CHARS;
    const std::string_view n = Avatar::NAMES[a];
    return QString::fromUtf8(n.data(), qsizetype(n.size()));
}

QColor PlayerPanel::seat_color(int i) {
    return SEAT_COLORS[((i % 6) + 6) % 6];
}

ArtRect* PlayerPanel::face(int a, const QString& anim, int frame) {
    const int k = ((a % Avatar::CHARS) + Avatar::CHARS) % Avatar::CHARS;
    const std::string_view id = Avatar::IDS[k];
    return Art::rect(QString::fromUtf8(id.data(), qsizetype(id.size())) + anim, frame);
}

const PixBox& PlayerPanel::pixbox(QColor fill, QColor border, int thick, int px) {
    using Key = std::tuple<QRgb, QRgb, int, int>;
    static std::map<Key, std::unique_ptr<PixBox>> cache;
    thick = std::max(0, thick);
    px = std::max(1, px);
    const Key key{fill.rgba(), border.rgba(), thick, px};
    if (auto it = cache.find(key); it != cache.end()) return *it->second;

    const int n = 2 * (thick + 3) + 2;
    const QColor outline(0x0b, 0x07, 0x09);
    const QColor light = Art::lighter(border, 0.3);
    const QColor dark = darkened(border, 0.35);
    QImage cells(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int cx = std::min(x, n - 1 - x);
            const int cy = std::min(y, n - 1 - y);
            const int d = std::min(cx, cy);
            QColor c = fill;
            if (cx + cy < 2)
                c = Qt::transparent;
            else if (d == 0 || cx + cy == 2 || d == thick + 1)
                c = outline;
            else if (d <= thick)
                c = std::min(x, y) < std::min(n - 1 - x, n - 1 - y) ? light : dark;
            cells.setPixel(x, y, c.rgba());
        }
    auto box = std::make_unique<PixBox>();
    box->image = cells.scaled(n * px, n * px, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    box->margin = (thick + 3) * px;
    return *cache.emplace(key, std::move(box)).first->second;
}

}  // namespace vesko
