// Runs the event loop for a while, so posted resumes, timers and deferred
// switches get their turn in a test.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace vesko::testing {

// Runs the event loop for `ms` milliseconds.
inline void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace vesko::testing
