// Music, ambient channels and effects of the sound manager.
#include "framework/services/KSoundManager.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/services/KAssetManager.h"
#include "framework/services/KEngineBase.h"
#include "framework/utilities/KLogger.h"

namespace K7v {

namespace {
// The sound switch, the content address and the effects' folder as a fresh run has them.
const bool s_resetRegistered = engine::ProcessReset::RegisterInitial(
    "K7v::KSoundManager settings", KEngineBase::Sound, KEngineBase::ContentServerUrl, KSoundManager::EffectBasePath);
}  // namespace

// The newest manager takes over s_instance. All six sources sit on this one object, so they share
// its position. The two tracks are loaded ahead to spare PlayBGM the load; one that fails is not
// stored and is tried again when asked for.
void KSoundManager::Awake() {
    s_instance = this;
    engine::SceneObject& owner = Owner();
    _bgmAudio = owner.AddComponent<engine::AudioSource>();
    _envAudio = owner.AddComponent<engine::AudioSource>();
    _envAudio2 = owner.AddComponent<engine::AudioSource>();
    _envAudio3 = owner.AddComponent<engine::AudioSource>();
    _bgmAudio2 = owner.AddComponent<engine::AudioSource>();
    _effectAudio = owner.AddComponent<engine::AudioSource>();
    for (const char* name : {"MainBGM", "BattleBGM"})
        if (!_bgms.count(name)) LoadBGM(name);
}

void KSoundManager::Update() {
    const float dt = engine::Time::DeltaTime();
    // A frame with no elapsed time, such as while paused, cannot move the fade, so it is skipped.
    if (_fadeInOutBGM && dt > 0.0f) StepFade(dt);
    // The third ambient channel repeats from here. With an interval of 5 started at 10 s, it plays
    // again on the first frame past 15 s. PlayEnvBGM3 restarts the clock only when it succeeds, so
    // while sound is off this tries every frame and plays as soon as sound is back.
    if (_envSoundName && static_cast<float>(engine::Time::TimeSinceStart()) - _envSoundPlayTime > _envSoundTime) {
        // PlayEnvBGM3 assigns _envSoundName from its argument, so a copy is passed rather than a
        // reference to that same string.
        const std::string name = *_envSoundName;
        PlayEnvBGM3(name, _envSoundTime, 1.0f);
    }
}

// _fadeInOutVolume keeps the value as given, so a master volume of 1.4 makes the fade end at 1.0.
// Both the start level in PlayBGM and each step of the fade rely on this limit.
float KSoundManager::FadeEndVolume() const {
    // What the new track ends on: the master volume as far as a source can play it.
    return std::clamp(_fadeInOutVolume, 0.0f, 1.0f);
}

// Both tracks move by 0.5 per second. From 0.1 to an end of 1.0 takes about 1.8 s, by which time
// an outgoing track that began at 1.0 is down to about 0.1 and is stopped there.
void KSoundManager::StepFade(float dt) {
    // The fade raises the level the music will be heard at: the source's volume, or while muted
    // the volume the unmute restores, so a muted track stays silent and still ends its fade.
    // The level stops at the end volume, so the fade always ends there, never above it.
    engine::AudioSource* bgm = _bgmAudio.Get();
    engine::AudioSource* bgm2 = _bgmAudio2.Get();
    const float end = FadeEndVolume();
    // Stays true when there is no main source, so a fade with nothing to raise ends at once
    // instead of running forever.
    bool reached = true;
    if (bgm) {
        // The cap makes the comparison below exact: at 0.98 with a step of 0.1 s, 1.03 is cut to
        // 1.0 and the end is reached.
        const float level = std::min((_useMuteBGM ? _prevBGMVolume : bgm->Volume()) + 0.5f * dt, end);
        if (_useMuteBGM)
            _prevBGMVolume = level;
        else
            bgm->SetVolume(level);
        reached = level >= end;
    }
    if (bgm2) bgm2->SetVolume(std::max(bgm2->Volume() - 0.5f * dt, 0.0f));
    if (reached) {
        _fadeInOutBGM = false;
        if (bgm2) bgm2->Stop();
    }
}

// "MainBGM" loads from "Sound/BGM/MainBGM". A failed load stores nothing, so a null clip never
// enters _bgms and a later call tries again.
bool KSoundManager::LoadBGM(const std::string& name) {
    auto clip = engine::Resources::Load<engine::AudioClip>(_folder + "BGM/" + name);
    if (!clip) return false;
    _bgms[name] = std::move(clip);
    return true;
}

void KSoundManager::PlayBGM(const std::string& name, bool loop, bool fadeInOut) {
    if (!KEngineBase::Sound) return;
    // An unknown track returns before anything is touched, so the current music plays on.
    if (!_bgms.count(name) && !LoadBGM(name)) return;
    // Asking for the current track again does not restart it. StopBGM clears the name, so the same
    // track can be started after a stop.
    if (name == _prevBgmName) return;
    _prevBgmName = name;
    engine::AudioSource* bgm = _bgmAudio.Get();
    engine::AudioSource* bgm2 = _bgmAudio2.Get();
    if (!bgm) return;
    // With no earlier clip there is nothing to fade out, and the new track only fades in.
    if (bgm->Clip() && fadeInOut && bgm2) {
        // The outgoing track goes on from where it was on the second source while the new one
        // fades in.
        bgm2->SetClip(bgm->Clip());
        bgm2->SetVolume(bgm->Volume());
        bgm2->SetTime(bgm->Time());
        bgm2->Play();
    }
    // This has to follow the hand-over above, because clip, volume and time are read from this
    // source and are replaced here.
    bgm->Stop();
    bgm->SetClip(_bgms[name]);
    bgm->SetLoop(loop);
    _fadeInOutBGM = fadeInOut;
    // The end is taken from the master volume now; Set_volume moves it if the volume changes
    // during the fade.
    _fadeInOutVolume = _volume_;
    if (fadeInOut) {
        // A fade starts quiet, but never above where it is to end.
        const float start = std::min(0.1f, FadeEndVolume());
        // While muted the level lives in _prevBGMVolume, which StepFade then raises. An unmute
        // halfway through picks the track up at the level reached so far. With a master volume of
        // 0.05 the start is 0.05 too, and the fade ends on its first step.
        if (_useMuteBGM) _prevBGMVolume = start;
        bgm->SetVolume(_useMuteBGM ? 0.0f : start);
    } else {
        bgm->SetVolume(_useMuteBGM ? 0.0f : _volume_);
    }
    bgm->Play();
}

void KSoundManager::SetBGMPitch(float pitch) {
    // Pitch belongs to the source, and PlayBGM swaps the clip without touching it, so it carries
    // over to the next track.
    if (engine::AudioSource* bgm = _bgmAudio.Get()) bgm->SetPitch(pitch);
}

void KSoundManager::StopBGM() {
    KLogger::Write("StopBGM");
    if (engine::AudioSource* bgm = _bgmAudio.Get()) bgm->Stop();
    // Without this, PlayBGM would take the stopped track for the current one and refuse to start
    // it.
    _prevBgmName.clear();
}

// Reads the source's real volume rather than the mute flag, so a master volume of 0 also reads as
// muted. Without a source it is false.
bool KSoundManager::GetMuteBGM() const {
    const engine::AudioSource* bgm = _bgmAudio.Get();
    return bgm && bgm->Volume() <= 0.0f;
}

// While the flag is set, _prevBGMVolume holds the level to come back to, and StepFade and
// Set_volume write there instead of to the source. Muting at 0.7 stores 0.7, and the unmute
// restores it unless one of them changed it meanwhile.
void KSoundManager::SetMuteBGM(bool isMute) {
    engine::AudioSource* bgm = _bgmAudio.Get();
    if (!bgm) return;
    // A second mute must not save the silence it made, or the unmute would stay silent.
    const bool wasMuted = _useMuteBGM;
    _useMuteBGM = isMute;
    if (isMute) {
        if (!wasMuted) _prevBGMVolume = bgm->Volume();
        bgm->SetVolume(0.0f);
    } else {
        bgm->SetVolume(_prevBGMVolume);
    }
}

void KSoundManager::SetMuteEffect(bool isMute) {
    engine::AudioSource* effect = _effectAudio.Get();
    if (!effect) return;
    // The same rule as for the music: only the change from unmuted to muted saves the volume, so
    // muting twice at 0.8 still comes back at 0.8.
    const bool wasMuted = _useMuteEffect;
    _useMuteEffect = isMute;
    if (isMute) {
        if (!wasMuted) _prevEffectVolume = effect->Volume();
        effect->SetVolume(0.0f);
    } else {
        effect->SetVolume(_prevEffectVolume);
    }
}

// Each ambient clip is loaded once and then served from the map. A failure is not stored, so the
// next request tries the load again.
engine::AudioClipPtr KSoundManager::getEnvSound(const std::string& name) {
    if (auto it = _envBgms.find(name); it != _envBgms.end()) return it->second;
    auto clip = engine::Resources::Load<engine::AudioClip>(_folder + "Env/" + name);
    if (!clip) return nullptr;
    KLogger::Write("Load EnvSound:" + name);
    _envBgms[name] = clip;
    return clip;
}

engine::AudioClipPtr KSoundManager::PlayEnvOn(engine::AudioSource* source, const std::string& name, float volumeScale,
                                              bool loop) {
    if (!KEngineBase::Sound) return nullptr;
    engine::AudioClipPtr clip = getEnvSound(name);
    // All failures return before the source is touched, so a missing clip leaves the channel
    // playing what it had.
    if (!clip || !source) return nullptr;
    source->Stop();
    source->SetClip(clip);
    source->SetLoop(loop);
    // The scale is relative to the master volume: 0.5 with a scale of 0.4 plays at 0.2.
    source->SetVolume(_volume_ * volumeScale);
    source->Play();
    return clip;
}

engine::AudioClipPtr KSoundManager::PlayEnvBGM(const std::string& name, float volumeScale) {
    return PlayEnvOn(_envAudio.Get(), name, volumeScale, true);
}

engine::AudioClipPtr KSoundManager::PlayEnvBGM2(const std::string& name, float volumeScale) {
    return PlayEnvOn(_envAudio2.Get(), name, volumeScale, true);
}

// The clip is not looped; Update starts it again once time seconds have passed since this start,
// not since its end. A clip longer than that is cut off by the restart. If playing fails, the
// earlier name and interval stay in force.
engine::AudioClipPtr KSoundManager::PlayEnvBGM3(const std::string& name, float time, float volumeScale) {
    engine::AudioClipPtr clip = PlayEnvOn(_envAudio3.Get(), name, volumeScale, false);
    if (!clip) return nullptr;
    _envSoundName = name;
    _envSoundTime = time;
    _envSoundPlayTime = static_cast<float>(engine::Time::TimeSinceStart());
    return clip;
}

void KSoundManager::StopEnvBGM() {
    for (auto* ref : {&_envAudio, &_envAudio2, &_envAudio3})
        if (engine::AudioSource* source = ref->Get()) source->Stop();
    // Without this, Update would start the third channel again when its interval ran out.
    _envSoundName.reset();
}

// Loads from "Sound/Etc/" plus the name and shares its cache with the asynchronous load. A null
// entry left by that load counts as found, so the result is then null and no load is started.
engine::AudioClipPtr KSoundManager::getEffectSound(const std::string& name) {
    if (auto it = _effectSounds.find(name); it != _effectSounds.end()) return it->second;
    auto clip = engine::Resources::Load<engine::AudioClip>(_folder + _basePath + name);
    if (!clip) return nullptr;
    _effectSounds[name] = clip;
    return clip;
}

// The name is taken by value because the coroutine still needs it after the wait, when a caller's
// string may be gone. A second call during the load finds the empty entry and gets null at once;
// it does not wait for the clip.
engine::Task<engine::AudioClipPtr> KSoundManager::getEffectSoundAsync(std::string name) {
    if (auto it = _effectSounds.find(name); it != _effectSounds.end()) co_return it->second;
    // The empty entry keeps a second caller from starting a second load of the same name.
    _effectSounds[name] = nullptr;
    // The manager may be destroyed during the wait, so members are reached only through this
    // reference afterwards, once it has been tested.
    engine::Ref<KSoundManager> self(this);
    engine::AudioClipPtr clip = co_await KAssetManager::LoadAsync<engine::AudioClip>(
        KLogger::FormatText("{0}/{1}", EffectBasePath, name), false);
    if (!self) co_return nullptr;
    // On failure the empty entry stays, so later requests for this name return null without
    // another load.
    if (clip) self->_effectSounds[name] = clip;
    co_return clip;
}

void KSoundManager::PlayOneShotEffect(const engine::AudioClipPtr& clip, float volumeScale, int32_t iLoopNum) {
    engine::AudioSource* effect = _effectAudio.Get();
    if (!effect) return;
    // Only a negative iLoopNum turns looping on; 0 and above turn it off.
    effect->SetLoop(iLoopNum < 0);
    // While muted the effect still runs but at 0, so playing a sound cannot lift the mute.
    const float v = _useMuteEffect ? 0.0f : _volume_ * volumeScale;
    effect->SetVolume(v);
    effect->PlayOneShot(clip, v);
}

engine::AudioClipPtr KSoundManager::PlayEffectSync(const std::string& name, float volumeScale, int32_t iLoopNum) {
    if (!KEngineBase::Sound) return nullptr;
    engine::AudioClipPtr clip = getEffectSound(name);
    if (!clip) return nullptr;
    PlayOneShotEffect(clip, volumeScale, iLoopNum);
    return clip;
}

// Static, with the manager passed as a reference, so the coroutine does not depend on a bare this
// pointer. The reference is tested before the load and again after it. The sound switch is read
// only at the start.
engine::Task<engine::AudioClipPtr> KSoundManager::PlayEffectAsyncOf(engine::Ref<KSoundManager> self, std::string name,
                                                                    std::optional<engine::Vector3> position,
                                                                    float min_distance, float max_distance,
                                                                    float volumeScale, int32_t iLoopNum) {
    if (!self || !KEngineBase::Sound) co_return nullptr;
    engine::AudioClipPtr clip = co_await self->getEffectSoundAsync(name);
    if (!clip || !self) co_return nullptr;
    // A position takes effect only with a maximum distance above 0; otherwise the effect plays
    // from where the manager already is.
    if (position && max_distance > 0.0f) {
        if (engine::AudioSource* effect = self->_effectAudio.Get()) {
            effect->SetMinDistance(min_distance);
            effect->SetMaxDistance(max_distance);
        }
        // The source has no position of its own, so the manager's whole object is moved. Nothing
        // moves it back, and later effects start from there until another position is given.
        self->GetTransform().SetPosition(*position);
    }
    self->PlayOneShotEffect(clip, volumeScale, iLoopNum);
    co_return clip;
}

engine::Task<engine::AudioClipPtr> KSoundManager::PlayEffectAsync(std::string name, float volumeScale,
                                                                  int32_t iLoopNum) {
    // With no position the two distances are never read, so the zeros only fill the parameters.
    return PlayEffectAsyncOf(this, std::move(name), std::nullopt, 0.0f, 0.0f, volumeScale, iLoopNum);
}

engine::Task<engine::AudioClipPtr> KSoundManager::PlayEffectAsync(std::string name, engine::Vector3 position,
                                                                  float min_distance, float max_distance,
                                                                  float volumeScale, int32_t iLoopNum) {
    return PlayEffectAsyncOf(this, std::move(name), position, min_distance, max_distance, volumeScale, iLoopNum);
}

void KSoundManager::PlayEffect(const std::string& name, float volumeScale, int32_t iLoopNum) {
    // Nobody awaits the task, so the name goes along as a label for it. The task holds its own
    // copy of the name, so the caller's string may end right after the call.
    engine::Forget(PlayEffectAsync(name, volumeScale, iLoopNum), "PlayEffect " + name);
}

void KSoundManager::PlayEffect(const std::string& name, engine::Vector3 position, float min_distance,
                               float max_distance, float volumeScale, int32_t iLoopNum) {
    engine::Forget(PlayEffectAsync(name, position, min_distance, max_distance, volumeScale, iLoopNum),
                   "PlayEffect " + name);
}

void KSoundManager::PlayEffect(const std::string& name, engine::Vector3 position, float volumeScale) {
    PlayEffect(name, position, 0.0f, 10.0f, volumeScale, 0);
}

// Stops what the source is playing now. An effect still being loaded is not cancelled and starts
// when its clip arrives.
void KSoundManager::StopEffect() {
    if (engine::AudioSource* effect = _effectAudio.Get()) effect->Stop();
}

void KSoundManager::StopAll() {
    StopBGM();
    StopEnvBGM();
    StopEffect();
}

// Called during a fade, this ends it early. With the track at 0.3 and a new value of 0.8, the
// track jumps to 0.8, and the next step finds the end reached and stops the outgoing one.
void KSoundManager::Set_volume(float value) {
    _volume_ = value;
    for (auto* ref : {&_envAudio, &_envAudio2, &_envAudio3})
        if (engine::AudioSource* source = ref->Get()) source->SetVolume(value);
    // A muted source stays silent and comes back at the new volume when unmuted.
    if (engine::AudioSource* bgm = _bgmAudio.Get()) {
        if (_useMuteBGM)
            _prevBGMVolume = value;
        else
            bgm->SetVolume(value);
    }
    if (engine::AudioSource* effect = _effectAudio.Get()) {
        if (_useMuteEffect)
            _prevEffectVolume = value;
        else
            effect->SetVolume(value);
    }
    // A running fade now ends at this volume (which the track has just been given).
    _fadeInOutVolume = value;
}

}  // namespace K7v
