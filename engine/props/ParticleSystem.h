// A simple 2D particle emitter: bursts and a steady rate, particles with a lifetime, speed,
// size, colour over their life and gravity, simulated in world space on scaled time × the
// simulation speed and drawn as camera-facing squares.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Texture.h"
#include "engine/props/PropRenderer.h"

namespace engine {

class ParticleSystem : public PropRenderer {
public:
    enum class eStopBehavior : int32_t { StopEmittingAndClear = 0, StopEmitting = 1 };
    // Props are never culled, so both modes simulate; the setting is kept for whoever asks.
    enum class eCullingMode : int32_t { Automatic = 0, AlwaysSimulate = 1 };

    // ---- emitter ----
    float Duration = 1.0f;  // seconds of one emission cycle
    bool Looping = true;
    bool PlayOnAwake = true;  // starts every time it is enabled
    float SimulationSpeed = 1.0f;
    Vector2 StartLifetime{1.0f, 1.0f};  // seconds, uniform between the two
    Vector2 StartSpeed{1.0f, 1.0f};     // world units a second
    Vector2 StartSize{0.1f, 0.1f};      // world units
    Color StartColor = Color::White();
    Color EndColor = Color::White();  // the colour a particle fades to by the end of its life
    float EndSize = 1.0f;             // size at the end of a life, as a factor of the start size
    float EmissionRate = 10.0f;       // particles a second while emitting
    int32_t BurstCount = 0;           // particles at the start of every cycle
    float ShapeRadius = 0.0f;         // particles start within this circle around the object
    float Direction = 90.0f;          // degrees in the object's x-y plane, 90 = up
    float Spread = 360.0f;            // degrees around Direction
    Vector2 Gravity{0.0f, 0.0f};      // world units a second squared
    int32_t MaxParticles = 100;
    TexturePtr Texture;       // null: plain squares of colour
    uint32_t RandomSeed = 0;  // 0: a seed of its own per system; else the same particles at every start
    eCullingMode CullingMode = eCullingMode::Automatic;

    // Sets the emitter up as one burst of `count` particles, each fading from `from` to `to`,
    // and no steady rate: the shape of every short effect.
    void SetOneShotBurst(int32_t count, Color from, Color to) {
        Looping = false;
        Duration = 0.1f;
        EmissionRate = 0.0f;
        BurstCount = count;
        MaxParticles = count;
        StartColor = from;
        EndColor = to;
    }

    // ---- playback ----
    // Starts (from time 0 when stopped) or resumes when paused.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Ends emission; with StopEmitting the live particles finish their lives.
    void Stop(bool withChildren = true, eStopBehavior behavior = eStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Clears and plays from time 0.
    void Restart(bool withChildren = true);

    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _paused; }
    bool IsEmitting() const { return _playing && _emitting; }
    bool IsStopped() const { return !_playing && _particles.empty(); }
    // Emitting, or with particles still alive.
    bool IsAlive() const { return IsEmitting() || !_particles.empty(); }
    int32_t ParticleCount() const { return static_cast<int32_t>(_particles.size()); }
    // Room for MaxParticles (done at Awake): a system first shown mid-round calls this ahead,
    // while its scene is built, so that waking it costs no allocation.
    void ReserveParticles() { _particles.reserve(static_cast<size_t>(std::max(MaxParticles, 0))); }
    // Seconds into the current cycle.
    float Time() const { return _time; }

    // One step of `deltaTime` scaled seconds, before the simulation speed (the animation pass
    // calls it).
    void Advance(float deltaTime) override;
    void CollectQuads(const Camera& camera, std::vector<PropQuad>& out) const override;
    size_t QuadRoom() const override { return static_cast<size_t>(std::max(MaxParticles, 0)); }
    void CollectTextures(std::vector<TexturePtr>& out) const override {
        if (Texture) out.push_back(Texture);
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Particle {
        Vector3 Position;
        Vector3 Velocity;
        float Age;
        float Lifetime;
        float Size;
    };

    template <class F>
    void ForSystems(bool withChildren, F&& f);
    // Not named Start: that is the component hook, which would then restart the system at its first frame.
    void BeginPlaying();
    void Emit(int32_t count);
    float Uniform(float lo, float hi);

    std::vector<Particle> _particles;
    Xorshift128 _random;
    float _time = 0.0f;
    float _emitCarry = 0.0f;
    bool _playing = false;
    bool _paused = false;
    bool _emitting = false;
    bool _burstDue = false;
};

}  // namespace engine
