// The effect life cycle: collecting the parts, playing, pausing, stopping, ageing and removal.
#include "game/screens/effects/YkEffectBase.h"

#include "engine/anim/Animator.h"
#include "engine/async/Wait.h"
#include "engine/core/SceneObject.h"
#include "engine/props/Light.h"
#include "engine/props/ParticleSystem.h"
#include "engine/props/PropRenderer.h"
#include "engine/props/TrailRenderer.h"
#include "game/screens/effects/YkEffectManager.h"

namespace K7v::Yolkara {

// Carries an effect from enabling to its return to the pool. Awake gathers the parts below the
// object along with the speeds and modes the template gave them, and enabling the effect restores
// what Stop changed and plays it. Update ages it by the manager's clock, and Destroy stops it,
// then returns it at once or starts a routine that waits for the particles to die. The arrays of
// original values are matched to the part arrays by index, so both must be filled in the same
// order.
void YkEffectBase::Awake() {
    CollectParts();
}

void YkEffectBase::CollectParts() {
    // Particle systems are gathered once only: a second pass would append them again and record
    // speeds that Play has already scaled as if they were the template's.
    if (!_partsKnown) {
        _partsKnown = true;
        for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true)) {
            _particle_systems.emplace_back(ps);
            _origin_ps_simulate_speed.push_back(ps->SimulationSpeed);
            _origin_ps_culling.push_back(static_cast<int32_t>(ps->CullingMode));
            ps->Restart(false);
            ps->Play(false);
        }
    }
    _animators.clear();
    _origin_anim_speeds.clear();
    for (engine::Animator* animator : GetComponentsInChildren<engine::Animator>(true)) {
        _animators.emplace_back(animator);
        _origin_anim_speeds.push_back(animator->Speed());
    }
    _trail_renderers.clear();
    _origin_trail_emitting.clear();
    for (engine::TrailRenderer* trail : GetComponentsInChildren<engine::TrailRenderer>(true)) {
        _trail_renderers.emplace_back(trail);
        _origin_trail_emitting.push_back(trail->Emitting());
    }
    _mesh_renderers.clear();
    for (engine::MeshRenderer* mesh : GetComponentsInChildren<engine::MeshRenderer>(true))
        _mesh_renderers.emplace_back(mesh);
    _lights.clear();
    for (engine::Light* light : GetComponentsInChildren<engine::Light>(true)) _lights.emplace_back(light);
}

void YkEffectBase::Init() {
    _delay = 0.0f;
}

void YkEffectBase::OnEnable() {
    // Stop leaves culling at AlwaysSimulate and the trails off, and Play touches neither, so they
    // are put back before it runs.
    RestoreTemplateState();
    Init();
    // Still set from the removal that pooled this effect; if it stayed set, the next Destroy would
    // return at its first line.
    _destroy = false;
    Play();
}

void YkEffectBase::RestoreTemplateState() {
    for (size_t i = 0; i < _particle_systems.size(); ++i)
        if (engine::ParticleSystem* ps = _particle_systems[i].Get())
            ps->CullingMode = static_cast<engine::ParticleSystem::eCullingMode>(_origin_ps_culling[i]);
    for (size_t i = 0; i < _trail_renderers.size(); ++i)
        if (engine::TrailRenderer* trail = _trail_renderers[i].Get()) trail->SetEmitting(_origin_trail_emitting[i]);
}

void YkEffectBase::OnDisable() {
    engine::StopAllRoutines(*this);
    _destroy_routine = {};
}

void YkEffectBase::Update() {
    if (Duration > 0.0f) {
        _delay += YkEffectManager::DeltaTime;
        // Later frames call this again while the particles die, and the _destroy flag turns those
        // calls into no-ops. With a TimeScale of 0 the age stands still and the effect does not
        // time out.
        if (_delay > Duration) Destroy(false);
    }
}

void YkEffectBase::Destroy(bool immediate) {
    if (_destroy) return;
    _destroy = true;
    Finish();
    // An inactive effect can run no routine, and its particle systems were cleared when it
    // was disabled, so there is nothing to wait for.
    if (immediate || !IsActiveAndEnabled()) {
        ReturnToPool();
        return;
    }
    if (_destroy_routine) engine::StopRoutine(_destroy_routine);
    _destroy_routine = engine::StartRoutine(*this, RemovalRoutine());
}

engine::Routine YkEffectBase::RemovalRoutine() {
    // Life is polled once a second, so particles that die 2.5 s after removal began are noticed at
    // the 3 s check.
    if (!_particle_systems.empty()) {
        while (AnyParticlesAlive()) co_await engine::WaitSeconds{1.0};
    }
    _destroy_routine = {};
    // Must stay the last step: returning disables the object, and OnDisable stops this component's
    // routines, this one included.
    ReturnToPool();
}

bool YkEffectBase::AnyParticlesAlive() const {
    for (const auto& ps : _particle_systems)
        if (ps && ps->IsAlive()) return true;
    return false;
}

void YkEffectBase::ReturnToPool() {
    if (YkEffectManager* manager = YkEffectManager::Instance()) manager->Remove(this);
}

void YkEffectBase::Play() {
    _pause = false;
    for (size_t i = 0; i < _particle_systems.size(); ++i) {
        if (engine::ParticleSystem* ps = _particle_systems[i].Get()) {
            // Scales the recorded speed, not the current one, so reuse does not compound the
            // factor: an original 2.0 at a TimeScale of 0.5 plays at 1.0 each time.
            ps->SimulationSpeed = _origin_ps_simulate_speed[i] * YkEffectManager::TimeScale;
            ps->Play(false);
        }
    }
    for (size_t i = 0; i < _animators.size(); ++i)
        if (engine::Animator* animator = _animators[i].Get())
            animator->SetSpeed(_origin_anim_speeds[i] * YkEffectManager::TimeScale);
    for (const auto& mesh : _mesh_renderers)
        if (mesh) mesh->SetEnabled(true);
    for (const auto& light : _lights)
        if (light) light->SetEnabled(true);
}

void YkEffectBase::Pause() {
    _pause = true;
    for (const auto& ps : _particle_systems)
        if (ps) ps->Pause(true);
    for (const auto& animator : _animators)
        if (animator) animator->SetSpeed(0.0f);
}

void YkEffectBase::Continue() {
    _pause = false;
    for (const auto& ps : _particle_systems)
        if (ps) ps->Play(true);
    for (size_t i = 0; i < _animators.size(); ++i)
        if (engine::Animator* animator = _animators[i].Get()) animator->SetSpeed(_origin_anim_speeds[i]);
}

void YkEffectBase::Stop() {
    // A stopped effect also reports IsPaused, until Play or Continue clears the flag.
    _pause = true;
    for (const auto& ps : _particle_systems) {
        if (!ps) continue;
        // Removal counts the live particles, so they must keep ageing wherever they are.
        ps->CullingMode = engine::ParticleSystem::eCullingMode::AlwaysSimulate;
        ps->Stop(true, engine::ParticleSystem::eStopBehavior::StopEmitting);
    }
    for (const auto& animator : _animators)
        if (animator) animator->SetSpeed(0.0f);
    for (const auto& mesh : _mesh_renderers)
        if (mesh) mesh->SetEnabled(false);
    for (const auto& light : _lights)
        if (light) light->SetEnabled(false);
    for (const auto& trail : _trail_renderers)
        if (trail) trail->SetEmitting(false);
}

// The hook Destroy calls before it waits or pools; an override that does not stop emission would
// keep the removal routine waiting.
void YkEffectBase::Finish() {
    Stop();
}

void YkEffectBase::OnChangeTimeScale(float timeScale) {
    for (const auto& ps : _particle_systems)
        if (ps) ps->SimulationSpeed = timeScale;
}

}  // namespace K7v::Yolkara
