// Small per-frame helpers: TimerHelper ticks once per interval, LerpHelper eases a value to a
// target over one time unit.
#pragma once

namespace K7v {

class TimerHelper {
public:
    explicit TimerHelper(float interval) : _interval(interval) {}

    // True when the summed time passes the interval (reaching it exactly is not enough); the
    // surplus is kept for the next interval.
    bool Update(float dt);

private:
    float _time = 0.0f;
    float _interval = 0.0f;
};

class LerpHelper {
public:
    float Value = 0.0f;

    void SetTarget(float startValue, float target);
    // Advances by dt (the progress clamped to [0, 1]) and returns the new Value.
    float Lerp(float dt);

private:
    float _time = 0.0f;
    float _prevValue = 0.0f;
    float _target = 0.0f;
};

}  // namespace K7v
