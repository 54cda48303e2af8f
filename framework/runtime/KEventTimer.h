// A component that fires an object event on its own scene object a set time after it is
// enabled; disabling it stops the countdown, enabling it again starts the full duration.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "framework/runtime/IPlayable.h"
#include "framework/runtime/KScheduledEvent.h"

namespace K7v {

class KEventTimer : public engine::Component, public IPlayable {
public:
    // Set in the scene.
    float Duration = 1.0f;
    std::string EventName = "OnEventTimerEnd";

    bool IsPlay() const { return _scheduledEvent && !_scheduledEvent->IsPause(); }

    // Starts the full duration again, reusing the one event once it exists.
    void Play() override;
    // Before the first Play these two do nothing.
    void Pause() override;
    void Resume() override;
    // Stops and fires the object event on this component's scene object.
    void Finish() override;
    void Stop() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    KScheduledEventPtr _scheduledEvent;
};

}  // namespace K7v
