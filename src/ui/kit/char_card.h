// The card that shows one playable character where players pick theirs: a
// title line, the portrait with optional buttons to step to the previous or
// next character, the name with the ability's name, and the ability's text.
// It keeps no state: the caller rebuilds the card after each step.
#pragma once

#include <QGraphicsWidget>
#include <functional>

#include "ui/kit/fx.h"

namespace vesko {

class ListBox;

class CharCard : public QGraphicsWidget {
    Q_OBJECT
  public:
    // The card of character `av` (an index of Avatar) under `title`; `you`
    // marks the viewer's own card; the portrait is size x size; with on_step
    // the portrait has step buttons calling it with -1 (previous) and +1 (next).
    static CharCard* make(int av, const QString& title, bool you, int size,
                          std::function<void(int)> on_step = {});

    // The vertical list of rows; callers may append further controls to it.
    ListBox* list() const { return _list; }
    // The frame the card is drawn in.
    const StyleBox& frame() const { return _frame; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

  private:
    CharCard(const StyleBox& frame);
    StyleBox _frame;
    ListBox* _list;
};

}  // namespace vesko
