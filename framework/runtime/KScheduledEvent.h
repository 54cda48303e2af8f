// Timed events of the scheduler: the one-shot/repeating base with its list bookkeeping, and
// KScheduledEventInst, which calls a callback with the arguments captured when it was made.
//
// An event is new (paused, in no list), running (in the active list) or stopped (paused and
// queued for removal at the next frame step). Removal is always queued so that the frame step's
// walk never sees its list shrink, which is what keeps that walk free of allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "engine/core/Ref.h"
#include "framework/runtime/IPlayable.h"

namespace K7v {

class KScheduler;
class KScheduledEvent;

using KScheduledEventPtr = std::shared_ptr<KScheduledEvent>;

namespace detail {
// KScheduler::Instance(), reachable from the templates below without the scheduler's header.
KScheduler* DefaultScheduler();
}  // namespace detail

// Events are shared: the scheduler's lists keep a running event alive after its maker lets go,
// so every event is owned by a std::shared_ptr (make_shared, or Schedule/Repeat).
class KScheduledEvent : public IPlayable, public std::enable_shared_from_this<KScheduledEvent> {
public:
    // Firings of a repeating event within one frame step at most; a frame that spans more
    // intervals drops the rest (once warned per event). Ordinary catch-up stays far below it:
    // a 0.01 s tick in a quarter-second frame at ten times the speed fires 250 times.
    static constexpr int32_t MaxCatchUpFirings = 1000;

    ~KScheduledEvent() override = default;
    KScheduledEvent(const KScheduledEvent&) = delete;
    KScheduledEvent& operator=(const KScheduledEvent&) = delete;

    bool IsPlay() const { return !_pause; }
    bool IsPause() const { return _pause; }
    bool IsRepeating() const { return _repeat; }
    float Duration() const { return _duration; }
    void SetDuration(float duration) { _duration = duration; }
    float CurrentTime() const { return _currentTime; }
    float DeltaTime() const { return _deltaTime; }
    float TimeScale() const { return _timeScale; }
    float RemainingTime() const { return _pause ? 0.0f : _duration - _currentTime; }
    // The scheduler the event is bound to, or null once that scheduler has been destroyed.
    KScheduler* Scheduler() const { return _scheduler.Get(); }

    // Starts as a one-shot; the accumulated time stays, so a paused event goes on where it was.
    void Play() override;
    void Repeat();
    void Pause() override;
    // Starts again in the mode it had.
    void Resume() override;
    void Stop() override;
    // Stops and fires at once.
    void Finish() override;

    // Back to a new, paused event without touching the scheduler's lists: it stays in the active
    // list, skipped, until restarted.
    void Reset();
    void Reset(float length);
    void ResetTime() { _currentTime = 0.0f; }
    void SetTime(float time) { _currentTime = time < _duration ? time : _duration; }
    void SetPlaySpeed(float speed) { _timeScale = speed; }

    // One frame's advance; the scheduler's frame step is the only caller.
    void Update(float addTime);

protected:
    KScheduledEvent(KScheduler* scheduler, float duration);
    virtual void Execute() = 0;

private:
    void UpdateScheduler(bool pause);
    void DropCatchUp();

    engine::Ref<KScheduler> _scheduler;
    bool _pause = true;
    float _duration = 0.0f;
    float _currentTime = 0.0f;
    float _deltaTime = 0.0f;
    float _timeScale = 1.0f;
    bool _repeat = false;
    bool _warnedCatchUp = false;
};

// An event whose Execute calls Action with the held arguments (the same values on every firing).
// KScheduledEventInst<> is the parameterless form.
template <class... Args>
class KScheduledEventInst final : public KScheduledEvent {
    static_assert(sizeof...(Args) <= 7, "a scheduled callback takes at most seven arguments");

public:
    using ActionType = std::function<void(Args...)>;

    KScheduledEventInst(KScheduler* parent, float delay, ActionType action, Args... args)
        : KScheduledEvent(parent, delay), _action(std::move(action)), _args(std::move(args)...) {}
    KScheduledEventInst(float delay, ActionType action, Args... args)
        : KScheduledEventInst(detail::DefaultScheduler(), delay, std::move(action), std::move(args)...) {}
    // No action: firing does nothing.
    KScheduledEventInst() requires(sizeof...(Args) == 0) : KScheduledEvent(detail::DefaultScheduler(), 0.0f) {}

    const ActionType& Action() const { return _action; }
    const auto& Arg1() const requires(sizeof...(Args) >= 1) { return std::get<0>(_args); }
    const auto& Arg2() const requires(sizeof...(Args) >= 2) { return std::get<1>(_args); }
    const auto& Arg3() const requires(sizeof...(Args) >= 3) { return std::get<2>(_args); }
    const auto& Arg4() const requires(sizeof...(Args) >= 4) { return std::get<3>(_args); }
    const auto& Arg5() const requires(sizeof...(Args) >= 5) { return std::get<4>(_args); }
    const auto& Arg6() const requires(sizeof...(Args) >= 6) { return std::get<5>(_args); }
    const auto& Arg7() const requires(sizeof...(Args) >= 7) { return std::get<6>(_args); }

protected:
    void Execute() override {
        if (_action) std::apply(_action, _args);
    }

private:
    ActionType _action;
    std::tuple<Args...> _args;
};

}  // namespace K7v
