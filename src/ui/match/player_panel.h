// The seat panel of the match table: one seat's portrait and ability, name and
// role, souls, hand count, senses, pacts and lasting effects, with the marks
// for the own seat, the acting seat, a choosable seat and an eliminated seat.
// The match screen builds one per seat at every redraw and throws the old ones
// away. The class also owns the rules every screen shares for a seat's display
// name, its colour and a character's portrait (the statics).
#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector3D>
#include <array>
#include <map>

#include "core/json.h"
#include "core/view.h"
#include "ui/kit/art.h"
#include "ui/kit/tint.h"

class QAbstractAnimation;
class QPainter;

namespace vesko {

class Label;

// A bevelled pixel frame: a small image drawn cell by cell, scaled up and
// painted as a nine-slice frame with `margin` on every side.
struct PixBox {
    QImage image;    // n x px square, n = 2 x (thick + 3) + 2
    int margin = 0;  // (thick + 3) x px
    // Paints the frame stretched over `r`, corners kept at their size.
    void paint(QPainter* p, const QRectF& r) const;
};

// A plain area that shows a tooltip after the pointer rests on it; it lets
// mouse presses through to what is below.
class TipArea : public QGraphicsWidget {
    Q_OBJECT
    Q_PROPERTY(QString tip READ tip)
  public:
    explicit TipArea(QGraphicsItem* parent = nullptr);
    ~TipArea() override;
    // The tooltip text; empty = none.
    const QString& tip() const { return _tip; }
    // Sets the tooltip text.
    void set_tip(const QString& tip) { _tip = tip; }

  protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* e) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* e) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

  private:
    void drop_tip();
    QString _tip;
    QTimer _timer;
    bool _hover = false;
};

// A pixel frame drawn as its own item (the panel frame, the sense frames), so
// that the panel frame's pulse tints the frame alone.
class PanelFrame : public QGraphicsObject, public Tintable {
    Q_OBJECT
    Q_PROPERTY(QVector3D tint READ tint WRITE set_tint)
  public:
    explicit PanelFrame(QGraphicsItem* parent = nullptr);
    // Shows another frame style over `size`.
    void set_box(const PixBox* box, QSizeF size);
    // The style shown.
    const PixBox* box() const { return _box; }
    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  protected:
    QGraphicsItem* tinted_item() override { return this; }

  private:
    const PixBox* _box = nullptr;
    QSizeF _size;
    // The tinted copy of the style's image, remade when the style or the tint changes.
    QImage _tinted;
    qint64 _tinted_of = 0;
    QVector3D _tinted_by;
};

class PlayerPanel : public QGraphicsWidget, public Tintable {
    Q_OBJECT
  public:
    // Seat 0 to seat 5: orange, blue, pink, green, violet, grey.
    static const std::array<QColor, 6> SEAT_COLORS;
    // Own-seat badge, acting-seat frame, arrow and tag, ability name, souls above 1.
    static const QColor GOLD;
    // Tooltip of the souls box.
    static const QString TERMS_ALMAS;

    explicit PlayerPanel(QGraphicsItem* parent = nullptr);
    ~PlayerPanel() override;

    // Fields read by the event animations; written only by the panel.
    int seat = -1;
    QString char_id = QStringLiteral("esqueleto");
    bool is_you = false;
    bool alive = true;
    QString mode = QStringLiteral("normal");
    ArtRect* portrait = nullptr;
    TipArea* portrait_wrap = nullptr;
    std::map<QString, ArtRect*> sense_nodes;
    Label* souls_label = nullptr;

    // Builds the whole panel from a set-up record (keys seat, av, name, kind,
    // you, bot, title, ncol, active, pl, hint, w, h); once, before it is placed.
    void setup(const Json& o);
    // The same with the view player entry given typed; `o["pl"]` is ignored.
    void setup(const Json& o, const ViewPlayer& pl);
    // Switches the look to "normal", "active", "target" or "dim".
    void set_mode(const QString& m);
    // Centre of the portrait area in scene coordinates.
    QPointF portrait_center() const;

    // Display name of seat `i` from the character assignment of Cfg::seats.
    static QString default_name(int i);
    // The colour of seat `i` (0 and up; repeats every six seats).
    static QColor seat_color(int i);
    // A new portrait image of character index `a`: art id + anim, at `frame`.
    static ArtRect* face(int a, const QString& anim = QStringLiteral("_idle"), int frame = 0);
    // The bevelled pixel frame style; the same object for the whole run per arguments.
    static const PixBox& pixbox(QColor fill, QColor border, int thick, int px);

    // The repeating animations run: the arrow's bobbing, the frame's pulse, the one-soul beat.
    bool bobbing() const;
    bool pulsing() const;
    bool beating() const;

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  signals:
    // A primary-button press anywhere on the panel.
    void clicked(int seat);

  protected:
    QGraphicsItem* tinted_item() override { return this; }
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;

  private:
    void build(const Json& o);
    void build_portrait(const Json& pl, bool bot);
    void build_texts(const Json& o, const Json& pl);
    void build_hand(const Json& pl);
    void build_senses(const Json& pl);
    void build_chips(const Json& pl);
    void build_marks();
    void apply_tint();
    void start_beat();
    void stop_loops();

    QSizeF _size{354, 246};
    QVector3D _base_tint{1, 1, 1};
    PanelFrame* _frame = nullptr;
    QGraphicsObject* _arrow = nullptr;
    QGraphicsWidget* _tag = nullptr;
    Label* _tag_label = nullptr;
    bool _one_soul = false;
    QPointer<QAbstractAnimation> _bob;
    QPointer<QAbstractAnimation> _pulse;
    QPointer<QAbstractAnimation> _beat;
};

}  // namespace vesko
