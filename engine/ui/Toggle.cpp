// Toggle value and mark.
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::Awake() {
    Selectable::Awake();
    ShowMark();
}

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    _isOn = on;
    ShowMark();
    OnValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    ShowMark();
}

void Toggle::ShowMark() {
    // The mark fades through its tint, so tweens of its colour keep working.
    if (Graphic* m = _mark.Get()) m->SetTint(engine::Color{1, 1, 1, _isOn ? 1.0f : 0.0f});
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

}  // namespace engine
