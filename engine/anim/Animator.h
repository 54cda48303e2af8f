// Animators: named states with a length and looping, played at a speed on scaled time. The
// animator keeps each state's clock; what the state moves (if anything) is the owner's
// OnSample callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

struct AnimatorState {
    std::string Name;
    float Length = 1.0f;  // seconds at speed 1
    bool Loop = false;
};

class Animator : public Component {
public:
    // The first state added is the default: the animator starts in it each time it is enabled.
    void AddState(std::string name, float length, bool loop = false);
    bool HasState(std::string_view name) const;
    const std::vector<AnimatorState>& States() const { return _states; }

    // Starts the state from its beginning; an unknown state is logged and changes nothing.
    void Play(std::string_view state);
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view state) const { return _current >= 0 && CurrentStateName() == state; }
    // Time in the current state over its length. It keeps growing past 1: a looping state's
    // whole part counts the loops done, a one-shot state rests at its end beyond 1.
    float NormalizedTime() const;

    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    // Called after every step with the current state and its normalised time (one-shot states
    // clamped to 1, looping ones as their fraction), for whatever the state animates.
    std::function<void(const AnimatorState& state, float normalizedTime)> OnSample;

    // Advances by `deltaTime` seconds of scaled time (the animation pass calls this).
    void Step(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<AnimatorState> _states;
    int32_t _current = -1;
    float _time = 0.0f;
    float _speed = 1.0f;
};

}  // namespace engine
