// Static time accessors over the current engine.
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

// Each accessor asks the engine that Engine::Current() returns at the moment of the call, so no
// time is stored here and the values follow whichever engine is current then.
float Time::DeltaTime() {
    return Engine::Current().DeltaTime();
}
float Time::UnscaledDeltaTime() {
    return Engine::Current().UnscaledDeltaTime();
}
float Time::TimeScale() {
    return Engine::Current().TimeScale();
}
void Time::SetTimeScale(float scale) {
    Engine::Current().SetTimeScale(scale);
}
double Time::TimeSinceStart() {
    return Engine::Current().TimeSinceStart();
}
double Time::UnscaledTimeSinceStart() {
    return Engine::Current().UnscaledTimeSinceStart();
}
int64_t Time::FrameCount() {
    return Engine::Current().FrameCount();
}

}  // namespace engine
