// The audio system: opens the mixer device, keeps every audio source's voice in step with its
// component in the audio phase of the frame, and owns the pool of one-shot voices.
//
// Design note. Headless runs (and tests) mix through a loopback device paced by frame time, so
// a clip ends after as many frames as its length says, whatever the wall clock did; a window
// run plays on the real output and falls back to the same paced loopback when the machine has
// no sound device, so the game never fails for lack of one. The per-frame pass and the
// rendering touch only storage made when the device opened: nothing is allocated per buffer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioSource;

enum class eAudioDevice : int32_t {
    Auto = 0,      // headless: paced loopback; window: the output device, else paced loopback
    Output = 1,    // the output device, else paced loopback
    Loopback = 2,  // loopback, paced by frame time unless Paced is off
    Silent = 3,    // no device at all
};

struct AudioOptions {
    eAudioDevice Device = eAudioDevice::Auto;
    int32_t Frequency = 48000;
    // Loopback: mix the frame's length of sound in every audio phase. Off, only Render mixes.
    bool Paced = true;
    // Paced loopback: keep every mixed frame for Captured().
    bool Capture = false;
};

class AudioSystem final : public EngineSystem {
public:
    static constexpr int32_t MaxOneShots = 48;
    static constexpr int32_t RenderChunk = 1024;

    AudioSystem();
    explicit AudioSystem(AudioOptions options);
    ~AudioSystem() override;

    // The engine's audio system, added with default options on first use.
    static AudioSystem& Get();

    eAudioBackendMode Mode() const { return _backend.Mode(); }
    int32_t Frequency() const { return _backend.Frequency(); }
    OpenAlBackend& Backend() { return _backend; }

    // Loopback: mixes `frames` stereo frames into `out` (2 × frames floats, left then right).
    void Render(float* out, int32_t frames);
    // Everything a capturing paced loopback mixed since the last clear.
    const std::vector<float>& Captured() const { return _captured; }
    void ClearCapture() { _captured.clear(); }

    void SetListenerPosition(Vector3 position) { _backend.SetListenerPosition(position); }

    // One-shots playing now (all sources).
    int32_t ActiveOneShots() const;

    void OnAudio() override;

    // ---- for AudioSource ----
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void StartOneShot(AudioSource& owner, const AudioClipPtr& clip, float volumeScale);
    void StopOneShots(const AudioSource& owner);
    void PauseOneShots(const AudioSource& owner, bool pause);
    int32_t OneShotCount(const AudioSource& owner) const;

private:
    struct OneShot {
        uint32_t Voice = 0;
        Ref<AudioSource> Owner;
        AudioClipPtr Clip;
        float VolumeScale = 1.0f;
        uint64_t Started = 0;
        bool Busy = false;
    };

    void Open();
    void FreeOneShot(OneShot& shot);
    void PushOneShot(OneShot& shot, const AudioSource& owner);

    AudioOptions _options;
    OpenAlBackend _backend;
    bool _paced = false;
    std::vector<AudioSource*> _sources;
    std::array<OneShot, MaxOneShots> _oneShots{};
    uint64_t _oneShotSerial = 0;
    double _pendingFrames = 0.0;
    std::vector<float> _scratch;
    std::vector<float> _captured;
};

}  // namespace engine
