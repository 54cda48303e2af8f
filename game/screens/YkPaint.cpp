// The note pad's slides, tools, brush size and clean-up.
#include "game/screens/YkPaint.h"

#include "engine/anim/Tween.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintController.h"
#include "engine/paint/PaintSurface.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace K7v::Yolkara {

// Widget events reach the OnClick handlers, which choose the tool, set the brush size, move the
// panel through SlideTo or switch the guide. Awake attaches the listeners before it sets the
// starting tool and size, so a change made there already reaches them. Enabling puts the panel at
// its hidden height and starts a slide up; disabling finishes the slide and wipes the drawing.
// References left unassigned are tested and skipped.
void YkPaint::Awake() {
    _rectTransform = Owner().GetRectTransform();
    engine::Ref<YkPaint> self(this);
    const auto bind = [self](void (YkPaint::*fn)(bool)) {
        return [self, fn](bool on) {
            if (YkPaint* pad = self.Get()) (pad->*fn)(on);
        };
    };
    if (engine::Toggle* brush = BrushSetting.Toggle.Get())
        brush->OnValueChanged.AddListener(bind(&YkPaint::OnClick_Brush));
    if (engine::Slider* slider = BrushSetting.Slider.Get())
        slider->OnValueChanged.AddListener([self](float value) {
            if (YkPaint* pad = self.Get()) pad->OnClick_BrushSlider(value);
        });
    if (engine::Toggle* erase = EraseToggle.Get()) erase->OnValueChanged.AddListener(bind(&YkPaint::OnClick_Erase));
    if (engine::Toggle* upDown = UpOrDownToggle.Get())
        upDown->OnValueChanged.AddListener(bind(&YkPaint::OnClick_UpOrDown));

    if (engine::Toggle* brush = BrushSetting.Toggle.Get()) brush->SetIsOn(true);
    // The slider is set silently and its handler called once by hand below, so the controller gets
    // the default size even when no slider is assigned.
    if (engine::Slider* slider = BrushSetting.Slider.Get()) slider->SetValueWithoutNotify(DefaultBrushSize);
    OnClick_BrushSlider(DefaultBrushSize);
}

void YkPaint::OnEnable() {
    if (engine::RectTransform* rt = _rectTransform.Get()) rt->SetAnchoredPosition({0.0f, HiddenY});
    // A silent reset plus the direct call below starts the opening slide exactly once, whichever
    // way the toggle stood at the last closing.
    if (engine::Toggle* upDown = UpOrDownToggle.Get()) upDown->SetIsOnWithoutNotify(false);
    OnClick_UpOrDown(false);
    ShowGuide(false);
}

void YkPaint::OnDisable() {
    // Complete rather than Kill: the panel jumps to the slide's end instead of staying halfway.
    // OnEnable moves it back to HiddenY and hides the guide.
    if (engine::RectTransform* rt = _rectTransform.Get()) engine::Tweens::Complete(*rt);
    cleanUp();
}

void YkPaint::OnClick_UpOrDown(bool isOn) {
    if (isOn) {
        ShowGuide(false);
        SlideTo(LoweredY);
        return;
    }
    SlideTo(RaisedY);
}

void YkPaint::SlideTo(float y) {
    engine::RectTransform* rt = _rectTransform.Get();
    if (!rt) return;
    // A new slide replaces one under way, so the two never pull the pad against each other and
    // the old one's ending cannot bring the guide back.
    engine::Tweens::Kill(*rt);
    engine::Tween slide = engine::Tweens::AnchorPosY(*rt, y, SlideSeconds).SetEase(engine::eEase::OutCirc);
    // Exact comparison works because callers pass the constants themselves. A lowering slide gets
    // no completion step, so it cannot bring the guide back.
    if (y != RaisedY) return;
    engine::Ref<YkPaint> self(this);
    slide.OnComplete([self] {
        YkPaint* pad = self.Get();
        engine::SceneObject* popup = s_tutorialPopup.Get();
        if (pad && popup && popup->ActiveInHierarchy()) pad->ShowGuide(true);
    });
}

void YkPaint::OnClick_BrushSlider(float value) {
    engine::PaintController::Instance().BrushSize = value;
    if (engine::Transform* dot = BrushSetting.PreviewTransform.Get()) dot->SetLocalScale({value, value, value});
}

namespace {

void ChooseTool(engine::PaintSurface* surface, engine::ePaintTool tool) {
    engine::PaintController& shared = engine::PaintController::Instance();
    // One place holds the tool in force: the shared controller while it rules, else the pad's own
    // surface. With neither, the choice is dropped.
    if (shared.UseSharedSettings)
        shared.Tool = tool;
    else if (surface)
        surface->Tool = tool;
}

}  // namespace

void YkPaint::OnClick_Brush(bool isOn) {
    if (isOn) ChooseTool(PaintManager.Get(), engine::ePaintTool::Brush);
    ShowGuide(false);
}

void YkPaint::OnClick_Erase(bool isOn) {
    // Switching off picks nothing, so the last chosen tool stays in force.
    if (isOn) ChooseTool(PaintManager.Get(), engine::ePaintTool::Eraser);
    ShowGuide(false);
}

void YkPaint::cleanUp() {
    engine::PaintSurface* surface = PaintManager.Get();
    if (!surface) return;
    surface->ResetDrawingStates();
    surface->ClearTexture();
    // Render comes last so that it works from the cleared texture.
    surface->Render();
}

void YkPaint::OnClick_CleanUp() {
    cleanUp();
    ShowGuide(false);
}

void YkPaint::OnClick_GuildClose(bool active) {
    // Despite its name this passes the flag on: true shows the guide, false hides it.
    ShowGuide(active);
}

void YkPaint::ShowGuide(bool shown) {
    if (engine::SceneObject* guide = PaintGuide.Get()) guide->SetActive(shown);
}

}  // namespace K7v::Yolkara
