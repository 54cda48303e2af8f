// The board's effects, taken from the effect manager's pools.
#include "game/stage/YkStageEffects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/screens/effects/YkEffectManager.h"
#include "game/screens/effects/YkEffectWrong.h"

namespace K7v::Yolkara {
namespace {

void AddAt(const engine::TemplatePtr& tmpl, engine::Vector3 at) {
    YkEffectManager* manager = YkEffectManager::Instance();
    if (!manager || !tmpl) return;
    if (YkEffectBase* effect = manager->Add(tmpl)) effect->GetTransform().SetPosition({at.x, at.y, 5.0f});
}

}  // namespace

void YkStageEffects::Click(engine::Vector3 at) {
    if (YkEffectManager* manager = YkEffectManager::Instance()) AddAt(manager->Templates.Click, at);
}

void YkStageEffects::IceExplosion(engine::Vector3 at) {
    if (YkEffectManager* manager = YkEffectManager::Instance()) AddAt(manager->Templates.IceExplosion, at);
}

void YkStageEffects::Wrong(engine::SceneObject* parent, engine::Vector3 trapPosition) {
    YkEffectManager* manager = YkEffectManager::Instance();
    if (!manager || !manager->Templates.Wrong) return;
    if (YkEffectWrong* effect = manager->Add<YkEffectWrong>(manager->Templates.Wrong, parent))
        effect->RandomPosition(trapPosition);
}

}  // namespace K7v::Yolkara
