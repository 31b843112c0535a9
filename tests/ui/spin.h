// Runs the event loop for a while, so posted resumes, timers and deferred
// switches get their turn in a test.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace vesko::testing {

// Runs the event loop for `ms` milliseconds.
inline void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until `done` holds or `timeout_ms` pass; whether it
// holds. Waits on what an action should lead to, however slow the machine.
inline bool spin_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout_ms) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace vesko::testing
