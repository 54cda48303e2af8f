// The frame-rate read-out and the spinner.
#include "game/screens/YkFpsInfo.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

namespace K7v::Yolkara {

// Two independent components stepped once a frame: one averages the frame time into a text, the
// other adds to its object's y angle.
void YkFpsInfo::Awake() {
    if (!FpsText) FpsText = GetComponent<engine::Text>();
}

void YkFpsInfo::Update() {
    engine::Text* text = FpsText.Get();
    if (!text) return;
    const engine::Engine& engine = engine::Engine::Current();
    if (engine.TimeScale() == 0.0f) {
        text->SetText("Pause");
        return;
    }
    // Each frame moves the average a tenth of the way. From 0 at a steady 0.02 s it goes 0.002,
    // 0.0038 and so on, so the first readings are far too high before it settles at 50.
    _deltaTime += (engine.DeltaTime() - _deltaTime) * 0.1f;
    // Frames of zero length at the start leave the average at 0, which must not be divided by.
    if (_deltaTime <= 0.0f) return;
    text->SetText(std::to_string(static_cast<int32_t>(1.0f / _deltaTime)) + " Fps");
}

void Rotate::Start() {
    angle = GetTransform().LocalEulerAngles();
}

void Rotate::Update() {
    angle.y += engine::Engine::Current().DeltaTime() * 100.0f;
    GetTransform().SetLocalEulerAngles(angle);
}

}  // namespace K7v::Yolkara
