// Pointer reads over the current event system.
#include "engine/ui/Input.h"

#include "engine/ui/EventSystem.h"

namespace engine {

// Asks the current event system afresh on every call and keeps no pointer state of its own; the
// button reads answer false for any button but 0 without asking it.
Vector3 Input::MousePosition() {
    return EventSystem::Current().PointerPosition();
}
bool Input::GetMouseButtonDown(int32_t button) {
    return button == 0 && EventSystem::Current().PrimaryPressedThisFrame();
}
bool Input::GetMouseButton(int32_t button) {
    return button == 0 && EventSystem::Current().PrimaryHeld();
}
bool Input::GetMouseButtonUp(int32_t button) {
    return button == 0 && EventSystem::Current().PrimaryReleasedThisFrame();
}
float Input::MouseScrollDelta() {
    return EventSystem::Current().ScrollDelta();
}

}  // namespace engine
