// A screen: the root item of one whole screen in the 1920 x 1080 design space.
// It owns the routines it starts; they die with it, unresumed.
#pragma once

#include <QGraphicsObject>
#include <QString>

#include "ui/shell/routine.h"

namespace vesko {

class ScreenHost;

class Screen : public QGraphicsObject {
  public:
    static constexpr double W = 1920;
    static constexpr double H = 1080;

    // A screen named `name` (also its object name, by which others find it).
    explicit Screen(const QString& name);
    ~Screen() override;

    // The screen's name (title, match, ...).
    QString name() const { return objectName(); }
    // The routines of this screen.
    Scope& routines() { return _routines; }
    // The host of the window that shows this screen; nullptr while it is in none.
    ScreenHost* host() const;

    QRectF boundingRect() const override { return QRectF(0, 0, W, H); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

  private:
    Scope _routines;
};

}  // namespace vesko
