// The options panel's switches, through the sound manager.
#include "game/screens/YkOptionManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "framework/services/KSoundManager.h"
#include "game/stage/YkBase.h"

namespace K7v::Yolkara {

namespace {

// The options panel holds the on/off flags; a tap on a switch flips its flag, swaps the icon and
// passes the opposite value to the sound manager as a mute. YkSoundSwitches keeps a copy of the
// flags for its own icons, and sends its taps through the panel when one exists.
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
    // Clears the pointer only if it still names this panel, so that destroying an old one does not
    // unregister a newer one.
    if (s_instance.Get() == this) s_instance.Reset();
}

bool YkOptionManager::isActive() const {
    const engine::SceneObject* panel = OptionGO.Get();
    const engine::SceneObject* fade = OptionFadeGO.Get();
    // Both parts must be showing. If just one is, the panel counts as closed and OnClick_Open
    // shows both.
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
    // The click is asked for before the mute changes: switching effects off asks for it while they
    // are still on, switching them on while they are still muted.
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    SoundSetting.UseEffectSound = !SoundSetting.UseEffectSound;
    ShowIcon(SoundSetting, SoundSetting.EffectSoundImage, SoundSetting.UseEffectSound);
    if (KSoundManager* sound = KSoundManager::Instance()) sound->SetMuteEffect(!SoundSetting.UseEffectSound);
}

void YkSoundSwitches::OnEnable() {
    // Read again each time the card is enabled, since the panel's switches may have changed
    // meanwhile. Without a panel the card keeps its own last values.
    if (const YkOptionManager* options = YkOptionManager::Instance()) {
        _music = options->SoundSetting.UseBackgroundSound;
        _effect = options->SoundSetting.UseEffectSound;
    }
    show();
}

void YkSoundSwitches::show() {
    if (engine::Image* i = BackgroundSoundImage.Get()) i->SetSprite(SpeakerIcons[_music ? 0 : 1]);
    if (engine::Image* i = EffectSoundImage.Get()) i->SetSprite(SpeakerIcons[_effect ? 0 : 1]);
}

void YkSoundSwitches::OnClick_BackgroundSound() {
    if (YkOptionManager* options = YkOptionManager::Instance()) {
        // The panel plays the click, flips the flag and sets the mute. Doing any of it here as
        // well would click twice or undo the flip, so the result is only read back.
        options->OnClick_BackgroundSound();
        _music = options->SoundSetting.UseBackgroundSound;
    } else {
        YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
        _music = !_music;
        if (KSoundManager* sound = KSoundManager::Instance()) sound->SetMuteBGM(!_music);
    }
    show();
}

void YkSoundSwitches::OnClick_EffectSound() {
    if (YkOptionManager* options = YkOptionManager::Instance()) {
        options->OnClick_EffectSound();
        _effect = options->SoundSetting.UseEffectSound;
    } else {
        // Without a panel this card does the whole job itself, in the panel's order: click, flip,
        // mute.
        YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
        _effect = !_effect;
        if (KSoundManager* sound = KSoundManager::Instance()) sound->SetMuteEffect(!_effect);
    }
    show();
}

}  // namespace K7v::Yolkara
