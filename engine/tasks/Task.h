#pragma once
// Frame tasks on C++20 coroutines. A task starts at once and runs until its
// first wait; the frame loop resumes it (TaskScheduler). Cancellation throws
// OperationCanceled at the wait. A forgotten task destroys itself when it
// ends and reports an exception it ended with, unless it was a cancellation;
// nothing is rethrown into the frame loop. Not a thread pool: one thread.
#include "engine/tasks/Cancellation.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

namespace TaskReport {
using Handler = std::function<void(std::exception_ptr)>;
// Exceptions that ended a task nobody awaited. The default logs a warning.
void Unobserved(std::exception_ptr e);
// Replaces the handler; returns the previous one.
Handler SetUnobservedHandler(Handler h);
}  // namespace TaskReport

template <class T = void>
class Task;

namespace detail {

// Clang turns a returned handle into a guaranteed tail call natively. The page is built without
// tail calls, and GCC makes one only where it optimizes sibling calls (not at -O1), so there a
// returned handle would nest one resume per await: continuations run from a loop instead.
#if defined(__clang__) && !defined(__EMSCRIPTEN__)
#define POSEWAY_TASKS_SYMMETRIC_TRANSFER 1
#else
#define POSEWAY_TASKS_SYMMETRIC_TRANSFER 0
#endif

#if !POSEWAY_TASKS_SYMMETRIC_TRANSFER
// The coroutine the innermost ResumeChain is resuming, and the one it resumes next: a task
// that completes right under that loop hands its continuation back instead of resuming it.
struct Trampoline {
    std::coroutine_handle<> current;
    std::coroutine_handle<> next;
};
inline Trampoline& GetTrampoline() noexcept {
    static Trampoline t;
    return t;
}
// Resumes h and the continuations it completes into, one after another, in the order a
// symmetric transfer would, before returning to whoever resumed the completing task.
inline void ResumeChain(std::coroutine_handle<> h) noexcept {
    Trampoline& t = GetTrampoline();
    std::coroutine_handle<> outer = t.current;
    while (h) {
        t.current = h;
        t.next = {};
        h.resume();
        h = std::exchange(t.next, {});
    }
    t.current = outer;
}
#endif

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    bool detached = false;
    bool observed = false;

    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    void ReportIfUnobserved() noexcept {
        if (!exception || observed) return;
        observed = true;
        try {
            std::rethrow_exception(exception);
        } catch (const OperationCanceled&) {
        } catch (...) {
            TaskReport::Unobserved(exception);
        }
    }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
#if POSEWAY_TASKS_SYMMETRIC_TRANSFER
        // Symmetric transfer: a long chain of awaits completes in constant stack.
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto& p = h.promise();
            if (p.continuation) return p.continuation;
            if (p.detached) {
                p.ReportIfUnobserved();
                h.destroy();
            }
            return std::noop_coroutine();
        }
#else
        // The continuation runs from a loop (ResumeChain). Nothing here touches the frame after
        // handing it on, since the continuation may destroy it.
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            auto& p = h.promise();
            if (p.continuation) {
                Trampoline& t = GetTrampoline();
                if (t.current == std::coroutine_handle<>(h))
                    t.next = p.continuation;
                else
                    ResumeChain(p.continuation);
                return;
            }
            if (p.detached) {
                p.ReportIfUnobserved();
                h.destroy();
            }
        }
#endif
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    void return_value(T v) { value = std::move(v); }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Release();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Release(); }

    bool IsValid() const { return static_cast<bool>(_h); }
    bool IsDone() const { return !_h || _h.done(); }
    bool IsFaulted() const { return _h && _h.done() && _h.promise().exception; }

    // Lets the task run on by itself; its failure goes to the unobserved report.
    void Forget() { Release(); }

    bool await_ready() const noexcept { return !_h || _h.done(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { _h.promise().continuation = awaiting; }
    T await_resume() {
        auto& p = _h.promise();
        p.observed = true;
        if (p.exception) std::rethrow_exception(p.exception);
        if constexpr (!std::is_void_v<T>) return std::move(*p.value);
    }

private:
    void Release() {
        if (!_h) return;
        if (_h.done()) {
            _h.promise().ReportIfUnobserved();
            _h.destroy();
        } else {
            _h.promise().detached = true;
        }
        _h = {};
    }
    Handle _h;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

// A result set from outside; every awaiter resumes when it is set.
template <class T = void>
class CompletionSource {
    using Stored = std::conditional_t<std::is_void_v<T>, char, T>;
    struct State {
        std::optional<Stored> value;
        bool canceled = false;
        std::exception_ptr exception;
        std::vector<std::coroutine_handle<>> waiters;
        bool IsDone() const { return value || canceled || exception; }
        void ResumeAll() {
            auto w = std::move(waiters);
            waiters.clear();
            for (auto h : w) h.resume();
        }
    };

public:
    CompletionSource() : _state(std::make_shared<State>()) {}

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U v) {
        if (_state->IsDone()) return false;
        _state->value = std::move(v);
        _state->ResumeAll();
        return true;
    }
    bool TrySetResult() requires std::is_void_v<T> {
        if (_state->IsDone()) return false;
        _state->value = 0;
        _state->ResumeAll();
        return true;
    }
    bool TrySetCanceled() {
        if (_state->IsDone()) return false;
        _state->canceled = true;
        _state->ResumeAll();
        return true;
    }
    bool TrySetException(std::exception_ptr e) {
        if (_state->IsDone()) return false;
        _state->exception = e;
        _state->ResumeAll();
        return true;
    }
    bool IsDone() const { return _state->IsDone(); }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->IsDone(); }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() const {
            if (state->exception) std::rethrow_exception(state->exception);
            if (state->canceled) throw OperationCanceled();
            if constexpr (!std::is_void_v<T>) return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter{_state}; }
    Awaiter GetTask() const { return Awaiter{_state}; }

private:
    std::shared_ptr<State> _state;
};

}  // namespace engine
