// Text and containers: labels, rows and columns, grids, panels, scroll views
// and the tooltip.
#include <QFontMetricsF>
#include <QGraphicsGridLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "ui/kit/art.h"
#include "ui/kit/widgets.h"
#include "ui/shell/screen.h"

namespace vesko {

namespace {

// Widest a wrapping label asks to be when nothing else sets its width.
constexpr double WRAP_W = 640;
// Width of the scroll bar strip at the right edge of a ScrollBox.
constexpr double BAR_W = 10;

// Lays `text` out in lines of at most `width`, breaking between words and
// inside a word only when it alone does not fit.
std::vector<QTextLine> lay_out(QTextLayout& layout, double width) {
    // The returned lines are handles into `layout`, so they must not outlive it.
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(o);
    std::vector<QTextLine> lines;
    // Lines are spaced by the font height, the same measure Label::sizeHint multiplies by, so the
    // painted text fills the hinted height.
    const double lh = QFontMetricsF(layout.font()).height();
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // The width must be set before the next createLine, since it decides where this line ends
        // and the next begins.
        l.setLineWidth(width);
        l.setPosition(QPointF(0, lines.size() * lh));
        lines.push_back(l);
    }
    layout.endLayout();
    return lines;
}

}  // namespace

const Theme& kit_theme() {
    // Built once, at the first call, and shared from then on, so references into it stay valid
    // while widgets use them.
    static const Theme t = Fx::theme(28);
    return t;
}

// ---- Label

Label::Label(const QString& text, int size, QColor color, bool wrap, double min_w, QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      _text(text),
      _font(kit_theme().font),
      _color(color),
      _wrap(wrap),
      _min_w(min_w) {
    _font.setPixelSize(size);
    setAcceptedMouseButtons(Qt::NoButton);
    // The height is fixed to the hint, while a layout may still change the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Label::set_text(const QString& text) {
    _text = text;
    // The hint depends on the text, so the layout must ask again; update() repaints even when the
    // size comes out the same.
    updateGeometry();
    update();
}

void Label::set_color(QColor c) {
    _color = c;
    update();
}

QSizeF Label::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MaximumSize) return QGraphicsWidget::sizeHint(which, constraint);
    const QFontMetricsF m(_font);
    const double natural = std::ceil(m.horizontalAdvance(_text));
    const double line = std::ceil(m.height());
    if (!_wrap) return {std::max(_min_w, natural), line};
    // A width given by the caller wins. Otherwise the text's own width is capped at WRAP_W but
    // never goes below _min_w: 900 asks for 640, 300 stays 300, and 300 with a _min_w of 700 asks
    // for 700.
    const double w =
        constraint.width() > 0 ? constraint.width() : std::max(_min_w, std::min(natural, WRAP_W));
    QTextLayout layout(_text, _font);
    // Text that yields no line still takes the height of one.
    const size_t lines = std::max<size_t>(1, lay_out(layout, w).size());
    return {w, std::ceil(lines * m.height())};
}

void Label::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    p->setPen(_color);
    p->setFont(_font);
    if (!_wrap) {
        p->drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _text);
        return;
    }
    QTextLayout layout(_text, _font);
    // Breaks the text again at the width really given, which can differ from the hinted one.
    lay_out(layout, size().width());
    layout.draw(p, QPointF(0, 0));
}

// ---- ListBox, GridBox, Panel

ListBox::ListBox(Qt::Orientation o, double spacing, QGraphicsItem* parent)
    : QGraphicsWidget(parent), _layout(new QGraphicsLinearLayout(o, this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(spacing);
    setAcceptedMouseButtons(Qt::NoButton);
}

void ListBox::add(QGraphicsLayoutItem* item, Qt::Alignment align) {
    _layout->addItem(item);
    // Without flags the layout keeps its own default alignment.
    if (align) _layout->setAlignment(item, align);
}

GridBox::GridBox(int columns, double spacing, QGraphicsItem* parent)
    : QGraphicsWidget(parent), _grid(new QGraphicsGridLayout(this)), _columns(std::max(1, columns)) {
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(spacing);
    setAcceptedMouseButtons(Qt::NoButton);
}

// Cells fill from left to right: with 3 columns the fifth item has _count 4 and lands in row 1,
// column 1. The constructor keeps _columns at 1 or more, so the division never meets zero.
void GridBox::add(QGraphicsLayoutItem* item) {
    _grid->addItem(item, _count / _columns, _count % _columns);
    ++_count;
}

Panel::Panel(QGraphicsItem* parent) : QGraphicsWidget(parent) {
    const StyleBox& b = kit_theme().panel;
    auto* l = new QGraphicsLinearLayout(Qt::Vertical, this);
    // Padding covers the border as well as the margin, so the content does not lie over the frame.
    const double pad = b.bw + b.margin;
    l->setContentsMargins(pad, pad, pad, pad);
    setAcceptedMouseButtons(Qt::NoButton);
}

void Panel::set_content(QGraphicsLayoutItem* item) {
    // The cast relies on the linear layout set in the constructor; a panel given another kind of
    // layout would break it.
    static_cast<QGraphicsLinearLayout*>(layout())->addItem(item);
}

void Panel::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    kit_theme().panel.paint(p, rect());
}

// ---- ScrollBox

ScrollBox::ScrollBox(QSizeF view_size, QGraphicsItem* parent) : QGraphicsWidget(parent), _view(view_size) {
    // The content is taller than the view and moves under it, so whatever lies outside must be
    // clipped.
    setFlag(ItemClipsChildrenToShape);
    setAcceptedMouseButtons(Qt::LeftButton);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(_view);
}

// The box owns its content: the previous widget is deleted, and pointers to it become invalid.
void ScrollBox::set_content(QGraphicsWidget* content) {
    delete _content;
    _content = content;
    content->setParentItem(this);
    // Brings the content's layout up to date before its height is read.
    if (QGraphicsLayout* l = content->layout()) l->activate();
    const double h = content->effectiveSizeHint(Qt::PreferredSize).height();
    // The width leaves room for the bar and a gap of 4: a view 600 wide gives the content 586.
    content->setGeometry(0, 0, _view.width() - BAR_W - 4, h);
    // When the content shrinks, the old offset may lie past its new end, so the offset is clamped
    // again.
    connect(content, &QGraphicsWidget::geometryChanged, this, [this] { set_scroll(_scroll); });
    set_scroll(0);
}

double ScrollBox::max_scroll() const {
    return _content ? std::max(0.0, _content->size().height() - _view.height()) : 0.0;
}

void ScrollBox::set_scroll(double s) {
    _scroll = std::clamp(s, 0.0, max_scroll());
    if (_content) _content->setPos(0, -_scroll);
    update();
}

QRectF ScrollBox::bar() const {
    return QRectF(_view.width() - BAR_W, 0, BAR_W, _view.height());
}

QSizeF ScrollBox::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MaximumSize) return QGraphicsWidget::sizeHint(which, constraint);
    return _view;
}

void ScrollBox::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    if (max_scroll() <= 0) return;
    const QRectF b = bar();
    p->fillRect(b, Art::pal("purpura"));
    const double total = _content->size().height();
    // The thumb's share of the bar is the view's share of the content, but at least 24. A view 400
    // high over content of 1000 gives 160; at scroll 300 of 600 it sits at y = 240 * 0.5 = 120.
    // The early return keeps max_scroll() above zero for the division.
    const double h = std::max(24.0, b.height() * _view.height() / total);
    const double y = (b.height() - h) * (_scroll / max_scroll());
    p->fillRect(QRectF(b.left() + 2, y, BAR_W - 4, h), Art::pal("ceniza"));
}

void ScrollBox::wheelEvent(QGraphicsSceneWheelEvent* e) {
    if (max_scroll() <= 0) return e->ignore();
    e->accept();
    // One usual wheel notch is a delta of 120 and moves 60 units; turning up is positive and so
    // lowers the offset.
    set_scroll(_scroll - e->delta() / 120.0 * 60);
}

void ScrollBox::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    // An ignored press does not grab the mouse, so drags reach mouseMoveEvent only after a press
    // on the bar.
    if (max_scroll() <= 0 || !bar().contains(e->pos())) return e->ignore();
    e->accept();
    // The pointer's height on the bar picks a point of the content, which is then centred in the
    // view. With a view of 400 and content of 1000, y = 200 gives 500 - 200 = 300. Near the ends
    // the result leaves the range and set_scroll clamps it.
    set_scroll(e->pos().y() / _view.height() * (max_scroll() + _view.height()) - _view.height() / 2);
}

void ScrollBox::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    set_scroll(e->pos().y() / _view.height() * (max_scroll() + _view.height()) - _view.height() / 2);
}

// ---- Tooltip

namespace {

// QPointer turns null when a tooltip is deleted, for example along with its scene, so an entry
// never dangles.
std::map<const QGraphicsScene*, QPointer<Tooltip>>& tooltips() {
    static std::map<const QGraphicsScene*, QPointer<Tooltip>> m;
    return m;
}

}  // namespace

Tooltip::Tooltip() {
    const Theme& t = kit_theme();
    setZValue(Z);
    setAcceptedMouseButtons(Qt::NoButton);
    auto* l = new QGraphicsLinearLayout(Qt::Vertical, this);
    const double pad = t.tooltip.bw + t.tooltip.margin;
    l->setContentsMargins(pad, pad, pad, pad);
    _label = new Label(QString(), t.size, t.tooltip_text, true);
    l->addItem(_label);
}

Tooltip* Tooltip::show_text(QGraphicsScene* scene, const QString& text, QPointF at) {
    if (!scene) return nullptr;
    QPointer<Tooltip>& tip = tooltips()[scene];
    // One tooltip is reused per scene; a new one is made when the old is gone or sits in another
    // scene. The scene then owns it.
    if (!tip || tip->scene() != scene) {
        tip = new Tooltip();
        scene->addItem(tip);
    }
    tip->_label->set_text(text);
    // The new text must go through the layout before measuring, or the size could still be that of
    // the previous text.
    tip->layout()->invalidate();
    tip->layout()->activate();
    const QSizeF s = tip->effectiveSizeHint(Qt::PreferredSize);
    tip->resize(s);
    // Placed 8 units right of and below the point, then pulled back inside the far edges. The
    // inner max keeps the upper bound from going negative, so a tooltip larger than the screen
    // starts at 0.
    tip->setPos(std::clamp(at.x() + 8, 0.0, std::max(0.0, Screen::W - s.width())),
                std::clamp(at.y() + 8, 0.0, std::max(0.0, Screen::H - s.height())));
    tip->show();
    return tip;
}

void Tooltip::hide_in(QGraphicsScene* scene) {
    if (Tooltip* t = shown(scene)) t->hide();
}

Tooltip* Tooltip::shown(QGraphicsScene* scene) {
    // find() adds no entry for a scene that never had a tooltip, and a null scene simply finds
    // nothing, as show_text refuses it.
    const auto it = tooltips().find(scene);
    if (it == tooltips().end() || !it->second || it->second->scene() != scene || !it->second->isVisible())
        return nullptr;
    return it->second;
}

void Tooltip::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    kit_theme().tooltip.paint(p, rect());
}

}  // namespace vesko
