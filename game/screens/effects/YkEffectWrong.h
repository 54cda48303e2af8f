// The wrong-answer mark: one of several pictures at a random size, growing once and fading out
// over at most five effect seconds, placed near the block that was tapped wrongly.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"
#include "game/screens/effects/YkEffectBase.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace K7v::Yolkara {

class YkEffectWrong : public YkEffectBase {
public:
    // Set in the scene.
    std::vector<engine::SpritePtr> WrongSprites;
    engine::Ref<engine::Image> WrongImage;

    // Places the mark next to the world position `pos`: up to one unit to either side, above or
    // below.
    void RandomPosition(engine::Vector3 pos);

    float Alpha() const { return _alpha; }

protected:
    void Awake() override;
    void Init() override;
    void Update() override;

private:
    float _alpha = 1.0f;
    // The picture's colour as the template made it: a mark handed out again starts from it, not
    // from the last one's faded alpha.
    engine::Color _originColor = engine::Color::White();
    engine::Ref<engine::RectTransform> _rectTransform;
};

}  // namespace K7v::Yolkara
