// A waiting step inside a routine: a coroutine that a routine (or another
// step) awaits and that hands back a value. It starts when awaited and
// resumes its awaiter when done. The awaiter's frame owns it, so when a
// screen's scope destroys a routine, every step it was awaiting goes with it,
// unresumed, and their pending waits are cancelled.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace vesko {

namespace detail {

// Shared by both kinds of step: who to resume at the end.
struct TaskPromiseBase {
    std::coroutine_handle<> cont;
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto c = h.promise().cont;
            return c ? c : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void unhandled_exception() { std::terminate(); }
};

}  // namespace detail

template <class T = void>
class Task {
  public:
    struct promise_type : detail::TaskPromiseBase {
        std::optional<T> value;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_value(T v) { value = std::move(v); }
    };

    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&&) = delete;
    ~Task() {
        if (_h) _h.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiter) {
        _h.promise().cont = awaiter;
        return _h;
    }
    T await_resume() { return std::move(*_h.promise().value); }

  private:
    explicit Task(std::coroutine_handle<promise_type> h) : _h(h) {}
    std::coroutine_handle<promise_type> _h;
};

template <>
class Task<void> {
  public:
    struct promise_type : detail::TaskPromiseBase {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() {}
    };

    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&&) = delete;
    ~Task() {
        if (_h) _h.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiter) {
        _h.promise().cont = awaiter;
        return _h;
    }
    void await_resume() const noexcept {}

  private:
    explicit Task(std::coroutine_handle<promise_type> h) : _h(h) {}
    std::coroutine_handle<promise_type> _h;
};

}  // namespace vesko
