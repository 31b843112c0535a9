/*
 * Searches an item tree depth first and sends synthetic left clicks. Both searches share walk,
 * whose visitor decides whether to go below an item, and by_text compares what text_of reads.
 * click sends its events synchronously, so their handlers have run when it returns.
 */
#include "ui/shell/screen_probe.h"

#include <QApplication>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <functional>

namespace vesko {

namespace {

// A false from visit skips the children of that item but not its siblings. The item must not be
// null.
void walk(QGraphicsItem* item, const std::function<bool(QGraphicsItem*)>& visit) {
    if (!visit(item)) return;
    for (QGraphicsItem* child : item->childItems()) walk(child, visit);
}

QString name_of(const QGraphicsItem* item) {
    const QGraphicsObject* o = item->toGraphicsObject();
    return o ? o->objectName() : QString();
}

void send_scene_event(QGraphicsScene* scene, QEvent::Type type, QPointF pos) {
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(pos);
    e.setButton(Qt::LeftButton);
    e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    e.setButtonDownScenePos(Qt::LeftButton, pos);
    QApplication::sendEvent(scene, &e);
}

}  // namespace

// Hidden items are found too, unlike in by_text.
QGraphicsItem* ScreenProbe::by_name(QGraphicsItem* root, const QString& name) {
    QGraphicsItem* found = nullptr;
    walk(root, [&](QGraphicsItem* i) {
        if (!found && name_of(i) == name) found = i;
        // Stops the descent once there is a match; siblings further up are still visited, so the
        // check on found keeps the first one.
        return !found;
    });
    return found;
}

std::vector<QGraphicsItem*> ScreenProbe::by_text(QGraphicsItem* root, const QString& text) {
    std::vector<QGraphicsItem*> out;
    walk(root, [&](QGraphicsItem* i) {
        // Qt hides the children of a hidden item with it, so the whole branch can be skipped.
        if (!i->isVisible()) return false;
        if (text_of(i) == text) out.push_back(i);
        return true;
    });
    return out;
}

QString ScreenProbe::text_of(const QGraphicsItem* item) {
    if (!item) return {};
    if (auto* t = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) return t->text();
    if (auto* t = dynamic_cast<const QGraphicsTextItem*>(item)) return t->toPlainText();
    if (const QGraphicsObject* o = item->toGraphicsObject()) {
        // An object without this property yields an invalid QVariant and falls through to the
        // empty string.
        const QVariant v = o->property("text");
        if (v.isValid()) return v.toString();
    }
    return {};
}

bool ScreenProbe::click(QGraphicsItem* item, QGraphicsView* view) {
    if (!item || !item->scene() || !item->isVisible()) return false;
    const QPointF scene_pos = item->mapToScene(item->boundingRect().center());
    if (!view && !item->scene()->views().isEmpty()) view = item->scene()->views().first();
    // A hidden view counts as no view, and the events then go straight to the scene.
    if (view && view->isVisible()) {
        QWidget* vp = view->viewport();
        // Mouse events take viewport pixels, so the scene centre goes through the view's transform
        // and is rounded to a whole pixel.
        const QPoint p = view->mapFromScene(scene_pos);
        QMouseEvent press(QEvent::MouseButtonPress, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
        // True means the events were sent; an item lying on top at that point may have received
        // them instead.
        return true;
    }
    send_scene_event(item->scene(), QEvent::GraphicsSceneMousePress, scene_pos);
    send_scene_event(item->scene(), QEvent::GraphicsSceneMouseRelease, scene_pos);
    return true;
}

}  // namespace vesko
