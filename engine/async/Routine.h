// Stepped routines: coroutines started on a component that resume once per frame (after
// Update) when what they wait for has come. A routine ends with its component: when the
// component is disabled, its object deactivated or either destroyed, the routine is dropped
// at the next step and never resumes.
//
//   engine::Routine Blink(Image* image) {
//       for (int i = 0; i < 3; ++i) { image->SetEnabled(false); co_await engine::WaitSeconds{0.2}; ... }
//   }
//   engine::StartRoutine(*this, Blink(image));
//
// A routine may co_await another Routine, which runs to its end before the outer one goes on.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/async/Wait.h"

namespace engine {

class Component;

namespace detail {
// Routine frames come from per-size free lists that keep what ended routines gave back: an
// effect's removal or a panel's animation starts a routine at every use, and after the first
// few uses those cost no allocation.
void* TakeRoutineFrame(std::size_t size);
void GiveRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        detail::Wait wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept { h.promise().wait = std::move(wait); }
        void await_resume() const noexcept {}
    };

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::Wait wait;
        Handle child;
        Handle parent;
        std::exception_ptr error;

        static void* operator new(std::size_t size) { return detail::TakeRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::GiveRoutineFrame(frame, size); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        WaitAwaiter await_transform(NextFrame w) { return {detail::Wait::For(w)}; }
        WaitAwaiter await_transform(const WaitSeconds& w) { return {detail::Wait::For(w)}; }
        WaitAwaiter await_transform(const WaitSecondsRealtime& w) { return {detail::Wait::For(w)}; }
        WaitAwaiter await_transform(WaitUntil w) { return {detail::Wait::For(std::move(w))}; }
        NestedAwaiter await_transform(Routine&& nested) { return {nested.Release()}; }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(Handle h) : _handle(h) {}
    void Reset();
    Handle _handle;
};

// Identifies a started routine; 0 is none.
struct RoutineId {
    uint64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    bool operator==(const RoutineId&) const = default;
};

// Runs the routine at once up to its first wait; returns none when it already finished, or when
// the component is not active and enabled (a routine cannot start there; the error is logged).
RoutineId StartRoutine(Component& owner, Routine routine);
void StopRoutine(RoutineId id);
void StopAllRoutines(Component& owner);
bool IsRoutineRunning(RoutineId id);
// Routines alive now (for tests).
size_t RunningRoutineCount();

}  // namespace engine
