// The event timer component over one reusable scheduled event.
#include "framework/runtime/KEventTimer.h"

#include "engine/core/SceneObject.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KScheduler.h"

namespace K7v {

void KEventTimer::OnEnable() {
    Play();
}

void KEventTimer::OnDisable() {
    Stop();
}

void KEventTimer::Play() {
    if (_scheduledEvent) {
        _scheduledEvent->Reset(Duration);
        _scheduledEvent->Play();
        return;
    }
    // The event outlives nothing it points at: once this component is gone the Ref reads null.
    engine::Ref<KEventTimer> self(this);
    _scheduledEvent = KScheduler::Instance().Schedule(Duration, [self] {
        if (KEventTimer* timer = self.Get()) timer->Finish();
    });
}

void KEventTimer::Pause() {
    if (_scheduledEvent) _scheduledEvent->Pause();
}

void KEventTimer::Resume() {
    if (_scheduledEvent) _scheduledEvent->Resume();
}

void KEventTimer::Stop() {
    if (!_scheduledEvent) return;
    _scheduledEvent->Pause();
    _scheduledEvent->ResetTime();
}

void KEventTimer::Finish() {
    Stop();
    KEventHandler::ExecuteEvent(GetSceneObject(), EventName);
}

}  // namespace K7v
