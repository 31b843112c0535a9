/*
 * Emits one signal per timer tick, passing the measured time since the previous tick instead of
 * assuming 16 ms.
 */
#include "ui/shell/frame_ticker.h"

namespace vesko {

FrameTicker& FrameTicker::instance() {
    static FrameTicker* t = new FrameTicker();  // lives for the whole run
    return *t;
}

FrameTicker::FrameTicker() {
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        const double now = seconds();
        const double dt = now - _last;
        _last = now;
        ++_frames;
        emit frame(dt);
    });
}

void FrameTicker::start() {
    // Started only once, so after a stop the first dt spans the whole pause.
    if (!_clock.isValid()) _clock.start();
    _timer.start();
}

void FrameTicker::stop() {
    _timer.stop();
}

double FrameTicker::seconds() const {
    return _clock.isValid() ? _clock.nsecsElapsed() / 1e9 : 0.0;
}

}  // namespace vesko
