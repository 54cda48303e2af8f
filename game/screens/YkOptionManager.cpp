// The options panel's switches, through the sound manager.
#include "game/screens/YkOptionManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "framework/services/KSoundManager.h"
#include "game/stage/YkBase.h"

namespace K7v::Yolkara {

namespace {

void ShowIcon(const YkOptionManager::NSoundSetting& s, const engine::Ref<engine::Image>& image, bool on) {
    if (engine::Image* i = image.Get()) i->SetSprite(s.SpeakerIcons[on ? 0 : 1]);
}

}  // namespace

void YkOptionManager::Awake() {
    s_instance = this;
    SoundSetting.UseBackgroundSound = true;
    SoundSetting.UseEffectSound = true;
    setActive(false);
}

void YkOptionManager::OnDestroy() {
    if (s_instance.Get() == this) s_instance.Reset();
}

bool YkOptionManager::isActive() const {
    const engine::SceneObject* panel = OptionGO.Get();
    const engine::SceneObject* fade = OptionFadeGO.Get();
    return panel && fade && panel->ActiveSelf() && fade->ActiveSelf();
}

void YkOptionManager::setActive(bool active) {
    if (engine::SceneObject* panel = OptionGO.Get()) panel->SetActive(active);
    if (engine::SceneObject* fade = OptionFadeGO.Get()) fade->SetActive(active);
}

void YkOptionManager::OnClick_Open() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    setActive(!isActive());
}

void YkOptionManager::OnClick_Close() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    setActive(false);
}

void YkOptionManager::OnClick_BackgroundSound() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    SoundSetting.UseBackgroundSound = !SoundSetting.UseBackgroundSound;
    ShowIcon(SoundSetting, SoundSetting.BackgroundSoundImage, SoundSetting.UseBackgroundSound);
    if (KSoundManager* sound = KSoundManager::Instance()) sound->SetMuteBGM(!SoundSetting.UseBackgroundSound);
}

void YkOptionManager::OnClick_EffectSound() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    SoundSetting.UseEffectSound = !SoundSetting.UseEffectSound;
    ShowIcon(SoundSetting, SoundSetting.EffectSoundImage, SoundSetting.UseEffectSound);
    if (KSoundManager* sound = KSoundManager::Instance()) sound->SetMuteEffect(!SoundSetting.UseEffectSound);
}

}  // namespace K7v::Yolkara
