// The note pad the pupil scribbles on while working out a problem: it slides up when opened, can
// be lowered to a strip, offers a brush and an eraser of a chosen size, and forgets its drawing
// whenever it closes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class PaintSurface;
class RectTransform;
class SceneObject;
class Slider;
class Toggle;
class Transform;
}  // namespace engine

namespace K7v::Yolkara {

class YkPaint : public engine::Component {
public:
    struct NBrushSetting {
        engine::Ref<engine::Toggle> Toggle;
        engine::Ref<engine::Slider> Slider;
        // A dot scaled to the brush size, so the pupil sees the line before drawing it.
        engine::Ref<engine::Transform> PreviewTransform;
    };

    // Where the pad rests when raised, when lowered to a strip, and where an opening starts from.
    static constexpr float RaisedY = 0.0f;
    static constexpr float LoweredY = -890.0f;
    static constexpr float HiddenY = -960.0f;
    static constexpr float SlideSeconds = 1.0f;
    static constexpr float DefaultBrushSize = 0.15f;

    // The lobby's tutorial popup registers itself here while it exists; the guide returns after
    // raising the pad only while that popup is shown.
    static inline engine::Ref<engine::SceneObject> s_tutorialPopup;

    NBrushSetting BrushSetting;
    engine::Ref<engine::Toggle> EraseToggle;
    engine::Ref<engine::Toggle> UpOrDownToggle;
    engine::Ref<engine::SceneObject> PaintGuide;
    engine::Ref<engine::PaintSurface> PaintManager;

    void OnClick_Brush(bool isOn);
    void OnClick_Erase(bool isOn);
    void OnClick_BrushSlider(float value);
    void OnClick_UpOrDown(bool isOn);
    void OnClick_CleanUp();
    void OnClick_GuildClose(bool active);
    void cleanUp();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowGuide(bool shown);
    void SlideTo(float y);

    engine::Ref<engine::RectTransform> _rectTransform;
};

}  // namespace K7v::Yolkara
