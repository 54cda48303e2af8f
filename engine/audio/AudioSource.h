// The audio source component: a clip with volume, pitch, loop and mute, play position, play,
// pause and stop, overlapping one-shots with their own volume scale, and distance fading from
// the position of its scene object.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const AudioClipPtr& Clip() const { return _clip; }
    // A new clip stops what was playing, as it cannot go on from the old clip's position.
    void SetClip(AudioClipPtr clip);
    float Volume() const { return _volume; }
    void SetVolume(float volume);  // 0..1
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    bool Mute() const { return _mute; }
    void SetMute(bool mute) { _mute = mute; }
    float MinDistance() const { return _minDistance; }
    void SetMinDistance(float distance);
    float MaxDistance() const { return _maxDistance; }
    void SetMaxDistance(float distance);
    // 0: heard the same everywhere; 1: placed at the object and faded by distance.
    float SpatialBlend() const { return _spatialBlend; }
    void SetSpatialBlend(float blend);

    bool PlayOnAwake = false;

    void Play();
    void Stop();  // the clip and every one-shot of this source
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    bool IsPaused() const { return _paused; }
    // Seconds into the clip.
    float Time() const;
    void SetTime(float seconds);

    // Plays the clip once on a voice of its own, over whatever this source already plays, at
    // Volume() × volumeScale.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    int32_t OneShotCount() const;

    // The gain the device gets (volume, mute) and whether distance applies.
    float EffectiveGain() const { return _mute ? 0.0f : _volume; }
    bool IsSpatial() const { return _spatialBlend > 0.5f; }

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    void Sync();  // pushes the fields to the device voice
    void Detach();
    void EnsureSystem();

    AudioSystem* _system = nullptr;
    uint32_t _voice = 0;
    AudioClipPtr _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _mute = false;
    bool _paused = false;
    float _pendingTime = -1.0f;  // a position set while stopped, used by the next Play
    float _minDistance = 1.0f;
    float _maxDistance = 500.0f;
    float _spatialBlend = 0.0f;
};

}  // namespace engine
