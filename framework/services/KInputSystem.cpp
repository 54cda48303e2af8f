// The frame step of the touch events over the engine's pointer state.
#include "framework/services/KInputSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KEvents.h"

namespace K7v {

// Turns the engine's pointer state into global events once per frame and keeps the results for the
// static queries. Awake makes the newest component the instance. Update stores position and
// movement, and their queries return what the last Update left, even while the component is
// disabled; MouseScroll asks the engine directly.
void KInputSystem::Awake() {
    s_instance = engine::Ref<KInputSystem>(this);
}

void KInputSystem::Update() {
    _mousePosition = engine::Input::MousePosition();
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    // Off the screen the step ends before the button tests, so nothing fires.
    // _prevMouseDownPosition stays as it was, so movement after a return counts from the last
    // point on the screen.
    if (_mousePosition.x < 0.0f || _mousePosition.y < 0.0f || _mousePosition.x > width || _mousePosition.y > height) {
        _mouseMovement = engine::Vector3::Zero();
        return;
    }
    if (engine::Input::GetMouseButtonDown(0)) {
        _mouseDownPosition = _mousePosition;
        // Makes the movement of the press frame zero, so a pointer that jumps to its press point
        // fires no drag.
        _prevMouseDownPosition = _mousePosition;
        KEventHandler::ExecuteEvent(KEvents::OnTouchDown);
    }
    _mouseMovement = _mousePosition - _prevMouseDownPosition;
    _prevMouseDownPosition = _mousePosition;
    if (engine::Input::GetMouseButton(0) && _mouseMovement.Magnitude() > 0.0f)
        KEventHandler::ExecuteEvent(KEvents::OnTouchDrag);
    if (engine::Input::GetMouseButtonUp(0)) {
        KEventHandler::ExecuteEvent(KEvents::OnTouchUp);
        // ClickSqrDistance is about 1e-10, so in whole pixels only a release exactly on the press
        // point counts: one pixel off gives 1.
        if ((_mousePosition - _mouseDownPosition).SqrMagnitude() < ClickSqrDistance)
            KEventHandler::ExecuteEvent(KEvents::OnTouchClick);
    }
}

engine::Vector3 KInputSystem::MousePosition() {
    const KInputSystem* self = Instance();
    return self ? self->_mousePosition : engine::Vector3::Zero();
}

engine::Vector3 KInputSystem::MouseMovement() {
    const KInputSystem* self = Instance();
    return self ? self->_mouseMovement : engine::Vector3::Zero();
}

bool KInputSystem::IsActive() {
    const KInputSystem* self = Instance();
    return self && self->GetSceneObject()->ActiveInHierarchy() && self->Enabled();
}

bool KInputSystem::IsMouseMoved() {
    return MouseMovement().Magnitude() != 0.0f;
}

bool KInputSystem::IsPointerOverUI() {
    const engine::Vector3 p = MousePosition();
    return IsPointerOverUIObject({p.x, p.y});
}

float KInputSystem::MouseScroll() {
    return IsActive() ? engine::Input::MouseScrollDelta() : 0.0f;
}

bool KInputSystem::IsPointerOverUIObject(engine::Vector2 touchPos) {
    return !engine::EventSystem::Current().RaycastAll(touchPos).empty();
}

}  // namespace K7v
