// The component at the root of every effect template: it drives the effect's particle systems,
// animators, renderers and lights, ages the effect on the effects' own clock and hands it back
// to its pool once nothing of it is visible any more.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Light;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
}  // namespace engine

namespace K7v::Yolkara {

class YkEffectBase : public engine::Component {
public:
    // Set in the scene: life time in effect seconds; 0 or less keeps the effect until code
    // destroys it.
    float Duration = 0.0f;

    bool IsLoop() const { return Duration <= 0.0f; }
    bool IsPaused() const { return _pause; }
    // Removal has begun: the effect is stopped and waits for its particles to die.
    bool IsDestroying() const { return _destroy; }
    // Effect seconds since the effect was last enabled.
    float Delay() const { return _delay; }

    // Stops the effect and returns it to its pool: at once, or once its particles have died.
    // A second call while removal runs does nothing.
    virtual void Destroy(bool immediate);
    // Sets every particle system's simulation speed to `timeScale` itself, ignoring the speeds
    // the template gave them.
    virtual void OnChangeTimeScale(float timeScale);
    virtual void Play();
    virtual void Pause();
    virtual void Continue();
    // Ends emission and hides the renderers; live particles finish their lives.
    virtual void Stop();
    virtual void Finish();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Restarts the effect's own state; runs every time the effect is enabled.
    virtual void Init();
    virtual engine::Routine RemovalRoutine();

    float _delay = 0.0f;
    bool _pause = false;
    bool _destroy = false;

private:
    void CollectParts();
    bool AnyParticlesAlive() const;
    void ReturnToPool();

    bool _partsKnown = false;
    // What Stop changes and a fresh copy would not have: put back when the effect is enabled.
    void RestoreTemplateState();

    std::vector<engine::Ref<engine::ParticleSystem>> _particle_systems;
    std::vector<float> _origin_ps_simulate_speed;
    std::vector<int32_t> _origin_ps_culling;
    std::vector<engine::Ref<engine::Animator>> _animators;
    std::vector<float> _origin_anim_speeds;
    std::vector<engine::Ref<engine::MeshRenderer>> _mesh_renderers;
    std::vector<engine::Ref<engine::TrailRenderer>> _trail_renderers;
    std::vector<bool> _origin_trail_emitting;
    std::vector<engine::Ref<engine::Light>> _lights;
    engine::RoutineId _destroy_routine;
};

}  // namespace K7v::Yolkara
