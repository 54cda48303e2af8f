// The sound manager: one background track with an optional cross-fade and a pitch that stays
// across tracks, three ambient channels (the third repeating on an interval), and effects as
// overlapping one-shots on one source, loaded synchronously from the resource folders or
// asynchronously through the asset manager into one shared cache; mutes and a master volume.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/async/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace K7v {

class KSoundManager : public engine::Component {
public:
    // The live manager (the last one created), or null once it is gone.
    static KSoundManager* Instance() { return s_instance.Get(); }

    static inline const std::string _folder = "Sound/";
    static inline std::string EffectBasePath = ".";

    void PlayBGM(const std::string& name, bool loop = true, bool fadeInOut = false);
    void SetBGMPitch(float pitch);
    void StopBGM();
    bool GetMuteBGM() const;
    void SetMuteBGM(bool isMute);

    engine::AudioClipPtr PlayEnvBGM(const std::string& name, float volumeScale = 1.0f);
    engine::AudioClipPtr PlayEnvBGM2(const std::string& name, float volumeScale = 1.0f);
    engine::AudioClipPtr PlayEnvBGM3(const std::string& name, float time, float volumeScale = 1.0f);
    void StopEnvBGM();

    void SetMuteEffect(bool isMute);
    engine::AudioClipPtr PlayEffectSync(const std::string& name, float volumeScale = 1.0f, int32_t iLoopNum = 0);
    engine::Task<engine::AudioClipPtr> PlayEffectAsync(std::string name, float volumeScale = 1.0f,
                                                       int32_t iLoopNum = 0);
    engine::Task<engine::AudioClipPtr> PlayEffectAsync(std::string name, engine::Vector3 position, float min_distance,
                                                       float max_distance, float volumeScale = 1.0f,
                                                       int32_t iLoopNum = 0);
    // Fire and forget: a fault goes to the engine's error log.
    void PlayEffect(const std::string& name, float volumeScale = 1.0f, int32_t iLoopNum = 0);
    void PlayEffect(const std::string& name, engine::Vector3 position, float min_distance, float max_distance,
                    float volumeScale = 1.0f, int32_t iLoopNum = 0);
    // Positional with a minimum distance of 0 and a maximum of 10.
    void PlayEffect(const std::string& name, engine::Vector3 position, float volumeScale = 1.0f);
    void StopEffect();
    void StopAll();

    // The master volume.
    float _volume() const { return _volume_; }
    void Set_volume(float value);

    // Music state, for the screens that ask and for tests.
    const std::string& PrevBgmName() const { return _prevBgmName; }
    bool IsFadingBGM() const { return _fadeInOutBGM; }

protected:
    void Awake() override;
    void Update() override;

private:
    float FadeEndVolume() const;
    void StepFade(float dt);
    bool LoadBGM(const std::string& name);
    engine::AudioClipPtr getEnvSound(const std::string& name);
    engine::AudioClipPtr getEffectSound(const std::string& name);
    engine::Task<engine::AudioClipPtr> getEffectSoundAsync(std::string name);
    engine::AudioClipPtr PlayEnvOn(engine::AudioSource* source, const std::string& name, float volumeScale, bool loop);
    void PlayOneShotEffect(const engine::AudioClipPtr& clip, float volumeScale, int32_t iLoopNum);
    static engine::Task<engine::AudioClipPtr> PlayEffectAsyncOf(engine::Ref<KSoundManager> self, std::string name,
                                                                std::optional<engine::Vector3> position,
                                                                float min_distance, float max_distance,
                                                                float volumeScale, int32_t iLoopNum);

    static inline engine::Ref<KSoundManager> s_instance;

    std::string _basePath = "Etc/";
    std::map<std::string, engine::AudioClipPtr> _bgms;
    std::map<std::string, engine::AudioClipPtr> _effectSounds;  // a null value: loading, or failed
    std::map<std::string, engine::AudioClipPtr> _envBgms;
    engine::Ref<engine::AudioSource> _bgmAudio;
    engine::Ref<engine::AudioSource> _bgmAudio2;
    engine::Ref<engine::AudioSource> _envAudio;
    engine::Ref<engine::AudioSource> _envAudio2;
    engine::Ref<engine::AudioSource> _envAudio3;
    engine::Ref<engine::AudioSource> _effectAudio;
    bool _fadeInOutBGM = false;
    float _fadeInOutVolume = 0.0f;
    float _envSoundTime = 0.0f;
    float _envSoundPlayTime = 0.0f;
    std::optional<std::string> _envSoundName;
    bool _useMuteBGM = false;
    float _prevBGMVolume = 0.1f;
    bool _useMuteEffect = false;
    float _prevEffectVolume = 0.9f;
    float _volume_ = 1.0f;
    std::string _prevBgmName;
};

}  // namespace K7v
