// Particle emission, simulation and drawing.
#include "engine/props/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"

namespace engine {

// Runs a particle emitter: the playback calls set flags, and Advance acts on them, first ageing
// and moving the live particles, then adding new ones through Emit. CollectQuads turns the
// particles into squares on the screen and changes nothing. Playback calls pass through
// ForSystems, which reaches either this system or those of the whole object tree. BeginPlaying
// leaves live particles alone, so a caller that wants an empty start clears them first.
template <class F>
void ParticleSystem::ForSystems(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // Walked in place: an effect stops its systems at every removal, so no list is made.
    Owner().ForEachInTree([&f](SceneObject& o) { o.ForEachComponent<ParticleSystem>(f); });
}

void ParticleSystem::Awake() {
    // Seeded per system so that effects never draw from the game's shared random sequence.
    _random.Seed(RandomSeed != 0 ? RandomSeed : static_cast<uint32_t>(InstanceId()) * 2654435761u + 1u);
    ReserveParticles();
}

void ParticleSystem::OnEnable() {
    PropRenderer::OnEnable();
    if (PlayOnAwake) {
        _particles.clear();
        BeginPlaying();
    }
}

// Dropping the flags with the particles means that, without PlayOnAwake, a system enabled again
// stays stopped until Play or Restart.
void ParticleSystem::OnDisable() {
    PropRenderer::OnDisable();
    _particles.clear();
    _playing = false;
    _paused = false;
    _emitting = false;
}

void ParticleSystem::BeginPlaying() {
    // A seed of the template's own replays the same particles at every start, as a fresh copy
    // of it would: a pooled effect shown again looks as the first time.
    if (RandomSeed != 0) _random.Seed(RandomSeed);
    _playing = true;
    _paused = false;
    _emitting = true;
    // The burst waits for the next Advance; starting creates no particle by itself.
    _burstDue = true;
    _time = 0.0f;
    _emitCarry = 0.0f;
}

void ParticleSystem::Play(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) {
        s._paused = false;
        // A one-shot whose emission has run out still counts as playing while particles live, so
        // Play begins no new cycle then. After Stop it does, beside any particles left.
        if (!s._playing) s.BeginPlaying();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) { s._paused = true; });
}

void ParticleSystem::Stop(bool withChildren, eStopBehavior behavior) {
    ForSystems(withChildren, [behavior](ParticleSystem& s) {
        s._playing = false;
        s._emitting = false;
        if (behavior == eStopBehavior::StopEmittingAndClear) s._particles.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) { s._particles.clear(); });
}

void ParticleSystem::Restart(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) {
        s._particles.clear();
        s.BeginPlaying();
    });
}

float ParticleSystem::Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(_random.NextDouble());
}

void ParticleSystem::Emit(int32_t count) {
    const Transform& t = GetTransform();
    const Vector3 origin = t.Position();
    const Quaternion rotation = t.Rotation();
    // The absolute value keeps the radius positive on a mirrored object; scale touches neither
    // speed nor size.
    const float scale = std::fabs(t.LossyScale().x);
    // Particles beyond MaxParticles are dropped, not postponed.
    for (int32_t i = 0; i < count && static_cast<int32_t>(_particles.size()) < MaxParticles; ++i) {
        // The root spreads starts evenly over the disc: a draw of 0.25 gives half the radius,
        // which encloses a quarter of the area.
        const float r = ShapeRadius * scale * std::sqrt(Uniform(0.0f, 1.0f));
        const float around = Uniform(0.0f, 2.0f * Mathf::Pi);
        const float angle = (Direction + Uniform(-Spread * 0.5f, Spread * 0.5f)) * Mathf::Deg2Rad;
        const float speed = Uniform(StartSpeed.x, StartSpeed.y);
        Particle p;
        p.Position = origin + rotation * Vector3{r * std::cos(around), r * std::sin(around), 0.0f};
        p.Velocity = rotation * Vector3{std::cos(angle) * speed, std::sin(angle) * speed, 0.0f};
        p.Age = 0.0f;
        // The floor keeps Age / Lifetime in CollectQuads from dividing by zero.
        p.Lifetime = std::max(Uniform(StartLifetime.x, StartLifetime.y), 1e-4f);
        p.Size = Uniform(StartSize.x, StartSize.y);
        _particles.push_back(p);
    }
}

void ParticleSystem::Advance(float deltaTime) {
    if (_paused) return;
    const float dt = deltaTime * SimulationSpeed;
    if (dt <= 0.0f) return;

    // Age first, so particles born in this step start their lives at 0.
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.Age += dt;
        if (p.Age >= p.Lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is aged in this
            // step too. Particle order is not kept.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        p.Velocity += Vector3{Gravity.x, Gravity.y, 0.0f} * dt;
        p.Position += p.Velocity * dt;
        ++i;
    }

    if (_playing && _emitting) {
        if (_burstDue) {
            _burstDue = false;
            Emit(BurstCount);
        }
        float emitTime = dt;
        _time += dt;
        if (_time >= Duration) {
            if (Looping && Duration > 0.0f) {
                // With Duration 1, a time of 1.05 wraps to 0.05. The new cycle's burst comes at
                // the next step, and a step spanning several cycles still yields one burst.
                _time = std::fmod(_time, Duration);
                _burstDue = true;
            } else {
                // Time past the end emits nothing: a step of 0.1 that reaches 1.05 of 1 counts as
                // 0.05.
                emitTime -= _time - Duration;
                _time = Duration;
                _emitting = false;
            }
        }
        // The fraction is carried over: 2.5 due particles emit 2 and leave 0.5. The max covers a
        // Duration shortened during play, which can turn emitTime negative.
        _emitCarry += EmissionRate * std::max(emitTime, 0.0f);
        const auto n = static_cast<int32_t>(_emitCarry);
        _emitCarry -= static_cast<float>(n);
        Emit(n);
    }
    // Playing outlasts emission until the last particle is gone.
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

void ParticleSystem::CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const {
    for (const Particle& p : _particles) {
        // Stays below 1, because Advance removes a particle once its age reaches its lifetime.
        const float life = p.Age / p.Lifetime;
        const Vector3 s = camera.WorldToScreenPoint(p.Position);
        if (!camera.Orthographic && s.z < camera.NearClipPlane) continue;
        const float half = 0.5f * p.Size * (1.0f + (EndSize - 1.0f) * life) * camera.PixelsPerUnit(s.z);
        PropQuad quad;
        quad.Texture = Texture;
        quad.Corners[0] = {s.x - half, s.y - half};
        quad.Corners[1] = {s.x - half, s.y + half};
        quad.Corners[2] = {s.x + half, s.y + half};
        quad.Corners[3] = {s.x + half, s.y - half};
        quad.Tint = Color::Lerp(StartColor, EndColor, life);
        quad.SortingOrder = SortingOrder;
        quad.Depth = s.z;
        out.push_back(std::move(quad));
    }
}

}  // namespace engine
