// Animator state clocks and the animation-pass system that steps every enabled animator.
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace engine {

namespace {

// Removing an animator only clears its slot and sets _dirty; Compact closes the gaps after the
// pass or at the end of the frame. An animator disabled from within a Step therefore leaves the
// indexes of the running loop valid.
class AnimatorSystem final : public EngineSystem {
public:
    AnimatorSystem() { _animators.reserve(64); }

    static AnimatorSystem& Get() { return *Engine::Current().GetOrAddSystem<AnimatorSystem>(); }

    void Add(Animator* animator) {
        // Ignoring an animator already listed keeps it from being stepped twice in a pass.
        for (const auto& ref : _animators)
            if (ref.Get() == animator) return;
        _animators.emplace_back(animator);
    }
    void Remove(Animator* animator) {
        for (auto& ref : _animators)
            if (ref.Get() == animator) ref.Reset();
        _dirty = true;
    }

    void OnAnimate() override {
        const float dt = Engine::Current().DeltaTime();
        // Animators added during the pass are first stepped in the next one. The pointer is
        // fetched by index each time, since growth may move the vector's storage.
        const size_t count = _animators.size();
        for (size_t i = 0; i < count; ++i) {
            Animator* animator = _animators[i].Get();
            if (animator && animator->IsActiveAndEnabled()) animator->Step(dt);
        }
        if (_dirty) Compact();
    }

    void OnEndOfFrame() override {
        if (_dirty) Compact();
    }

private:
    void Compact() {
        size_t out = 0;
        for (size_t i = 0; i < _animators.size(); ++i)
            if (_animators[i]) _animators[out++] = _animators[i];
        _animators.resize(out);
        _dirty = false;
    }

    std::vector<Ref<Animator>> _animators;
    bool _dirty = false;
};

}  // namespace

void Animator::AddState(std::string name, float length, bool loop) {
    // A known name is updated in place, which keeps the index in _current valid.
    for (auto& state : _states) {
        if (state.Name == name) {
            state.Length = length;
            state.Loop = loop;
            return;
        }
    }
    _states.push_back({std::move(name), length, loop});
    // The first state added becomes the current one.
    if (_current < 0) _current = 0;
}

bool Animator::HasState(std::string_view name) const {
    for (const auto& state : _states)
        if (state.Name == name) return true;
    return false;
}

void Animator::Play(std::string_view state) {
    // Playing the current state starts it again from 0; an unknown name leaves state and time
    // unchanged.
    for (size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].Name == state) {
            _current = static_cast<int32_t>(i);
            _time = 0.0f;
            return;
        }
    }
    Log::Warning("Animator.Play: the state '" + std::string(state) + "' of '" + Name() + "' does not exist.");
}

const std::string& Animator::CurrentStateName() const {
    static const std::string none;
    return _current >= 0 ? _states[static_cast<size_t>(_current)].Name : none;
}

float Animator::NormalizedTime() const {
    if (_current < 0) return 0.0f;
    const float length = _states[static_cast<size_t>(_current)].Length;
    // A state of no length is over as soon as it begins.
    return length > 0.0f ? _time / length : 1.0f;
}

void Animator::Step(float deltaTime) {
    if (_current < 0) return;
    _time += deltaTime * _speed;
    // With a negative speed, time stops at 0.
    if (_time < 0.0f) _time = 0.0f;
    if (!OnSample) return;
    const AnimatorState& state = _states[static_cast<size_t>(_current)];
    const float n = NormalizedTime();
    // With a length of 2 and a time of 5, n is 2.5: a looping state is sampled at 0.5, any other
    // at 1.
    OnSample(state, state.Loop ? n - std::floor(n) : (n > 1.0f ? 1.0f : n));
}

void Animator::OnEnable() {
    // Like a freshly loaded clip: back to the default state's first frame.
    _current = _states.empty() ? -1 : 0;
    _time = 0.0f;
    AnimatorSystem::Get().Add(this);
}

void Animator::OnDisable() {
    if (!Engine::HasCurrent()) return;
    // GetSystem is used instead of Get, so that disabling never creates the system.
    if (auto* system = Engine::Current().GetSystem<AnimatorSystem>()) system->Remove(this);
}

}  // namespace engine
