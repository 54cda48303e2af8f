// What a routine or a task can wait for: the next frame, scaled or real seconds, a condition.
// The same four awaitables work in both kinds of coroutine.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct NextFrame {};
// Scaled seconds: stands still while the time scale is 0. Always at least one frame.
struct WaitSeconds {
    double Seconds = 0.0;
};
struct WaitSecondsRealtime {
    double Seconds = 0.0;
};
// Checked once per frame, after Update.
struct WaitUntil {
    std::function<bool()> Condition;
};

namespace detail {

struct Wait {
    enum class Kind : uint8_t { None, NextFrame, Scaled, Realtime, Until };
    Kind kind = Kind::None;
    int64_t frame = 0;  // the frame in which the wait began
    double until = 0.0;
    std::function<bool()> condition;

    static Wait For(NextFrame);
    static Wait For(const WaitSeconds& w);
    static Wait For(const WaitSecondsRealtime& w);
    static Wait For(WaitUntil w);
    bool Ready() const;
};

}  // namespace detail
}  // namespace engine
