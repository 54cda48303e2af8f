// Effect sounds of the quiz stage.
#include "game/stage/YkBase.h"

#include "framework/services/KSoundManager.h"

namespace K7v::Yolkara {

void YkBase::PlayEffect(const std::string& name, float volumeScale) {
    if (OnEffectSound) OnEffectSound(name, volumeScale);
    if (KSoundManager* sound = KSoundManager::Instance()) sound->PlayEffectSync(name, volumeScale);
}

}  // namespace K7v::Yolkara
