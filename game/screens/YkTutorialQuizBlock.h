// A block of the tutorial's example quiz: it carries a value, toggles its selection frame when
// tapped, flips face-down when matched and shakes when mismatched.
#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/stage/YkBaseObject.h"

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkTutorialQuizBlock : public YkBaseObject {
public:
    // Set in the scene.
    int32_t Value = 0;
    engine::Ref<engine::SceneObject> Selected;
    engine::Ref<engine::SceneObject> Front;
    engine::Ref<engine::SceneObject> Back;
    engine::TemplatePtr ClickEffect;  // optional: the burst of a matched block

    void OnClick_Block();
    void Turn();
    void Shake(float duration, float strength, int32_t vibrato);
    bool IsAnswer(const YkTutorialQuizBlock& otherQuiz) const { return Value == otherQuiz.Value; }
    bool IsTurning() const { return _rotateY; }
    bool IsSelected() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool _rotateY = false;
    float _deltaTime = 0.0f;
};

}  // namespace K7v::Yolkara
