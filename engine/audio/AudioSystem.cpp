// Device choice, the per-frame voice pass and the one-shot pool.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

AudioSystem::AudioSystem() : AudioSystem(AudioOptions{}) {}

AudioSystem::AudioSystem(AudioOptions options) : _options(options) {
    _sources.reserve(64);
    // Holds one chunk of stereo floats, 2048 of them; OnAudio mixes longer stretches through it
    // piece by piece.
    _scratch.assign(static_cast<size_t>(RenderChunk) * 2, 0.0f);
    Open();
}

AudioSystem::~AudioSystem() {
    // A source may outlive the system, so its pointer back is cleared before anything else goes.
    for (AudioSource* source : _sources) source->_system = nullptr;
    for (OneShot& shot : _oneShots) {
        // Clips and voices are released while the device is still open: after Close the backend is
        // silent and DeleteVoice returns without doing anything.
        FreeOneShot(shot);
        _backend.DeleteVoice(shot.Voice);
        shot.Voice = 0;
    }
    _backend.Close();
}

AudioSystem& AudioSystem::Get() {
    return *Engine::Current().GetOrAddSystem<AudioSystem>();
}

void AudioSystem::Open() {
    const bool headless = Engine::HasCurrent() && Engine::Current().Headless();
    eAudioDevice want = _options.Device;
    if (want == eAudioDevice::Auto) want = headless ? eAudioDevice::Loopback : eAudioDevice::Output;
    _paced = true;
    // The order of the two checks matters: a failed output device turns the wish into Loopback,
    // which the next block then opens. Silent matches neither, so the backend stays closed.
    if (want == eAudioDevice::Output) {
        if (!_backend.OpenDevice()) {
            Log::Warning("Audio: no sound device could be opened; mixing without output.");
            want = eAudioDevice::Loopback;
        }
    }
    if (want == eAudioDevice::Loopback) {
        _paced = _options.Paced;
        if (!_backend.OpenLoopback(_options.Frequency))
            Log::Warning("Audio: no mixer available; the game plays silently.");
    }
    // A silent backend hands out 0 for every voice, and StartOneShot passes over slots whose voice
    // is 0.
    for (OneShot& shot : _oneShots) shot.Voice = _backend.CreateVoice();
}

void AudioSystem::Render(float* out, int32_t frames) {
    _backend.Render(out, frames);
}

void AudioSystem::OnAudio() {
    for (size_t i = 0; i < _sources.size(); ++i) _sources[i]->Sync();
    for (OneShot& shot : _oneShots) {
        if (!shot.Busy) continue;
        AudioSource* owner = shot.Owner.Get();
        // A paused voice does not count as stopped, so it keeps its slot and clip until it resumes
        // and ends or its owner goes.
        if (!owner || _backend.State(shot.Voice) == eVoiceState::Stopped)
            FreeOneShot(shot);
        else
            PushOneShot(shot, *owner);
    }
    if (_backend.Mode() != eAudioBackendMode::Loopback || !_paced) return;
    // The fraction of a frame left over is carried to the next pass, so rounding down never loses
    // sound over time. At 48000 Hz a pass of 1/144 s is worth 333.33 frames: 333 are mixed and the
    // third of a frame waits.
    _pendingFrames += static_cast<double>(Engine::Current().UnscaledDeltaTime()) * _backend.Frequency();
    auto frames = static_cast<int32_t>(std::floor(_pendingFrames));
    _pendingFrames -= frames;
    while (frames > 0) {
        // With 2500 frames due, the chunks are 1024, 1024 and 452.
        const int32_t n = std::min(frames, RenderChunk);
        _backend.Render(_scratch.data(), n);
        if (_options.Capture) _captured.insert(_captured.end(), _scratch.begin(), _scratch.begin() + n * 2);
        frames -= n;
    }
}

void AudioSystem::Register(AudioSource* source) {
    if (std::find(_sources.begin(), _sources.end(), source) == _sources.end()) _sources.push_back(source);
}

// The source's one-shots stop with it, because PushOneShot reads gain, pitch and position from the
// owner on every pass.
void AudioSystem::Unregister(AudioSource* source) {
    auto it = std::find(_sources.begin(), _sources.end(), source);
    if (it != _sources.end()) _sources.erase(it);
    StopOneShots(*source);
}

void AudioSystem::StartOneShot(AudioSource& owner, const AudioClipPtr& clip, float volumeScale) {
    if (!clip || _backend.Mode() == eAudioBackendMode::Silent) return;
    const uint32_t buffer = _backend.BufferFor(*clip);
    if (buffer == 0) return;
    OneShot* slot = nullptr;
    for (OneShot& shot : _oneShots)
        if (!shot.Busy && shot.Voice != 0) {
            slot = &shot;
            break;
        }
    if (!slot) {
        // Every voice is busy: the oldest one-shot gives way, as it is the nearest to its end.
        for (OneShot& shot : _oneShots)
            if (shot.Voice != 0 && (!slot || shot.Started < slot->Started)) slot = &shot;
        if (!slot) return;
        FreeOneShot(*slot);
    }
    // The buffer and the parameters go in before Play, so the first samples already have the right
    // gain and place.
    _backend.SetVoiceBuffer(slot->Voice, buffer);
    slot->Owner = &owner;
    slot->Clip = clip;
    slot->VolumeScale = std::max(volumeScale, 0.0f);
    // The serial only grows, so the busy slot with the smallest number is the one that started
    // first.
    slot->Started = ++_oneShotSerial;
    slot->Busy = true;
    PushOneShot(*slot, owner);
    _backend.Play(slot->Voice);
}

void AudioSystem::StopOneShots(const AudioSource& owner) {
    // One-shots whose owner is already gone are freed here too, whichever source asked.
    for (OneShot& shot : _oneShots)
        if (shot.Busy && (shot.Owner.Get() == &owner || shot.Owner.IsNull())) FreeOneShot(shot);
}

void AudioSystem::PauseOneShots(const AudioSource& owner, bool pause) {
    for (OneShot& shot : _oneShots) {
        if (!shot.Busy || shot.Owner.Get() != &owner) continue;
        // The state is checked both ways: pausing touches only a playing voice, and resuming only
        // a paused one, since Play on a finished voice would start the clip over.
        if (pause && _backend.State(shot.Voice) == eVoiceState::Playing) _backend.Pause(shot.Voice);
        if (!pause && _backend.State(shot.Voice) == eVoiceState::Paused) _backend.Play(shot.Voice);
    }
}

// Asks the voice as well as Busy, because a sound that has ended keeps Busy set until the next
// OnAudio frees its slot.
int32_t AudioSystem::OneShotCount(const AudioSource& owner) const {
    int32_t n = 0;
    for (const OneShot& shot : _oneShots)
        if (shot.Busy && shot.Owner.Get() == &owner && _backend.State(shot.Voice) != eVoiceState::Stopped) ++n;
    return n;
}

int32_t AudioSystem::ActiveOneShots() const {
    int32_t n = 0;
    for (const OneShot& shot : _oneShots)
        if (shot.Busy && _backend.State(shot.Voice) != eVoiceState::Stopped) ++n;
    return n;
}

void AudioSystem::FreeOneShot(OneShot& shot) {
    if (!shot.Busy) return;
    // Detach first: the clip may go with the last reference below, and a buffer still attached
    // to a voice cannot be freed.
    _backend.SetVoiceBuffer(shot.Voice, 0);
    shot.Busy = false;
    shot.Owner = nullptr;
    shot.Clip.reset();
}

void AudioSystem::PushOneShot(OneShot& shot, const AudioSource& owner) {
    // Loop keeps its default of false, so a one-shot runs to its end and OnAudio can take the slot
    // back. The scale given at the start is applied again on each push: an owner gain of 0.5 with
    // a scale of 0.8 gives 0.4.
    VoiceParams p;
    p.Gain = owner.EffectiveGain() * shot.VolumeScale;
    p.Pitch = owner.Pitch();
    p.Spatial = owner.IsSpatial();
    p.Position = owner.GetTransform().Position();
    p.MinDistance = owner.MinDistance();
    p.MaxDistance = owner.MaxDistance();
    _backend.SetVoiceParams(shot.Voice, p);
}

}  // namespace engine
