// Tasks: awaitable results that complete on the main thread. A Task coroutine starts at once
// and runs to its first co_await; whoever awaits it resumes on the main thread when it ends,
// even when the value came from a worker thread (through TaskSource). Forget() is the
// fire-and-forget twin: a fault is logged instead of lost.
//
// Inside a task, NextFrame, WaitSeconds, WaitSecondsRealtime and WaitUntil wait on the frame
// like a routine does; another Task, or any awaiter, can be awaited too.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/Wait.h"

namespace engine {

namespace detail {

// Resumes `h` on the main thread: at once when called there, else at the start of the next frame.
void ResumeOnMainThread(std::coroutine_handle<> h);
void RunOnMainThread(std::function<void()> fn);
// Parks a task coroutine until the wait is over (stepped with the routines).
void ParkTask(std::coroutine_handle<> h, Wait wait);

template <class T>
struct TaskState {
    std::mutex mutex;
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
    std::vector<std::function<void()>> callbacks;

    void Finish() {
        std::vector<std::coroutine_handle<>> w;
        std::vector<std::function<void()>> cb;
        {
            std::lock_guard lock(mutex);
            if (done) return;
            done = true;
            w.swap(waiters);
            cb.swap(callbacks);
        }
        for (auto h : w) ResumeOnMainThread(h);
        for (auto& f : cb) RunOnMainThread(std::move(f));
    }

    // The result can no longer come: its source was dropped unfinished, or the task's own frame
    // was destroyed before its end. Nothing will resume the coroutines waiting on it, so their
    // frames are freed instead of leaked (which in turn abandons the tasks they were running).
    void Abandon() {
        std::vector<std::function<void()>> cb;
        std::vector<std::coroutine_handle<>> w;
        {
            std::lock_guard lock(mutex);
            if (done) return;
            w.swap(waiters);
            cb.swap(callbacks);
        }
        for (auto h : w) h.destroy();
    }
};

struct TaskWaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { ParkTask(h, std::move(wait)); }
    void await_resume() const noexcept {}
};

template <class T>
class TaskPromiseBase;

}  // namespace detail

template <class T = void>
class Task;

template <class T>
class Task {
public:
    using State = detail::TaskState<T>;

    struct promise_type;

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : _state(std::move(state)) {}

    bool IsValid() const { return _state != nullptr; }
    bool IsDone() const {
        if (!_state) return false;
        std::lock_guard lock(_state->mutex);
        return _state->done;
    }
    bool IsFaulted() const {
        if (!_state) return false;
        std::lock_guard lock(_state->mutex);
        return _state->done && _state->error;
    }
    std::exception_ptr Error() const {
        std::lock_guard lock(_state->mutex);
        return _state->error;
    }
    // The value of a finished task; rethrows its fault.
    decltype(auto) Result() const {
        std::lock_guard lock(_state->mutex);
        if (!_state->done) throw std::logic_error("The task has not finished.");
        if (_state->error) std::rethrow_exception(_state->error);
        if constexpr (!std::is_void_v<T>) return *_state->value;
    }
    // Called on the main thread once the task ends (at once when it already has).
    void OnCompleted(std::function<void()> fn) const {
        {
            std::lock_guard lock(_state->mutex);
            if (!_state->done) {
                _state->callbacks.push_back(std::move(fn));
                return;
            }
        }
        detail::RunOnMainThread(std::move(fn));
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const {
            std::lock_guard lock(state->mutex);
            return state->done;
        }
        bool await_suspend(std::coroutine_handle<> h) {
            std::lock_guard lock(state->mutex);
            if (state->done) return false;
            state->waiters.push_back(h);
            return true;
        }
        // A copy: a task may have several awaiters and a later Result(); only a value that
        // cannot be copied is handed over, to its one awaiter.
        auto await_resume() {
            std::lock_guard lock(state->mutex);
            if (state->error) std::rethrow_exception(state->error);
            if constexpr (std::is_void_v<T>)
                return;
            else if constexpr (std::is_copy_constructible_v<T>)
                return T(*state->value);
            else
                return T(std::move(*state->value));
        }
    };
    Awaiter operator co_await() const { return Awaiter{_state}; }

    template <class V>
    static Task FromResult(V&& value) requires(!std::is_void_v<T>) {
        auto state = std::make_shared<State>();
        state->value = std::forward<V>(value);
        state->done = true;
        return Task(state);
    }
    static Task Completed() requires(std::is_void_v<T>) {
        auto state = std::make_shared<State>();
        state->done = true;
        return Task(state);
    }
    static Task FromError(std::exception_ptr error) {
        auto state = std::make_shared<State>();
        state->error = error;
        state->done = true;
        return Task(state);
    }

    const std::shared_ptr<State>& GetState() const { return _state; }

private:
    std::shared_ptr<State> _state;
};

namespace detail {

template <class T>
class TaskPromiseBase {
public:
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    bool finished = false;

    ~TaskPromiseBase() {
        if (!finished) state->Abandon();
    }

    Task<T> get_return_object() { return Task<T>(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            // The frame is suspended for good: free it, then let the waiters go on.
            auto keep = h.promise().state;
            h.promise().finished = true;
            h.destroy();
            keep->Finish();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept {
        std::lock_guard lock(state->mutex);
        state->error = std::current_exception();
    }

    TaskWaitAwaiter await_transform(NextFrame w) { return {Wait::For(w)}; }
    TaskWaitAwaiter await_transform(WaitSeconds w) { return {Wait::For(w)}; }
    TaskWaitAwaiter await_transform(WaitSecondsRealtime w) { return {Wait::For(w)}; }
    TaskWaitAwaiter await_transform(WaitUntil w) { return {Wait::For(std::move(w))}; }
    template <class A>
    decltype(auto) await_transform(A&& awaitable) {
        return std::forward<A>(awaitable);
    }
};

}  // namespace detail

template <class T>
struct Task<T>::promise_type : detail::TaskPromiseBase<T> {
    template <class V>
    void return_value(V&& v) {
        std::lock_guard lock(this->state->mutex);
        this->state->value = std::forward<V>(v);
    }
};

template <>
struct Task<void>::promise_type : detail::TaskPromiseBase<void> {
    void return_void() noexcept {}
};

// A task completed by hand, from any thread. When the last copy of a source goes unfinished,
// the task is abandoned (see TaskState::Abandon); drop it on the main thread.
template <class T = void>
class TaskSource {
public:
    TaskSource() : _state(std::make_shared<detail::TaskState<T>>()), _keeper(std::make_shared<Keeper>(_state)) {}
    Task<T> GetTask() const { return Task<T>(_state); }

    template <class V = T>
    void SetResult(V&& value) requires(!std::is_void_v<T>) {
        {
            std::lock_guard lock(_state->mutex);
            if (_state->done) return;
            _state->value = std::forward<V>(value);
        }
        _state->Finish();
    }
    void SetResult() requires(std::is_void_v<T>) { _state->Finish(); }
    void SetException(std::exception_ptr error) {
        {
            std::lock_guard lock(_state->mutex);
            if (_state->done) return;
            _state->error = error;
        }
        _state->Finish();
    }

private:
    struct Keeper {
        explicit Keeper(std::shared_ptr<detail::TaskState<T>> state) : State(std::move(state)) {}
        ~Keeper() { State->Abandon(); }
        Keeper(const Keeper&) = delete;
        Keeper& operator=(const Keeper&) = delete;
        std::shared_ptr<detail::TaskState<T>> State;
    };

    std::shared_ptr<detail::TaskState<T>> _state;
    std::shared_ptr<Keeper> _keeper;
};

namespace detail {
void LogTaskFault(const std::string& what, std::exception_ptr error);
}

// Lets the task run on its own; a fault is logged with `what` naming the work.
template <class T>
void Forget(const Task<T>& task, std::string what = "A background task") {
    if (!task.IsValid()) return;
    auto state = task.GetState();
    task.OnCompleted([state, what = std::move(what)] {
        std::exception_ptr error;
        {
            std::lock_guard lock(state->mutex);
            error = state->error;
        }
        if (error) detail::LogTaskFault(what, error);
    });
}

// Awaiting it moves the coroutine to the main thread (no-op when already there).
struct SwitchToMainThread {
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h) const { detail::ResumeOnMainThread(h); }
    void await_resume() const noexcept {}
};

}  // namespace engine
