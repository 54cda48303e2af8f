// The options panel: music and sound-effect switches, each with its speaker icon. The switches
// are not saved: every run starts with both on.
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

}  // namespace K7v::Yolkara
