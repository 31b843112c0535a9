/*
 * Moves routines through their life: start takes the handle over and resumes it, and the frame is
 * destroyed in finished when the body ends or in clear before that. Timer and animation waits hang
 * their connections on a private QObject, so destroying the awaiter drops them. A wake-up passes
 * through Waker, whose shared flag outlives the awaiter.
 */
#include "ui/shell/routine.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "ui/shell/clock.h"

namespace vesko {

void Routine::promise_type::Final::await_suspend(Handle h) noexcept {
    if (Scope* s = h.promise().scope) s->finished(h);
}

void Scope::start(Routine r) {
    Routine::Handle h = std::exchange(r._h, {});
    if (!h) return;
    h.promise().scope = this;
    // Listed before resuming, because a routine that never waits reaches finished inside resume
    // and must be found and erased there.
    _live.push_back(h);
    h.resume();
}

void Scope::finished(Routine::Handle h) {
    std::erase(_live, h);
    h.destroy();
}

void Scope::clear() {
    ++_generation;
    // Destroying a frame runs its awaiters' destructors, which cancel their waits.
    const auto live = std::exchange(_live, {});
    for (auto h : live) h.destroy();
}

namespace detail {

void Waker::post(std::coroutine_handle<> h) {
    if (_posted) return;
    _posted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [h, alive = _alive] {
            if (*alive) h.resume();
        },
        Qt::QueuedConnection);
}

}  // namespace detail

void Sleep::await_suspend(std::coroutine_handle<> h) {
    _ctx = std::make_unique<QObject>();
    QTimer::singleShot(Clock::ms(_seconds), _ctx.get(), [this, h] { _waker.post(h); });
}

void AnimationWait::await_suspend(std::coroutine_handle<> h) {
    _ctx = std::make_unique<QObject>();
    if (!_anim || _anim->state() == QAbstractAnimation::Stopped) {
        _waker.post(h);
        return;
    }
    QObject::connect(_anim, &QAbstractAnimation::finished, _ctx.get(), [this, h] { _waker.post(h); });
    // An animation that deletes itself on stopping can emit both signals; the waker lets the first
    // post through.
    QObject::connect(_anim, &QObject::destroyed, _ctx.get(), [this, h] { _waker.post(h); });
}

}  // namespace vesko
