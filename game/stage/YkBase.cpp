// Effect sounds of the quiz stage.
#include "game/stage/YkBase.h"

#include "engine/core/ProcessReset.h"
#include "framework/services/KSoundManager.h"

namespace K7v::Yolkara {

namespace {
// Passes an effect sound to the hook first, if one is set, then to the sound manager, if one
// exists; the hook is registered with the process reset.
const bool s_resetRegistered = engine::ProcessReset::RegisterInitial("YkBase sound hook", YkBase::OnEffectSound);
}  // namespace

void YkBase::PlayEffect(const std::string& name, float volumeScale) {
    if (OnEffectSound) OnEffectSound(name, volumeScale);
    if (KSoundManager* sound = KSoundManager::Instance()) sound->PlayEffectSync(name, volumeScale);
}

}  // namespace K7v::Yolkara
