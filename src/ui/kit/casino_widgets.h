// Casino pieces drawn with vector shapes and the display font instead of art:
// a die, a playing card for twenty-one and higher-or-lower, and a wheel of
// labelled pockets with a pointer and a ball. None reacts to the mouse and
// none animates itself: the screen that owns one sets its properties (over
// time, for spins and flips); every setter redraws the item.
#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QPainter;

namespace vesko {

// What the three pieces share: the gold of highlights and how text is placed.
class CasinoWidgets {
  public:
    CasinoWidgets() = delete;

    static inline const QColor GOLD{0xf6, 0xd6, 0x5a};

    // The display font at pixel size `size`.
    static QFont font(int size);
    // Draws `text` centred horizontally on `at`, its baseline 0.32 x size below it.
    static void text(QPainter* p, const QString& text, QPointF at, int size, QColor color);
};

// A die of side s: a face of pips, a cup when covered; highlighted or dimmed.
class Die : public QGraphicsWidget {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE set_value)
    Q_PROPERTY(bool covered READ covered WRITE set_covered)
    Q_PROPERTY(int mark READ mark WRITE set_mark)
  public:
    // Pip cells of each face 1-6, in a 3 x 3 grid numbered row by row from the top left.
    static const std::array<std::vector<int>, 6> PIP;
    static constexpr int NORMAL = 0, HIGHLIGHTED = 1, DIMMED = 2;
    // How far the highlight's glow reaches outside the die.
    static constexpr double GLOW = 14;

    explicit Die(double s = 96, int value = 1, bool covered = false, QGraphicsItem* parent = nullptr);
    // Sets value, covered and mark at once and redraws.
    void set_state(int value, bool covered, int mark = NORMAL);
    // The face as set (drawn clamped to 1-6).
    int value() const { return _value; }
    // Shows another face and redraws.
    void set_value(int v);
    // Drawn as a cup instead of the face.
    bool covered() const { return _covered; }
    // Puts the cup on or off and redraws.
    void set_covered(bool c);
    // NORMAL, HIGHLIGHTED (gold) or DIMMED.
    int mark() const { return _mark; }
    // Highlights, dims or clears the die and redraws.
    void set_mark(int m);
    // The die's side.
    double side() const { return _s; }

    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  private:
    double _s;
    int _value;
    bool _covered;
    int _mark = NORMAL;
};

// A playing card of width w and height 1.45 w: face up for ranks 1-13, the back otherwise.
class Card21 : public QGraphicsWidget {
    Q_OBJECT
    Q_PROPERTY(int rank READ rank WRITE set_rank)
  public:
    explicit Card21(int rank = 0, double w = 110, QGraphicsItem* parent = nullptr);
    // 1 ace, 2-10, 11 J, 12 Q, 13 K; 0 or less face down.
    int rank() const { return _rank; }
    // Flips or changes the card and redraws.
    void set_rank(int r);
    // The card's width and height (1.45 x the width).
    double card_w() const { return _w; }
    double card_h() const { return 1.45 * _w; }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  private:
    int _rank;
    double _w;
};

// A wheel of side d: one ring sector per label, a hub, an optional pointer at
// the top and an optional ball. Angles are radians, clockwise, 0 straight up.
// Every setter redraws.
class Wheel : public QGraphicsWidget {
    Q_OBJECT
    Q_PROPERTY(double rot READ rot WRITE set_rot)
    Q_PROPERTY(double ball READ ball WRITE set_ball)
    Q_PROPERTY(bool ball_on READ ball_on WRITE set_ball_on)
  public:
    explicit Wheel(double d = 320, QGraphicsItem* parent = nullptr);

    // The angle of one pocket: 2 pi / (number of pockets, at least 1).
    double step() const;
    // The rotation that puts pocket i under the pointer.
    double rot_for(int i) const { return -i * step(); }

    // One text per pocket; their number is the number of pockets.
    const QStringList& labels() const { return _labels; }
    void set_labels(const QStringList& l);
    // One fill colour per pocket; a pocket without one is left unfilled.
    const QList<QColor>& colors() const { return _colors; }
    void set_colors(const QList<QColor>& c);
    // Rotation of the wheel, clockwise.
    double rot() const { return _rot; }
    void set_rot(double r);
    // Angle of the ball, clockwise from the top.
    double ball() const { return _ball; }
    void set_ball(double a);
    // The ball is drawn.
    bool ball_on() const { return _ball_on; }
    void set_ball_on(bool on);
    // Indices of the highlighted pockets.
    const QList<int>& hl() const { return _hl; }
    void set_hl(const QList<int>& h);
    // The pointer is drawn at the top.
    bool pointer() const { return _pointer; }
    void set_pointer(bool on);
    // Pixel size of the pocket labels.
    int font_size() const { return _font_size; }
    void set_font_size(int s);
    // Radius of the labels as a share of the wheel radius.
    double label_r() const { return _label_r; }
    void set_label_r(double r);
    // Labels turned along their radius instead of upright.
    bool radial() const { return _radial; }
    void set_radial(bool r);

    // The wheel's radius inside the rim: min(width, height) / 2 - 10.
    double radius() const;
    // The point at angle a and radius r from the centre.
    QPointF at(double a, double r) const;

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  private:
    QPolygonF sector(int i, double inner, double outer) const;
    QStringList _labels;
    QList<QColor> _colors;
    double _rot = 0;
    double _ball = 0;
    bool _ball_on = false;
    QList<int> _hl;
    bool _pointer = true;
    int _font_size = 30;
    double _label_r = 0.66;
    bool _radial = false;
};

}  // namespace vesko
