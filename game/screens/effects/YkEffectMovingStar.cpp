// The shrinking, fading star.
#include "game/screens/effects/YkEffectMovingStar.h"

#include "engine/anim/Tween.h"
#include "engine/core/Transform.h"
#include "engine/props/PropRenderer.h"

namespace K7v::Yolkara {

void YkEffectMovingStar::Init() {
    _delay = 0.0f;
    engine::SpriteRenderer* star = StarSpirteRenderer.Get();
    if (!star) return;
    engine::Transform& transform = star->GetTransform();
    // Finished before the start values are set: completing a running shrink afterwards would
    // jump a star handed out again straight to its end.
    engine::Tweens::Complete(transform);
    engine::Tweens::Complete(*star);
    transform.SetLocalScale({0.55f, 0.55f, 0.55f});
    star->SetColor(engine::Color::White());
    engine::Tweens::Scale(transform, 0.01f, 0.5f);
    engine::Tweens::Fade(*star, 0.0f, 0.5f);
}

}  // namespace K7v::Yolkara
