// The wrong-answer mark: picture and size drawn at random, growth, fade and placement.
#include "game/screens/effects/YkEffectWrong.h"

#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "framework/utilities/KUtil.h"
#include "game/screens/effects/YkEffectManager.h"

namespace K7v::Yolkara {

// Carries a mark through one showing: Awake keeps the image's first colour, Init restores it and
// draws a picture and a scale, and Update lowers the alpha until it hands the mark back through
// Destroy. The growth runs as a tween beside the fade and has its own duration. RandomPosition
// only moves the mark and leaves both alone.
void YkEffectWrong::Awake() {
    YkEffectBase::Awake();
    if (!_rectTransform) _rectTransform = Owner().GetRectTransform();
    if (engine::Image* image = WrongImage.Get()) _originColor = image->Color();
}

void YkEffectWrong::Init() {
    _delay = 0.0f;
    _alpha = 1.0f;
    if (engine::Image* image = WrongImage.Get()) image->SetColor(_originColor);
    if (engine::Image* image = WrongImage.Get(); image && !WrongSprites.empty())
        image->SetSprite(
            WrongSprites[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(WrongSprites.size())))]);

    engine::Transform& target = _rectTransform ? static_cast<engine::Transform&>(*_rectTransform) : GetTransform();
    const float factor = engine::Random::Range(0.2f, 0.6f);
    target.SetLocalScale({factor, factor, factor});
    // A mark handed out again before its growth ended must not keep the old growth running.
    engine::Tweens::Kill(target);
    // Adds 0.5 whatever the start: a factor of 0.2 ends at 0.7 and one of 0.6 at 1.1.
    engine::Tweens::Scale(target, factor + 0.5f, engine::Random::Range(0.7f, 0.9f)).SetEase(engine::eEase::OutExpo);
}

void YkEffectWrong::Update() {
    // At 0.2 per effect second the full alpha of 1 is used up after 1 / 0.2 = 5; a DeltaTime of 0
    // holds it.
    _alpha -= YkEffectManager::DeltaTime * 0.2f;
    if (_alpha <= 0.0f) {
        Destroy(false);
        return;
    }
    if (engine::Image* image = WrongImage.Get()) {
        float alpha = KUtil::GetEaseCurveValue(eEaseCurveType::EaseOutExpo, _alpha, 1.0f, 0.0f);
        // Keeps a negative curve result out of the colour.
        if (alpha <= 0.0f) alpha = 0.0f;
        image->SetColor(image->Color().WithAlpha(alpha));
    }
    YkEffectBase::Update();
}

void YkEffectWrong::RandomPosition(engine::Vector3 pos) {
    const float r = engine::Random::Range(-1.0f, 1.0f);
    const float sign = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
    GetTransform().SetPosition({pos.x + r, pos.y + sign * std::sqrt(1.0f - r), pos.z});
}

}  // namespace K7v::Yolkara
