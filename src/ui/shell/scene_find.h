// Finding what the window shows: walks over the visible items of a scene tree,
// shared by the live probe seam and the window tests that click through screens.
#pragma once

#include <QGraphicsItem>
#include <QGraphicsObject>
#include <functional>
#include <vector>

#include "ui/kit/widgets.h"

namespace vesko::scene {

// Visits the item and every visible item under it, skipping hidden branches.
inline void walk(QGraphicsItem* item, const std::function<void(QGraphicsItem*)>& visit) {
    if (!item || !item->isVisible()) return;
    visit(item);
    for (QGraphicsItem* c : item->childItems()) walk(c, visit);
}

inline QString name_of(const QGraphicsItem* i) {
    const QGraphicsObject* o = i->toGraphicsObject();
    return o ? o->objectName() : QString();
}

// The shown item of that object name, or nullptr.
inline QGraphicsItem* shown(QGraphicsItem* root, const QString& name) {
    QGraphicsItem* found = nullptr;
    walk(root, [&](QGraphicsItem* i) {
        if (!found && name_of(i) == name) found = i;
    });
    return found;
}

// The shown, enabled buttons of type B under root, in tree order.
template <class B>
std::vector<B*> enabled(QGraphicsItem* root) {
    std::vector<B*> out;
    walk(root, [&](QGraphicsItem* i) {
        if (auto* b = dynamic_cast<B*>(i->toGraphicsObject()); b && !b->disabled()) out.push_back(b);
    });
    return out;
}

}  // namespace vesko::scene
