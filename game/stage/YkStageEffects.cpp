// The board's effects, taken from the effect manager's pools.
#include "game/stage/YkStageEffects.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "game/screens/effects/YkEffectManager.h"
#include "game/screens/effects/YkEffectWrong.h"

namespace K7v::Yolkara {
namespace {

// In front of the board, in the props' world.
constexpr float EffectZ = 5.0f;

// Blocks stand in the UI, whose world is screen pixels; the effects are props seen through the
// main camera, so the point under the block is found through that camera.
engine::Vector3 PropPointUnder(engine::Vector3 uiPoint) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return {uiPoint.x, uiPoint.y, EffectZ};
    const engine::Vector3 eye = camera->GetTransform().Position();
    engine::Vector3 p = camera->ScreenToWorldPoint({uiPoint.x, uiPoint.y, std::fabs(EffectZ - eye.z)});
    p.z = EffectZ;
    return p;
}

void AddAt(const engine::TemplatePtr& tmpl, engine::Vector3 at) {
    YkEffectManager* manager = YkEffectManager::Instance();
    if (!manager || !tmpl) return;
    if (YkEffectBase* effect = manager->Add(tmpl)) effect->GetTransform().SetPosition(PropPointUnder(at));
}

}  // namespace

void YkStageEffects::Prepare() {
    YkEffectManager* manager = YkEffectManager::Instance();
    if (!manager) return;
    // Two clicks a match, each alive for a few seconds while its sparks fade; a match thaws up
    // to four frozen neighbours; a wrong pair shows one mark.
    manager->Reserve(manager->Templates.Click, 8);
    manager->Reserve(manager->Templates.IceExplosion, 4);
    manager->Reserve(manager->Templates.Wrong, 2);
    // The win burst is the largest effect and shows once, as the egg opens: built now and kept
    // hidden, so the frame it shows in builds nothing.
    manager->Reserve(manager->Templates.ResultWin, 1);
}

void YkStageEffects::Click(engine::Vector3 at) {
    if (YkEffectManager* manager = YkEffectManager::Instance()) AddAt(manager->Templates.Click, at);
}

void YkStageEffects::IceExplosion(engine::Vector3 at) {
    if (YkEffectManager* manager = YkEffectManager::Instance()) AddAt(manager->Templates.IceExplosion, at);
}

void YkStageEffects::ResultWin(const engine::SceneObject* over) {
    YkEffectManager* manager = YkEffectManager::Instance();
    if (!manager || !manager->Templates.ResultWin) return;
    if (over)
        AddAt(manager->Templates.ResultWin, over->GetTransform().Position());
    else
        manager->Add(manager->Templates.ResultWin);
}

void YkStageEffects::Wrong(engine::SceneObject* parent, engine::Vector3 trapPosition) {
    YkEffectManager* manager = YkEffectManager::Instance();
    if (!manager || !manager->Templates.Wrong) return;
    if (YkEffectWrong* effect = manager->Add<YkEffectWrong>(manager->Templates.Wrong, parent))
        effect->RandomPosition(trapPosition);
}

}  // namespace K7v::Yolkara
