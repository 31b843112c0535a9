// Buttons of every kind: plain, check box, option list and its popup.
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "ui/kit/art.h"
#include "ui/kit/watch.h"
#include "ui/kit/widgets.h"
#include "ui/shell/clock.h"
#include "ui/shell/screen.h"

namespace vesko {

namespace {

// The size is in pixels, not points, so text keeps the same height in scene units whatever the
// screen's DPI.
QFont sized(int size) {
    QFont f = kit_theme().font;
    f.setPixelSize(size);
    return f;
}

// The box is taken by value, so the tint lands on a copy and the theme's shared box stays as it
// was.
StyleBox tinted(StyleBox b, QVector3D t) {
    b.bg = Tintable::apply(b.bg, t);
    b.border = Tintable::apply(b.border, t);
    return b;
}

// Space inside a button frame on each side: border and margin.
QSizeF frame_pad() {
    // The normal look stands for the other states too, so a button does not ask for a new size
    // when it is hovered or pressed.
    const StyleBox& b = kit_theme().button.normal;
    return {double(b.bw + b.margin), double(b.bw + b.margin_y)};
}

constexpr double POPUP_Z = 126;

}  // namespace

// ---- ButtonBase

ButtonBase::ButtonBase(QGraphicsItem* parent) : QGraphicsWidget(parent) {
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setFocusPolicy(Qt::StrongFocus);
    _tip_timer.setSingleShot(true);
    // The state is checked again when the timer fires, because the pointer may have left, the item
    // may be out of its scene or the tip may have been emptied during the delay.
    connect(&_tip_timer, &QTimer::timeout, this, [this] {
        if (_hover && scene() && !_tip.isEmpty())
            Tooltip::show_text(scene(), _tip, mapToScene(boundingRect().bottomLeft()));
    });
    // Built straight into a scene: itemChange ran before this class existed.
    if (scene()) Watch::notice(this);
}

ButtonBase::~ButtonBase() {
    drop_tip();
}

// Hides the tip only while this button is hovered, so removing some other button does not take
// away a tip it does not own. It needs the scene the button is still in, which is why itemChange
// calls it before the move.
void ButtonBase::drop_tip() {
    _tip_timer.stop();
    if (_hover && !_tip.isEmpty() && scene()) Tooltip::hide_in(scene());
}

void ButtonBase::set_disabled(bool d) {
    _disabled = d;
    // Clearing the press makes a later release do nothing, since mouseReleaseEvent returns early
    // without _down.
    if (d) _down = false;
    update();
}

// Picks one look by rank: disabled, pressed, hovered, focused, normal. A focused button under the
// pointer therefore shows the hover look.
StyleBox ButtonBase::frame() const {
    const WidgetLook& look = kit_theme().button;
    const StyleBox* b = &look.normal;
    if (_disabled)
        b = &look.disabled;
    else if (_down)
        b = &look.pressed;
    else if (_hover)
        b = &look.hover;
    else if (hasFocus())
        b = &look.focused;
    return tinted(*b, tint());
}

// Follows the same rank as frame(), but focus has no ink of its own and falls to the normal
// colour.
QColor ButtonBase::text_color(QColor normal, QColor hover, QColor down, QColor off) const {
    const QColor c = _disabled ? off : _down ? down : _hover ? hover : normal;
    return Tintable::apply(c, tint());
}

QVariant ButtonBase::itemChange(GraphicsItemChange change, const QVariant& value) {
    // ItemSceneChange comes before the move, while scene() still gives the old scene;
    // ItemSceneHasChanged comes after it, when scene() gives the new one, or null on removal.
    if (change == ItemSceneChange) drop_tip();
    if (change == ItemSceneHasChanged && scene()) Watch::notice(this);
    return QGraphicsWidget::itemChange(change, value);
}

void ButtonBase::hoverEnterEvent(QGraphicsSceneHoverEvent*) {
    _hover = true;
    update();
    if (!_tip.isEmpty()) _tip_timer.start(Clock::ms(Tooltip::DELAY));
    emit hover_entered();
}

void ButtonBase::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
    _hover = false;
    _tip_timer.stop();
    if (!_tip.isEmpty()) Tooltip::hide_in(scene());
    update();
    emit hover_left();
}

void ButtonBase::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();  // a disabled button still stops the click
    _tip_timer.stop();
    if (!_tip.isEmpty()) Tooltip::hide_in(scene());
    // This stands after the accept and the hiding of the tip, so a disabled button swallows the
    // click but sets no press and emits nothing.
    if (_disabled) return;
    _down = true;
    update();
    emit mouse_down();
}

void ButtonBase::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    // A press on a disabled button, or one cancelled by set_disabled, leaves _down false, so its
    // release ends here.
    if (!_down) return;
    _down = false;
    update();
    // The accepted press made this item the mouse grabber, so the release arrives even when the
    // pointer has moved away. Letting go outside the button cancels the click.
    if (!boundingRect().contains(e->pos())) return;
    emit mouse_up();
    // The subclass changes its own state before pressed goes out: a handler of a check box's
    // pressed already sees the new checked value.
    activate();
    emit pressed();  // last: a handler may delete the button
}

void ButtonBase::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    // Auto-repeat is refused so that holding the key activates the button once. Refused keys go to
    // the base class.
    if (_disabled || e->isAutoRepeat() || (k != Qt::Key_Space && k != Qt::Key_Return && k != Qt::Key_Enter)) {
        QGraphicsWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    // The keyboard road skips _down, mouse_down and mouse_up; it shares just activate() and
    // pressed with the mouse.
    activate();
    emit pressed();
}

void ButtonBase::focusOutEvent(QFocusEvent* e) {
    QGraphicsWidget::focusOutEvent(e);
    // frame() depends on the focus, so losing it needs a repaint.
    update();
    emit focus_lost();
}

// ---- Button

Button::Button(const QString& text, int size, double min_h, QGraphicsItem* parent)
    : ButtonBase(parent), _text(text), _font(sized(size)), _min_h(min_h) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Button::set_text(const QString& t) {
    _text = t;
    // The width hint comes from the text, so the layout has to be told to ask for it again.
    updateGeometry();
    update();
}

QSizeF Button::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    // The upper limit is left to the base class. The minimum and preferred sizes are both the full
    // text plus frame, so a layout that respects them does not clip the label. With _min_h 60, a
    // text height of 34 and 10 of padding above and below, the height is max(60, 54) = 60.
    if (which == Qt::MaximumSize) return QGraphicsWidget::sizeHint(which, constraint);
    const QFontMetricsF m(_font);
    const QSizeF pad = frame_pad();
    return {std::ceil(m.horizontalAdvance(_text)) + 2 * pad.width(),
            std::max(_min_h, std::ceil(m.height()) + 2 * pad.height())};
}

void Button::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const StyleBox box = frame();
    box.paint(p, rect());
    const WidgetLook& look = kit_theme().button;
    p->setFont(_font);
    p->setPen(text_color(look.text, look.text_hover, look.text_pressed, look.text_disabled));
    p->drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, _text);
}

// ---- CheckBox

CheckBox::CheckBox(const QString& text, int size, QGraphicsItem* parent)
    : ButtonBase(parent), _text(text), _font(sized(size)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CheckBox::set_checked(bool c) {
    _checked = c;
    update();
}

// Flips first and signals after. Code that calls set_checked directly changes the mark without
// emitting toggled.
void CheckBox::activate() {
    set_checked(!_checked);
    emit toggled(_checked);
}

QSizeF CheckBox::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MaximumSize) return QGraphicsWidget::sizeHint(which, constraint);
    const QFontMetricsF m(_font);
    // The width mirrors the sums in paint. A font height of 30 gives h = 38; paint then draws a
    // square of round(38 * 0.62) = 24 from x = 2 to 26 and starts the text at 38, which leaves the
    // text its own width plus 16.
    const double h = std::ceil(m.height()) + 8;
    return {h + 12 + std::ceil(m.horizontalAdvance(_text)) + 4, h};
}

void CheckBox::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const Theme& t = kit_theme();
    const double side = std::round(size().height() * 0.62);
    const QRectF box(2, std::round((size().height() - side) / 2), side, side);
    const QColor border = disabled()  ? Art::pal("purpura")
                          : hovered() ? Art::pal("naranja")
                                      : Art::pal("ceniza");
    Fx::box(Tintable::apply(t.field.bg, tint()), Tintable::apply(border, tint()), 2).paint(p, box);
    // The mark is the square shrunk by 6 on each side, so a square of 24 holds a mark of 12.
    if (checked()) p->fillRect(box.adjusted(6, 6, -6, -6), Tintable::apply(Art::pal("amarillo"), tint()));
    // Keyboard focus shows as a line under the text; under the pointer the orange border takes
    // over.
    if (hasFocus() && !hovered()) {
        p->setPen(QPen(Tintable::apply(Art::pal("amarillo"), tint()), 1));
        p->drawLine(QPointF(box.right() + 12, size().height() - 1.5),
                    QPointF(size().width(), size().height() - 1.5));
    }
    p->setFont(_font);
    p->setPen(text_color(t.check_text, t.check_hover, t.check_pressed, t.button.text_disabled));
    p->drawText(QRectF(box.right() + 12, 0, size().width() - box.right() - 12, size().height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _text);
}

// ---- OptionList

OptionList::OptionList(const QStringList& items, int size, QGraphicsItem* parent)
    : ButtonBase(parent), _items(items), _font(sized(size)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A list with items starts on the first one, without emitting item_selected.
    if (!_items.isEmpty()) _selected = 0;
}

OptionList::~OptionList() {
    // The popup is a scene item of its own, not a child of the list, so it would not go away
    // together with its owner.
    if (_popup) delete _popup.data();
}

// An index outside the list becomes -1, meaning no selection. This is silent; the signal comes
// from picked().
void OptionList::select(int index) {
    _selected = index >= 0 && index < _items.size() ? index : -1;
    update();
}

void OptionList::activate() {
    // While a popup is alive a second activation does nothing. The popup adds itself to the
    // owner's scene, so there must be one.
    if (_popup || !scene() || _items.isEmpty()) return;
    _popup = new OptionPopup(this);
}

// Called by a row of the popup. The signal goes last, when the popup is already closing and the
// new selection is set.
void OptionList::picked(int index) {
    if (_popup) _popup->close_popup();
    select(index);
    emit item_selected(index);
}

QSizeF OptionList::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MaximumSize) return QGraphicsWidget::sizeHint(which, constraint);
    const QFontMetricsF m(_font);
    double w = 0;
    // The widest item sets the width, so choosing another one does not resize the list.
    for (const QString& s : _items) w = std::max(w, std::ceil(m.horizontalAdvance(s)));
    const QSizeF pad = frame_pad();
    // One font height is added for the arrow. With a height of 30 the arrow is 12 wide and paint
    // keeps 24 free for it, which fits in the extra 30.
    return {w + 2 * pad.width() + m.height(), std::ceil(m.height()) + 2 * pad.height()};
}

void OptionList::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    frame().paint(p, rect());
    const WidgetLook& look = kit_theme().button;
    const QColor ink = text_color(look.text, look.text_hover, look.text_pressed, look.text_disabled);
    const QSizeF pad = frame_pad();
    const double arrow = QFontMetricsF(_font).height() * 0.4;
    p->setFont(_font);
    p->setPen(ink);
    p->drawText(rect().adjusted(pad.width(), 0, -pad.width() - arrow * 2, 0),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    // The drop-down mark: a small triangle at the right.
    const double cx = size().width() - pad.width() - arrow / 2, cy = size().height() / 2;
    const QPointF tri[3] = {
        {cx - arrow / 2, cy - arrow / 4}, {cx + arrow / 2, cy - arrow / 4}, {cx, cy + arrow / 3}};
    p->setPen(Qt::NoPen);
    p->setBrush(ink);
    p->drawPolygon(tri, 3);
}

// ---- OptionPopup

OptionPopup::OptionPopup(OptionList* owner) : _owner(owner) {
    setZValue(POPUP_Z);
    setAcceptHoverEvents(true);
    // Any mouse button pressed outside the rows closes the popup, not just the left one.
    setAcceptedMouseButtons(Qt::AllButtons);
    setFocusPolicy(Qt::StrongFocus);
    owner->scene()->addItem(this);
    // The popup covers the whole screen from the origin. Clicks beside the rows therefore land on
    // it, and its local coordinates equal scene coordinates, so the mapped points below can be
    // used as they are.
    setGeometry(0, 0, Screen::W, Screen::H);

    auto* panel = new QGraphicsWidget(this);
    auto* col = new QGraphicsLinearLayout(Qt::Vertical, panel);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(0);
    const int size = owner->_font.pixelSize();
    for (int i = 0; i < owner->items().size(); ++i) {
        auto* row = new Button(owner->items()[i], size, 0);
        // The index is captured by value, as i changes with the loop while the row keeps its
        // connection.
        connect(row, &ButtonBase::pressed, this, [this, i] {
            if (_owner) _owner->picked(i);
        });
        col->addItem(row);
        _rows.push_back(row);
    }
    _list = panel;
    // Lays out the rows now, so that the size hints below are read from a settled layout.
    col->activate();
    const QPointF at = owner->mapToScene(QPointF(0, owner->size().height()));
    const double w = std::max(owner->size().width(), panel->effectiveSizeHint(Qt::PreferredSize).width());
    const double h = panel->effectiveSizeHint(Qt::PreferredSize).height();
    double y = at.y();
    // Opens below the owner, or above when it would pass the bottom edge. A panel 200 high whose
    // owner ends 150 above that edge goes 200 above the owner's top, but not beyond y = 0.
    if (y + h > Screen::H) y = std::max(0.0, owner->mapToScene(QPointF(0, 0)).y() - h);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; a panel wider than the screen starts at x = 0.
    panel->setGeometry(std::clamp(at.x(), 0.0, std::max(0.0, Screen::W - w)), y, w, h);
    setFocus();
}

// Hidden at once but deleted later: the call can come from inside a row's pressed signal, and an
// immediate delete would destroy that row while it is still emitting.
void OptionPopup::close_popup() {
    hide();
    deleteLater();
}

void OptionPopup::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    e->accept();
    // The popup sits at the scene origin and the panel is its child, so both sides are in the same
    // coordinates. A press on the panel's margin keeps the popup open.
    if (!_list->geometry().contains(e->pos())) close_popup();
}

// A focused row passes Escape to the base class, which ignores it, and the scene then offers the
// key to the row's parents, so it arrives here too.
void OptionPopup::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close_popup();
        return;
    }
    QGraphicsWidget::keyPressEvent(e);
}

void OptionPopup::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const Theme& t = kit_theme();
    // Paints the box just behind the rows; the rest of the screen-wide cover stays transparent.
    Fx::box(t.panel.bg, t.panel.border, 2, 0).paint(p, _list->geometry());
}

}  // namespace vesko
