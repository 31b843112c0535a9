// Screenshots that do not depend on how fast frames come: under a loaded
// machine a fixed wait can end while a fade, pop-in or hover tween is still
// running, or before the window shows the last state of the scene.
#pragma once

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "ui/shell/shell_view.h"

namespace vesko::testing {

// True while some item of the scene has a running animation (tweens, veils, pop-ins).
inline bool animating(ShellView& view) {
    for (QGraphicsItem* i : view.design().items())
        if (QGraphicsObject* o = i->toGraphicsObject())
            for (const QAbstractAnimation* a : o->findChildren<QAbstractAnimation*>())
                if (a->state() == QAbstractAnimation::Running) return true;
    return false;
}

// Waits until no animation runs and a frame has been painted since; false
// when that did not happen within `ms`.
inline bool settle(ShellView& view, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    QTest::qWait(20);  // deferred decorations and entrances start
    while (animating(view)) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    QSignalSpy drawn(&view, &ShellView::drawn);
    view.viewport()->update();
    if (!drawn.wait(std::max(1, ms - static_cast<int>(t.elapsed())))) return false;
    QTest::qWait(20);  // the painted frame reaches the server
    return true;
}

// Grabs the window once the scene settled, then again until `ok` holds or
// `ms` pass; returns the last grab, in RGB32.
inline QImage grab_until(ShellView& view, const std::function<bool(const QImage&)>& ok, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    settle(view, ms);
    QImage img = view.grab_screen().convertToFormat(QImage::Format_RGB32);
    while (!ok(img) && t.elapsed() < ms) {
        QTest::qWait(50);
        img = view.grab_screen().convertToFormat(QImage::Format_RGB32);
    }
    return img;
}

inline QImage grab_settled(ShellView& view, int ms = 5000) {
    return grab_until(
        view, [](const QImage&) { return true; }, ms);
}

}  // namespace vesko::testing
