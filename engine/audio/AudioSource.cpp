// The audio source component over a device voice.
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Transform.h"

namespace engine {

// Plays a source's own clip on one device voice and hands one-shots to the audio system, which
// tracks them per source. The system is looked up on first need, and the first Play creates the
// voice, which is kept until the source detaches. Volume, pitch and distance setters only change
// fields; Sync copies those to the voice.
AudioSource::~AudioSource() {
    Detach();
}

void AudioSource::Awake() {
    EnsureSystem();
    if (PlayOnAwake && _clip) Play();
}

// A set pointer also means the source is registered, so repeated calls register it once.
void AudioSource::EnsureSystem() {
    if (_system) return;
    _system = &AudioSystem::Get();
    _system->Register(this);
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Detach();
}

// Reached from OnDestroy and again from the destructor; clearing the pointer turns the second call
// into a no-op.
void AudioSource::Detach() {
    if (!_system) return;
    _system->Unregister(this);
    _system->Backend().DeleteVoice(_voice);
    _voice = 0;
    _system = nullptr;
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == _clip) return;
    if (_system && _voice) _system->Backend().SetVoiceBuffer(_voice, 0);
    _paused = false;
    // A start time chosen for the old clip is dropped as well, so SetTime has to come after
    // SetClip.
    _pendingTime = -1.0f;
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
}
void AudioSource::SetPitch(float pitch) {
    _pitch = pitch;
}
void AudioSource::SetMinDistance(float distance) {
    _minDistance = std::max(distance, 0.0f);
}
void AudioSource::SetMaxDistance(float distance) {
    _maxDistance = std::max(distance, 0.0f);
}
void AudioSource::SetSpatialBlend(float blend) {
    _spatialBlend = std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::Play() {
    EnsureSystem();
    if (!_clip) return;
    OpenAlBackend& backend = _system->Backend();
    if (!_voice) _voice = backend.CreateVoice();
    if (!_voice) return;
    const uint32_t buffer = backend.BufferFor(*_clip);
    if (!buffer) return;
    backend.SetVoiceBuffer(_voice, buffer);
    // The settings go to the voice before it starts, so the first samples already have the right
    // gain and pitch.
    Sync();
    // Below zero means no position was set, and zero needs no seek. The value is used once and
    // then cleared.
    if (_pendingTime > 0.0f) backend.SetOffset(_voice, _pendingTime);
    _pendingTime = -1.0f;
    _paused = false;
    backend.Play(_voice);
}

void AudioSource::Stop() {
    _paused = false;
    _pendingTime = -1.0f;
    if (!_system) return;
    _system->Backend().Stop(_voice);
    _system->StopOneShots(*this);
}

void AudioSource::Pause() {
    if (!_system) return;
    if (_system->Backend().State(_voice) == eVoiceState::Playing) _system->Backend().Pause(_voice);
    _system->PauseOneShots(*this, true);
    // Set even when only one-shots were sounding, because UnPause does nothing without it and they
    // would stay held.
    _paused = true;
}

void AudioSource::UnPause() {
    if (!_system || !_paused) return;
    if (_system->Backend().State(_voice) == eVoiceState::Paused) _system->Backend().Play(_voice);
    _system->PauseOneShots(*this, false);
    _paused = false;
}

bool AudioSource::IsPlaying() const {
    return _system && _system->Backend().State(_voice) == eVoiceState::Playing;
}

float AudioSource::Time() const {
    if (_system && _system->Backend().State(_voice) != eVoiceState::Stopped) return _system->Backend().Offset(_voice);
    return _pendingTime > 0.0f ? _pendingTime : 0.0f;
}

// Clamped to the clip: 5 s on a 2 s clip becomes 2 s. A playing or paused voice moves at once,
// while a stopped one keeps the time for the next Play.
void AudioSource::SetTime(float seconds) {
    seconds = std::max(seconds, 0.0f);
    if (_clip) seconds = std::min(seconds, _clip->Length());
    if (_system && _system->Backend().State(_voice) != eVoiceState::Stopped)
        _system->Backend().SetOffset(_voice, seconds);
    else
        _pendingTime = seconds;
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    EnsureSystem();
    _system->StartOneShot(*this, clip, volumeScale);
}

int32_t AudioSource::OneShotCount() const {
    return _system ? _system->OneShotCount(*this) : 0;
}

void AudioSource::Sync() {
    if (!_system || !_voice) return;
    VoiceParams p;
    p.Gain = EffectiveGain();
    p.Pitch = _pitch;
    p.Loop = _loop;
    p.Spatial = IsSpatial();
    p.Position = GetTransform().Position();
    p.MinDistance = _minDistance;
    p.MaxDistance = _maxDistance;
    _system->Backend().SetVoiceParams(_voice, p);
}

}  // namespace engine
