// The event state machine: starts, stops and the per-frame advance with catch-up firings.
#include "framework/runtime/KScheduledEvent.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "framework/runtime/KScheduler.h"
#include "framework/utilities/KLogger.h"

namespace K7v {

KScheduledEvent::KScheduledEvent(KScheduler* scheduler, float duration) : _scheduler(scheduler), _duration(duration) {}

void KScheduledEvent::Play() {
    _repeat = false;
    UpdateScheduler(false);
}

void KScheduledEvent::Repeat() {
    _repeat = true;
    UpdateScheduler(false);
}

void KScheduledEvent::Pause() {
    UpdateScheduler(true);
}

void KScheduledEvent::Resume() {
    UpdateScheduler(false);
}

void KScheduledEvent::Stop() {
    UpdateScheduler(true);
    _currentTime = 0.0f;
}

void KScheduledEvent::Finish() {
    UpdateScheduler(true);
    _currentTime = 0.0f;
    _deltaTime = 0.0f;
    Execute();
}

void KScheduledEvent::Reset() {
    _repeat = false;
    _currentTime = 0.0f;
    _deltaTime = 0.0f;
    _timeScale = 1.0f;
    _pause = true;
}

void KScheduledEvent::Reset(float length) {
    Reset();
    _duration = length;
}

void KScheduledEvent::UpdateScheduler(bool pause) {
    // A start of an event that already runs still goes to the scheduler: Cancel takes an event
    // out without pausing it, and such an event must be able to run again. For one that is in
    // the walk and not cancelled this finds it there and changes nothing.
    if (pause == _pause && pause) return;
    _pause = pause;
    KScheduler* scheduler = _scheduler.Get();
    if (!scheduler) return;
    KScheduledEventPtr self = weak_from_this().lock();
    if (!self) {
        engine::Log::Error("A scheduled event must be owned by a std::shared_ptr to run.");
        return;
    }
    if (pause)
        scheduler->QueueRemoval(std::move(self));
    else
        scheduler->Activate(std::move(self));
}

void KScheduledEvent::Update(float addTime) {
    if (_pause) return;
    _deltaTime = _timeScale * addTime;
    _currentTime += _deltaTime;
    if (!_repeat) {
        if (_currentTime < _duration) return;
        // The callback sees a stopped event, so it may start it again.
        UpdateScheduler(true);
        _currentTime = 0.0f;
        _deltaTime = 0.0f;
        Execute();
        return;
    }
    if (_duration > 0.0f) {
        // A long frame fires once per whole interval it spans; the callback may change the
        // duration or the time, so both are read again each round. Pausing does not cut the
        // catch-up short, a Stop does by zeroing the time.
        int32_t firings = 0;
        while (_duration > 0.0f && _currentTime >= _duration) {
            if (firings == MaxCatchUpFirings) {
                DropCatchUp();
                break;
            }
            _currentTime -= _duration;
            ++firings;
            Execute();
        }
        return;
    }
    Execute();
}

void KScheduledEvent::DropCatchUp() {
    // Far enough behind (a huge play speed), subtracting one interval no longer even changes
    // the float, so the catch-up is cut here and the whole intervals left are dropped.
    const double behind = static_cast<double>(_currentTime) / static_cast<double>(_duration);
    if (!_warnedCatchUp) {
        _warnedCatchUp = true;
        KLogger::WriteWarning(
            "KScheduledEvent: a repeating event of interval {0} s fell {1} intervals behind in one frame; {2} fired "
            "and the rest were dropped.",
            _duration, behind < 9.0e18 ? static_cast<int64_t>(behind) : INT64_MAX, MaxCatchUpFirings);
    }
    _currentTime = std::isfinite(_currentTime) ? std::fmod(_currentTime, _duration) : 0.0f;
}

}  // namespace K7v
