// Selectable state and tints.
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

// Turns a control's interactable and pressed flags into a tint on its target graphic. An accepted
// press sets the pressed flag, retints and takes the event system's selection; release and
// disabling clear the flag again.
void Selectable::Awake() {
    if (!_targetGraphic) _targetGraphic.Reset(GetComponent<Graphic>());
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Owner());
}

void Selectable::OnDisable() {
    _pressed = false;
    ApplyTint();
    // A hidden control keeps no selection: a hidden field must not go on taking typed text.
    if (Engine::HasCurrent())
        if (EventSystem& events = EventSystem::Current(); events.SelectedObject() == &Owner())
            events.SetSelectedObject(nullptr);
}

void Selectable::ApplyTint() {
    Graphic* g = _targetGraphic.Get();
    if (!g) return;
    // Disabled wins over pressed, so a control switched off while held shows the disabled tint at
    // once.
    if (!_interactable)
        g->SetTint(DisabledColor);
    else if (_pressed)
        g->SetTint(PressedColor);
    else
        g->SetTint(engine::Color::White());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    ApplyTint();
    EventSystem::Current().SetSelectedObject(&Owner());
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without asking IsInteractable, or a control switched off during the press would stay
    // pressed.
    _pressed = false;
    ApplyTint();
}

}  // namespace engine
