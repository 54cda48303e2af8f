// Selecting, flipping and shaking a tutorial block.
#include "game/screens/YkTutorialQuizBlock.h"

#include <algorithm>

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/screens/YkTutorial.h"
#include "game/screens/effects/YkEffectManager.h"

namespace K7v::Yolkara {

// Runs a quiz block's selection frame, its half turn and its shake. A tap flips the frame and
// reports the block to the static selection of YkTutorial, while Turn only raises a flag that
// Update then acts on frame by frame. Enabling the block puts it back upright, face up and without
// its frame, so a turned block can be shown again.
void YkTutorialQuizBlock::OnEnable() {
    _rotateY = false;
    _deltaTime = 0.0f;
    GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    if (engine::SceneObject* s = Selected.Get()) s->SetActive(false);
    if (engine::SceneObject* f = Front.Get()) f->SetActive(true);
    if (engine::SceneObject* b = Back.Get()) b->SetActive(false);
}

bool YkTutorialQuizBlock::IsSelected() const {
    const engine::SceneObject* s = Selected.Get();
    return s && s->ActiveSelf();
}

void YkTutorialQuizBlock::OnClick_Block() {
    if (!YkTutorial::CanSelect) return;
    engine::SceneObject* frame = Selected.Get();
    // Read before the frame is switched: IsSelected looks at the frame itself, so asking
    // afterwards would swap adding and removing.
    const bool wasSelected = IsSelected();
    if (frame) frame->SetActive(!wasSelected);
    if (wasSelected)
        YkTutorial::RemoveQuizBlock(this);
    else
        YkTutorial::AddQuizBlock(this);
}

void YkTutorialQuizBlock::Turn() {
    _rotateY = true;
    if (!ClickEffect) return;
    if (YkEffectManager* effects = YkEffectManager::Instance()) {
        if (YkEffectBase* effect = effects->Add(ClickEffect)) {
            const engine::Vector3 at = GetTransform().Position();
            effect->GetTransform().SetPosition({at.x, at.y, 5.0f});
        }
    }
}

void YkTutorialQuizBlock::Shake(float duration, float strength, int32_t vibrato) {
    engine::Tweens::ShakePosition(GetTransform(), duration, strength, vibrato, 90.0f, false, true);
}

void YkTutorialQuizBlock::Update() {
    if (!_rotateY) return;
    _deltaTime += engine::Engine::Current().DeltaTime();
    // The half turn takes a third of a second: 0.1 s gives 54 degrees, 0.2 s gives 108, and the
    // clamp holds it at 180 from then on.
    const float angle = std::clamp(_deltaTime * 3.0f, 0.0f, 1.0f) * 180.0f;
    GetTransform().SetLocalEulerAngles({0.0f, angle, 0.0f});
    // At 90 degrees the block is edge-on, which hides the swap of faces.
    if (angle >= 90.0f) {
        if (engine::SceneObject* b = Back.Get(); b && !b->ActiveSelf()) b->SetActive(true);
        if (engine::SceneObject* f = Front.Get(); f && f->ActiveSelf()) f->SetActive(false);
    }
}

}  // namespace K7v::Yolkara
