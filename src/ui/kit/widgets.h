// The widget kit: our own scene items on QGraphicsWidget and QGraphicsLayout,
// drawn in the design space and styled from the palette and the theme. Labels
// show plain text only (names and chat pass through them). Every kind of
// button reports itself to the feel service and paints through its tint.
#pragma once

#include <QGraphicsLinearLayout>
#include <QGraphicsTextItem>
#include <QGraphicsWidget>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "ui/kit/fx.h"
#include "ui/kit/tint.h"

class QGraphicsGridLayout;

namespace vesko {

// The theme every widget reads (the display font at 28, as every screen uses).
const Theme& kit_theme();

// A line (or, with wrap, a paragraph) of plain text in one colour.
class Label : public QGraphicsWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE set_text)
  public:
    Label(const QString& text, int size, QColor color, bool wrap = false, double min_w = 0,
          QGraphicsItem* parent = nullptr);
    // The text shown, as given.
    QString text() const { return _text; }
    // Shows other text; markup is shown as it is.
    void set_text(const QString& text);
    // Paints in another colour.
    void set_color(QColor c);
    // The text colour.
    QColor color() const { return _color; }
    // The font at the label's size.
    const QFont& font_used() const { return _font; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

  private:
    QString _text;
    QFont _font;
    QColor _color;
    bool _wrap;
    double _min_w;
};

// What every kind of button shares: hover, press and click from the mouse, a
// disabled state of its own (it still sees the pointer), focus, a tooltip.
class ButtonBase : public QGraphicsWidget, public Tintable {
    Q_OBJECT
  public:
    explicit ButtonBase(QGraphicsItem* parent = nullptr);
    ~ButtonBase() override;
    // Disabled buttons are drawn greyed and never press; they still see hover.
    void set_disabled(bool d);
    bool disabled() const { return _disabled; }
    // The pointer is over the button.
    bool hovered() const { return _hover; }
    // The mouse button went down on it and is not yet up.
    bool held() const { return _down; }
    // The tooltip shown after the pointer rests on the button; empty = none.
    void set_tip(const QString& tip) { _tip = tip; }
    // The tooltip text.
    const QString& tip() const { return _tip; }

  signals:
    void hover_entered();
    void hover_left();
    void mouse_down();
    void mouse_up();
    void focus_lost();
    // A click completed on an enabled button (press and release on it, or Space/Enter).
    void pressed();

  protected:
    // Reacts to a completed click before `pressed` is emitted.
    virtual void activate() {}
    QGraphicsItem* tinted_item() override { return this; }
    // The frame of the current state, tinted.
    StyleBox frame() const;
    // The text colour of the current state for a look, tinted.
    QColor text_color(QColor normal, QColor hover, QColor down, QColor off) const;

    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* e) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* e) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    bool _disabled = false;
    bool _hover = false;
    bool _down = false;
    QString _tip;
    QTimer _tip_timer;
    // Hides the tooltip when it is this button's: the button goes without a hover leave.
    void drop_tip();
};

// A framed text button.
class Button : public ButtonBase {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
  public:
    Button(const QString& text, int size = 26, double min_h = 56, QGraphicsItem* parent = nullptr);
    // The text shown.
    QString text() const { return _text; }
    // Shows other text.
    void set_text(const QString& t);
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

  private:
    QString _text;
    QFont _font;
    double _min_h;
};

// A tick box with its text to the right.
class CheckBox : public ButtonBase {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
  public:
    CheckBox(const QString& text, int size = 26, QGraphicsItem* parent = nullptr);
    // The text beside the box.
    QString text() const { return _text; }
    // The box is ticked.
    bool checked() const { return _checked; }
    // Sets the tick without emitting `toggled`.
    void set_checked(bool c);
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  signals:
    void toggled(bool checked);

  protected:
    void activate() override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

  private:
    QString _text;
    QFont _font;
    bool _checked = false;
};

class OptionPopup;

// A button showing the chosen item of a list; pressing it opens the list in a
// popup laid over the whole scene, where a click picks an item.
class OptionList : public ButtonBase {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
  public:
    OptionList(const QStringList& items, int size = 24, QGraphicsItem* parent = nullptr);
    ~OptionList() override;
    // The items, in their order.
    const QStringList& items() const { return _items; }
    // The chosen index (-1: none).
    int selected() const { return _selected; }
    // Chooses an index without emitting `item_selected`; out of range = none.
    void select(int index);
    // The chosen item's text ("" for none).
    QString text() const { return _items.value(_selected); }
    // The open popup, or nullptr.
    OptionPopup* popup() const { return _popup; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  signals:
    // The player picked an item from the popup.
    void item_selected(int index);

  protected:
    void activate() override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

  private:
    friend class OptionPopup;
    void picked(int index);
    QStringList _items;
    QFont _font;
    int _selected = -1;
    QPointer<OptionPopup> _popup;
};

// The open list of an option list: a full-scene catcher (a click outside
// closes it) holding one row per item under the button.
class OptionPopup : public QGraphicsWidget {
    Q_OBJECT
  public:
    OptionPopup(OptionList* owner);
    // The rows, one button per item.
    const std::vector<Button*>& rows() const { return _rows; }
    // Closes the popup without a choice.
    void close_popup();

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  private:
    QPointer<OptionList> _owner;
    QGraphicsWidget* _list;
    std::vector<Button*> _rows;
};

// A horizontal slider over [min, max] in steps; drag it or use the arrow keys.
class Slider : public QGraphicsWidget {
    Q_OBJECT
  public:
    Slider(double min, double max, double step, QGraphicsItem* parent = nullptr);
    // The value, always a whole number of steps from min and within [min, max].
    double value() const { return _value; }
    // Sets the value (snapped and clamped) without emitting `value_changed`.
    void set_value(double v);
    // The ends of the range.
    double min() const { return _min; }
    double max() const { return _max; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  signals:
    // The player moved the slider to a new value.
    void value_changed(double value);
    // A drag ended; `changed` when the value differs from where it began.
    void drag_ended(bool changed);

  protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QRectF track() const;
    double snap(double v) const;
    void move_to(double v);
    double _min, _max, _step;
    double _value;
    double _drag_from = 0;
    bool _dragging = false;
};

// A one-line text field: plain text, a placeholder, Enter submits.
class TextField : public QGraphicsWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE set_text)
  public:
    TextField(const QString& placeholder = QString(), int size = 28, QGraphicsItem* parent = nullptr);
    // The text typed, as plain text.
    QString text() const;
    // Replaces the text (line breaks fold into spaces).
    void set_text(const QString& t);
    // At most this many characters (0: no limit).
    void set_max_length(int n) { _max_len = n; }
    // Gives the field the keyboard.
    void focus();
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  signals:
    void text_changed(const QString& text);
    // Enter was pressed.
    void submitted(const QString& text);

  protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void resizeEvent(QGraphicsSceneResizeEvent* e) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;

  private:
    class Editor;
    void contents_changed();
    Editor* _editor = nullptr;
    QString _placeholder;
    QFont _font;
    int _max_len = 0;
    bool _fixing = false;
};

// A transparent row or column of widgets.
class ListBox : public QGraphicsWidget {
    Q_OBJECT
  public:
    ListBox(Qt::Orientation o, double spacing, QGraphicsItem* parent = nullptr);
    // Appends a widget (which becomes a child of the box).
    void add(QGraphicsLayoutItem* item, Qt::Alignment align = Qt::Alignment());
    // The layout holding the items, in order.
    QGraphicsLinearLayout* list() const { return _layout; }

  private:
    QGraphicsLinearLayout* _layout;
};

// A transparent grid filled row by row, `columns` to a row.
class GridBox : public QGraphicsWidget {
    Q_OBJECT
  public:
    GridBox(int columns, double spacing, QGraphicsItem* parent = nullptr);
    // Puts a widget in the next cell.
    void add(QGraphicsLayoutItem* item);
    // The layout holding the cells.
    QGraphicsGridLayout* grid() const { return _grid; }

  private:
    QGraphicsGridLayout* _grid;
    int _columns;
    int _count = 0;
};

// A framed box in the theme's panel frame; its layout holds the content.
class Panel : public QGraphicsWidget {
    Q_OBJECT
  public:
    explicit Panel(QGraphicsItem* parent = nullptr);
    // Puts the single content widget in the panel.
    void set_content(QGraphicsLayoutItem* item);
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
};

// A clipped view of a taller content widget, scrolled with the wheel or by
// dragging its bar.
class ScrollBox : public QGraphicsWidget {
    Q_OBJECT
  public:
    ScrollBox(QSizeF view_size, QGraphicsItem* parent = nullptr);
    // The widget scrolled; it becomes a child of the box.
    void set_content(QGraphicsWidget* content);
    // The widget scrolled, or nullptr.
    QGraphicsWidget* content() const { return _content; }
    // How far the content is scrolled up, within [0, max_scroll()].
    double scroll() const { return _scroll; }
    // The content's height past the view (0 when it fits).
    double max_scroll() const;
    // Scrolls to `s`, clamped to [0, max_scroll()].
    void set_scroll(double s);
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void wheelEvent(QGraphicsSceneWheelEvent* e) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;

  private:
    QRectF bar() const;
    QSizeF _view;
    QGraphicsWidget* _content = nullptr;
    double _scroll = 0;
};

// The tooltip: one per scene, above every screen, in the theme's tooltip frame.
class Tooltip : public QGraphicsWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
  public:
    // Seconds the pointer rests on a widget before its tooltip shows.
    static constexpr double DELAY = 0.5;
    static constexpr double Z = 127;  // above option popups (126)

    // Shows `text` near the scene point `at` (kept inside the design space).
    static Tooltip* show_text(QGraphicsScene* scene, const QString& text, QPointF at);
    // Hides the scene's tooltip.
    static void hide_in(QGraphicsScene* scene);
    // The scene's tooltip when one is showing, else nullptr.
    static Tooltip* shown(QGraphicsScene* scene);

    // The text shown.
    QString text() const { return _label->text(); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  private:
    Tooltip();
    Label* _label;
};

}  // namespace vesko
