// The options panel: music and sound-effect switches, each with its speaker icon. The switches
// are not saved: every run starts with both on. The same two switches sit on the stage's pause
// card, sharing the options panel's state where there is one.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine

namespace K7v::Yolkara {

class YkOptionManager : public engine::Component {
public:
    struct NSoundSetting {
        bool UseBackgroundSound = true;
        bool UseEffectSound = true;
        std::array<engine::SpritePtr, 2> SpeakerIcons{};  // 0 sound on, 1 sound off
        engine::Ref<engine::Image> BackgroundSoundImage;
        engine::Ref<engine::Image> EffectSoundImage;
    };

    static YkOptionManager* Instance() { return s_instance.Get(); }

    NSoundSetting SoundSetting;
    engine::Ref<engine::SceneObject> OptionGO;
    engine::Ref<engine::SceneObject> OptionFadeGO;

    void OnClick_Open();
    void OnClick_Close();
    void OnClick_BackgroundSound();
    void OnClick_EffectSound();
    bool isActive() const;
    void setActive(bool isActive);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<YkOptionManager> s_instance;
};

// Music and effect switches on another card (the pause card): they go through the options panel
// when the scene has one, so both show the same, and straight to the sound manager otherwise.
class YkSoundSwitches : public engine::Component {
public:
    std::array<engine::SpritePtr, 2> SpeakerIcons{};  // 0 sound on, 1 sound off
    engine::Ref<engine::Image> BackgroundSoundImage;
    engine::Ref<engine::Image> EffectSoundImage;

    bool UseBackgroundSound() const { return _music; }
    bool UseEffectSound() const { return _effect; }
    void OnClick_BackgroundSound();
    void OnClick_EffectSound();

protected:
    void OnEnable() override;

private:
    void show();

    bool _music = true;
    bool _effect = true;
};

}  // namespace K7v::Yolkara
