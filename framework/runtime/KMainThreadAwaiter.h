// Waiting for the main thread from coroutines: WaitForMainThread and its awaiter, and the record
// of which thread is the main one (KMainContextUtil).
//
//   engine::Task<> Load() {
//       co_await KScheduler::WaitMainThread();  // back on the main thread (at once if already there)
//       co_await KScheduler::Wait(0.3f);        // in the scheduler's frame step 0.3 scaled s later
//   }
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <thread>

namespace K7v {

// What to wait for: the main thread (Delay 0) or that many scaled seconds of scheduler time.
struct WaitForMainThread {
    float Delay = 0.0f;
};

class KMainThreadAwaiter {
public:
    explicit KMainThreadAwaiter(WaitForMainThread input) : Input(input) {}

    WaitForMainThread Input;

    bool IsCompleted() const { return _pending && _pending->Done; }
    void GetResult() const {}
    // Keeps `continuation` and runs it on the main thread once the wait is over: through the
    // main-thread command when there is no delay (at once when called there), else as a
    // scheduled one-shot, made on the main thread. Nothing of this object is touched after the
    // hand-over, since a continuation run at once may end the coroutine that holds it.
    void OnCompleted(std::function<void()> continuation);

    bool await_ready() const noexcept { return IsCompleted(); }
    void await_suspend(std::coroutine_handle<> handle) {
        OnCompleted([handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}

private:
    // Shared with the pending callback, which may outlive this object (a temporary awaiter, or
    // one moved after OnCompleted).
    struct Pending {
        bool Done = false;
        std::function<void()> Continuation;
    };
    std::shared_ptr<Pending> _pending = std::make_shared<Pending>();
};

class KAwaitExtensions {
public:
    static KMainThreadAwaiter GetAwaiter(WaitForMainThread instruction) { return KMainThreadAwaiter(instruction); }
};

inline KMainThreadAwaiter operator co_await(WaitForMainThread instruction) {
    return KAwaitExtensions::GetAwaiter(instruction);
}

// Which thread is the main one. Install() runs once on the main thread at start-up; the
// scheduler calls it when it wakes if nobody has before it.
class KMainContextUtil {
public:
    static void Install();
    static bool IsInstalled();
    static std::thread::id MainThreadId();
    static void SetMainThreadId(std::thread::id id);
    // The calling thread is the recorded main thread (before Install: the engine's main thread).
    static bool IsMainThread();
    // Hands work to the main thread, where it runs at the start of the next frame.
    static void Post(std::function<void()> work);
};

}  // namespace K7v
