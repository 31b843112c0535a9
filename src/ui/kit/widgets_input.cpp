// Widgets that take a value from the player: the slider and the text field.
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/art.h"
#include "ui/kit/widgets.h"

namespace vesko {

namespace {

// Width of the knob. The track is inset by half of it at both ends, so the knob stays inside the
// widget at the lowest and highest value.
constexpr double GRAB_W = 14;

}  // namespace

// ---- Slider

Slider::Slider(double min, double max, double step, QGraphicsItem* parent)
    : QGraphicsWidget(parent), _min(min), _max(std::max(min, max)), _step(step), _value(min) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Steps are counted from _min and the result is capped at _max, so the maximum can be reached even
// off the grid. With 0 to 10 in steps of 4, 9 becomes 8, while 10 rounds up to 12 and is cut to
// 10. A step of zero or less leaves the value continuous.
double Slider::snap(double v) const {
    v = std::clamp(v, _min, _max);
    if (_step > 0) v = std::min(_max, _min + std::round((v - _min) / _step) * _step);
    return v;
}

// For code: sets the value without a signal. Mouse and keys go through move_to, which emits
// value_changed.
void Slider::set_value(double v) {
    _value = snap(v);
    update();
}

void Slider::move_to(double v) {
    const double s = snap(v);
    // The stored value is already a snapped one, so an exact comparison works, and dragging within
    // one step emits nothing.
    if (s == _value) return;
    _value = s;
    update();
    emit value_changed(_value);
}

QRectF Slider::track() const {
    // The width is kept at 1 or more because the mouse handlers divide by it.
    return QRectF(GRAB_W / 2, size().height() / 2 - 4, std::max(1.0, size().width() - GRAB_W), 8);
}

QSizeF Slider::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MaximumSize) return QGraphicsWidget::sizeHint(which, constraint);
    return which == Qt::MinimumSize ? QSizeF(GRAB_W * 2, 24) : QSizeF(250, 36);
}

void Slider::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF t = track();
    // An empty range draws the knob at the left end instead of dividing by zero.
    const double f = _max > _min ? (_value - _min) / (_max - _min) : 0;
    Fx::box(Art::pal("purpura"), Art::pal("ceniza"), 2).paint(p, t);
    p->fillRect(QRectF(t.left() + 2, t.top() + 2, std::max(0.0, (t.width() - 4) * f), t.height() - 4),
                Art::pal("naranja"));
    const double x = t.left() + t.width() * f;
    const QRectF grab(std::round(x - GRAB_W / 2), 4, GRAB_W, size().height() - 8);
    const QColor edge = hasFocus() ? Art::pal("amarillo") : Art::pal("cripta");
    Fx::box(_dragging ? Art::pal("amarillo") : Art::pal("hueso"), edge, 2).paint(p, grab);
}

void Slider::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    setFocus(Qt::MouseFocusReason);
    _dragging = true;
    // Noted before the jump below, so a single click that moves the knob counts as a change when
    // the drag ends.
    _drag_from = _value;
    const QRectF t = track();
    // Turns the pointer into a value along the track. At a width of 250 the track starts at 7 and
    // is 236 wide, so x = 125 gives 118 / 236 = 0.5, the middle of the range. Positions beyond the
    // ends are clamped in snap().
    move_to(_min + (e->pos().x() - t.left()) / t.width() * (_max - _min));
    // move_to does not repaint when the value stays the same, but the knob still has to take its
    // dragging colour.
    update();
}

void Slider::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    if (!_dragging) return;
    const QRectF t = track();
    move_to(_min + (e->pos().x() - t.left()) / t.width() * (_max - _min));
}

void Slider::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {
    if (!_dragging) return;
    _dragging = false;
    update();
    // The flag tells whether the value differs from the one before the press; dragging away and
    // back again gives false.
    emit drag_ended(_value != _drag_from);
}

void Slider::keyPressEvent(QKeyEvent* e) {
    // A continuous slider moves by a hundredth of its range: 0.01 for a range of 0 to 1.
    const double step = _step > 0 ? _step : (_max - _min) / 100;
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Down)
        move_to(_value - step);
    else if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Up)
        move_to(_value + step);
    else
        return QGraphicsWidget::keyPressEvent(e);
    // The arrow is consumed even at the end of the range, so it does not travel on to a parent.
    e->accept();
}

// ---- TextField

// The editing item: plain text on one line; Enter submits instead of breaking it.
class TextField::Editor : public QGraphicsTextItem {
  public:
    Editor(TextField* owner) : QGraphicsTextItem(owner), _owner(owner) {}

    // Without the dashed focus rectangle of text items: the field's frame shows the focus.
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
        // The option is const, so the flags are cleared on a copy. Both go, because the base class
        // draws its dashed outline for either of them.
        QStyleOptionGraphicsItem plain(*option);
        plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        QGraphicsTextItem::paint(p, &plain, widget);
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            emit _owner->submitted(_owner->text());
            return;
        }
        // Backspace, arrows and shortcuts carry no printable text and pass even when the field is
        // full.
        const bool typing = !e->text().isEmpty() && e->text().at(0).isPrint();
        // In a full field a typed character is dropped, unless a selection is there for it to
        // replace. Pastes are not stopped here; contents_changed cuts them afterwards.
        if (typing && _owner->_max_len > 0 && toPlainText().size() >= _owner->_max_len &&
            !textCursor().hasSelection()) {
            e->accept();
            return;
        }
        QGraphicsTextItem::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QGraphicsTextItem::focusInEvent(e);
        // The frame is painted by the field but depends on the editor's focus, so the field needs
        // the repaint.
        _owner->update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QGraphicsTextItem::focusOutEvent(e);
        _owner->update();
    }

  private:
    TextField* _owner;
};

TextField::TextField(const QString& placeholder, int size, QGraphicsItem* parent)
    : QGraphicsWidget(parent), _placeholder(placeholder), _font(kit_theme().font) {
    _font.setPixelSize(size);
    // The text is slid to the left when it is too long; clipping keeps the hidden part from being
    // drawn outside the field.
    setFlag(ItemClipsChildrenToShape);
    setAcceptedMouseButtons(Qt::LeftButton);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _editor = new Editor(this);
    _editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    _editor->setFont(_font);
    // Without a document margin the text begins exactly at the editor's position, which the sums
    // in contents_changed count on.
    _editor->document()->setDocumentMargin(0);
    // With undo on, the recolouring and cutting in contents_changed would end up as steps in the
    // history.
    _editor->document()->setUndoRedoEnabled(false);
    // The palette's text colour draws the caret; the characters carry their own.
    _editor->setDefaultTextColor(kit_theme().field_caret);
    // Run once by hand to place the empty editor; the connection comes after it.
    contents_changed();
    connect(_editor->document(), &QTextDocument::contentsChanged, this, &TextField::contents_changed);
}

QString TextField::text() const {
    return _editor->toPlainText();
}

void TextField::set_text(const QString& t) {
    // The document's change signal leads to contents_changed, so text set by code is folded, cut
    // and announced like typed text.
    _editor->setPlainText(t);
}

void TextField::focus() {
    _editor->setFocus(Qt::OtherFocusReason);
}

// Brings the text back within its rules after a change, places it and reports it. Its own edits
// change the document again, so _fixing turns those nested calls away.
void TextField::contents_changed() {
    if (_fixing) return;
    _fixing = true;
    QTextDocument* doc = _editor->document();
    QString plain = doc->toPlainText();
    // Pasted line breaks fold into spaces; an over-long paste is cut.
    bool cut = plain.contains(QChar('\n'));
    if (cut) plain.replace(QChar('\n'), QChar(' '));
    if (_max_len > 0 && plain.size() > _max_len) {
        // The cut counts the folded spaces: with a limit of 5, "ab", a line break and "cdef"
        // become "ab cd".
        plain.truncate(_max_len);
        cut = true;
    }
    if (cut) {
        doc->setPlainText(plain);
        // Replacing the whole text sends the caret to the start, so it is put back at the end.
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        _editor->setTextCursor(end);
    }
    QTextCharFormat ink;
    ink.setForeground(kit_theme().field_text);
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    // Merging changes just the colour and keeps the rest of the format. It is needed because the
    // default colour belongs to the caret.
    all.mergeCharFormat(ink);
    // Lowered before text_changed goes out, so a handler that sets the text again gets the full
    // treatment.
    _fixing = false;

    // Keep the caret in view: slide the text left when it runs past the field.
    const QRectF box = kit_theme().field.content(rect());
    double caret = 0;
    if (QTextLayout* l = doc->begin().layout(); l && l->lineCount() > 0)
        caret = l->lineAt(0).cursorToX(_editor->textCursor().positionInBlock());
    // The 2 leaves room for the caret itself: at 130 in a box 100 wide, the text moves left by 32.
    // A caret that fits gives no shift.
    const double shift = std::max(0.0, caret + 2 - box.width());
    _editor->setPos(box.left() - shift, box.top() + (box.height() - QFontMetricsF(_font).height()) / 2);
    update();
    emit text_changed(plain);
}

QSizeF TextField::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MaximumSize) return QGraphicsWidget::sizeHint(which, constraint);
    const StyleBox& b = kit_theme().field;
    const double h = std::ceil(QFontMetricsF(_font).height()) + 2 * (b.bw + b.margin_y);
    return {which == Qt::MinimumSize ? 60.0 : 320.0, h};
}

void TextField::resizeEvent(QGraphicsSceneResizeEvent* e) {
    QGraphicsWidget::resizeEvent(e);
    // The shift and the vertical centring depend on the size, so they are worked out again.
    // Listeners get text_changed from this as well, with the text as it stands.
    if (_editor) contents_changed();
}

void TextField::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    // Catches presses on the frame and padding, outside the editor item, and hands the focus to
    // the editor.
    e->accept();
    focus();
}

void TextField::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const Theme& t = kit_theme();
    const StyleBox& box = _editor->hasFocus() ? t.field_focused : t.field;
    box.paint(p, rect());
    if (_editor->document()->isEmpty() && !_placeholder.isEmpty()) {
        p->setFont(_font);
        p->setPen(t.field_placeholder);
        p->drawText(box.content(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _placeholder);
    }
}

}  // namespace vesko
