// Frame time: scaled and unscaled delta, the global time scale, scaled time since start and the
// frame count. A window feeds real time; headless runs and tests feed fixed steps.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Scaled by the global time scale.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Scaled seconds since the engine started.
    static double TimeSinceStart();
    static double UnscaledTimeSinceStart();
    static int64_t FrameCount();
};

}  // namespace engine
