// Waiting routines: C++20 coroutines that wait on a timer, a signal, the end of
// an animation or an answer channel while frames go on. A routine belongs to a
// Scope; destroying or clearing the scope destroys its routines without
// resuming them, and every pending wait is cancelled with them. Resumption
// always comes from the event loop, never from the stack of whoever woke it.
#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace vesko {

class Scope;

// The return type of a routine. It starts when a Scope takes it.
class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Scope* scope = nullptr;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (_h) _h.destroy();
    }

  private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
    friend class Scope;
};

// Owner of routines. Never clear a scope from inside one of its own routines;
// screens are switched from the event loop, so their scopes never are.
class Scope {
  public:
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { clear(); }

    // Takes the routine and runs it up to its first wait.
    void start(Routine r);
    // Destroys every routine without resuming it; bumps the generation.
    void clear();
    // Routines still waiting.
    size_t size() const { return _live.size(); }
    // Changes at every clear, for routines that check whether they are still wanted.
    uint64_t generation() const { return _generation; }

  private:
    friend struct Routine::promise_type::Final;
    void finished(Routine::Handle h);
    std::vector<Routine::Handle> _live;
    uint64_t _generation = 0;
};

namespace detail {

// Posts one resumption to the event loop; it is dropped when the waiting
// awaiter (and so the routine) is gone before the loop gets to it.
class Waker {
  public:
    Waker() : _alive(std::make_shared<bool>(true)) {}
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;
    ~Waker() { *_alive = false; }
    void post(std::coroutine_handle<> h);

  private:
    std::shared_ptr<bool> _alive;
    bool _posted = false;
};

template <class... A>
struct SignalResult {
    using type = std::tuple<A...>;
    static type get(std::tuple<A...>&& t) { return std::move(t); }
};
template <>
struct SignalResult<> {
    using type = void;
    static void get(std::tuple<>&&) {}
};
template <class A>
struct SignalResult<A> {
    using type = A;
    static A get(std::tuple<A>&& t) { return std::move(std::get<0>(t)); }
};

}  // namespace detail

// co_await sleep(s): resumes after s seconds times VESKO_TIME_SCALE.
class Sleep {
  public:
    explicit Sleep(double seconds) : _seconds(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

  private:
    double _seconds;
    std::unique_ptr<QObject> _ctx;
    detail::Waker _waker;
};
inline Sleep sleep(double seconds) {
    return Sleep(seconds);
}

// co_await on_signal(obj, &Class::signal): resumes at the next emission and
// gives its arguments (nothing, the one argument, or a tuple).
template <class S, class... A>
class SignalWait {
  public:
    using Result = typename detail::SignalResult<std::decay_t<A>...>;
    SignalWait(S* sender, void (S::*signal)(A...)) : _sender(sender), _signal(signal) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        _ctx = std::make_unique<QObject>();
        if (!_sender) return;
        QObject::connect(_sender, _signal, _ctx.get(), [this, h](A... args) {
            if (_got) return;
            _got.emplace(args...);
            _waker.post(h);
        });
    }
    typename Result::type await_resume() { return Result::get(std::move(*_got)); }

  private:
    S* _sender;
    void (S::*_signal)(A...);
    std::optional<std::tuple<std::decay_t<A>...>> _got;
    std::unique_ptr<QObject> _ctx;
    detail::Waker _waker;
};
template <class S, class... A>
SignalWait<S, A...> on_signal(S* sender, void (S::*signal)(A...)) {
    return SignalWait<S, A...>(sender, signal);
}

// co_await finished(anim): resumes when the animation ends; at once (through
// the event loop) when it is gone or not running.
class AnimationWait {
  public:
    explicit AnimationWait(QAbstractAnimation* a) : _anim(a) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

  private:
    QPointer<QAbstractAnimation> _anim;
    std::unique_ptr<QObject> _ctx;
    detail::Waker _waker;
};
inline AnimationWait finished(QAbstractAnimation* a) {
    return AnimationWait(a);
}

// An answer channel with no memory: a value sent while nobody waits is lost;
// a value sent wakes every routine waiting at that moment, from the event loop.
template <class T>
class Channel {
  public:
    class Next {
      public:
        explicit Next(Channel* c) : _channel(c) {}
        Next(const Next&) = delete;
        ~Next() {
            if (_channel) std::erase(_channel->_waiters, this);
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            _h = h;
            if (_channel) _channel->_waiters.push_back(this);
        }
        T await_resume() { return std::move(*_value); }

      private:
        friend class Channel;
        Channel* _channel;
        std::coroutine_handle<> _h;
        std::optional<T> _value;
        detail::Waker _waker;
    };

    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() {
        for (Next* w : _waiters) w->_channel = nullptr;
    }

    // Hands the value to every routine waiting now; nobody waiting: it is dropped.
    void send(const T& value) {
        const auto waiters = std::exchange(_waiters, {});
        for (Next* w : waiters) {
            w->_channel = nullptr;
            w->_value = value;
            w->_waker.post(w->_h);
        }
    }
    // co_await channel.next(): the next value sent from now on.
    Next next() { return Next(this); }
    // Routines waiting now.
    size_t waiting() const { return _waiters.size(); }

  private:
    std::vector<Next*> _waiters;
};

}  // namespace vesko
