// Test hook for screens: find items of a built screen by name or by the text
// they show, read that text, and click them as a person would (through the
// view when there is one, else through the scene).
#pragma once

#include <QGraphicsItem>
#include <QString>
#include <vector>

class QGraphicsView;

namespace vesko {

struct ScreenProbe {
    // The first item under `root` (or root itself) whose object name is `name`; nullptr if none.
    static QGraphicsItem* by_name(QGraphicsItem* root, const QString& name);
    // Every visible item under `root` whose shown text equals `text`.
    static std::vector<QGraphicsItem*> by_text(QGraphicsItem* root, const QString& text);
    // The text an item shows: text items' text, or a "text" property; "" otherwise.
    static QString text_of(const QGraphicsItem* item);
    // Presses and releases the left button at the centre of the item; false when
    // the item is not in a scene or not visible.
    static bool click(QGraphicsItem* item, QGraphicsView* view = nullptr);
};

}  // namespace vesko
