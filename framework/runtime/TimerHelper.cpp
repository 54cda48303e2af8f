// The interval ticker and the linear approach helper.
#include "framework/runtime/TimerHelper.h"

#include <algorithm>
#include <cmath>

namespace K7v {

// Sums frame deltas for two helpers: the ticker reports once per call however many intervals
// passed, and the approach uses its clamped time directly as the blend fraction.
bool TimerHelper::Update(float dt) {
    _time += dt;
    if (_time > _interval) {
        _time = std::fmod(_time, _interval);
        return true;
    }
    return false;
}

void LerpHelper::SetTarget(float startValue, float target) {
    _prevValue = startValue;
    _target = target;
    _time = 0.0f;
}

float LerpHelper::Lerp(float dt) {
    _time = std::clamp(_time + dt, 0.0f, 1.0f);
    Value = _prevValue + (_target - _prevValue) * _time;
    return Value;
}

}  // namespace K7v
