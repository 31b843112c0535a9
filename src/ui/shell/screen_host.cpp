/*
 * Builds screens from registered factories, one queued switch at a time. change_screen records the
 * wanted name and switch_now consumes it later. A non-empty _pending means a call is already
 * queued.
 */
#include "ui/shell/screen_host.h"

#include <QGraphicsScene>

namespace vesko {

ScreenHost::ScreenHost(QGraphicsScene* scene, QObject* parent) : QObject(parent), _scene(scene) {}

void ScreenHost::add(const QString& name, Factory factory) {
    _factories[name] = std::move(factory);
}

bool ScreenHost::change_screen(const QString& name) {
    if (!knows(name)) return false;
    const bool queued = !_pending.isEmpty();
    _pending = name;
    if (!queued) QMetaObject::invokeMethod(this, &ScreenHost::switch_now, Qt::QueuedConnection);
    return true;
}

void ScreenHost::switch_now() {
    // Emptied before the factory and the signal run, so a change_screen made from either queues a
    // switch of its own.
    const QString name = std::exchange(_pending, QString());
    if (name.isEmpty()) return;
    if (Screen* old = _current) {
        old->routines().clear();
        _scene->removeItem(old);
        delete old;
    }
    Screen* next = _factories.at(name)();
    _current = next;
    if (next) _scene->addItem(next);
    emit screen_changed(name);
}

}  // namespace vesko
