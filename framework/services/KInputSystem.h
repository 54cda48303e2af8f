// The pointer as the framework's global touch events: once per frame it reads the primary
// pointer, keeps its position and movement, and fires "OnTouchDown", "OnTouchDrag", "OnTouchUp"
// and "OnTouchClick" through the event handler. It also answers whether the pointer is over UI.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace K7v {

class KInputSystem : public engine::Component {
public:
    // The component created last.
    static KInputSystem* Instance() { return s_instance.Get(); }

    // Each refers to Instance; with none they read as zero or false.
    static engine::Vector3 MousePosition();
    static engine::Vector3 MouseMovement();
    static bool IsActive();
    static bool IsMouseMoved();
    static bool IsPointerOverUI();
    // The wheel's vertical delta of this frame while active, else 0.
    static float MouseScroll();
    // Whether a UI raycast at the point (screen pixels) hits at least one element.
    static bool IsPointerOverUIObject(engine::Vector2 touchPos);

    // A release this close to its press (squared distance) is a click.
    static constexpr float ClickSqrDistance = 9.9999994e-11f;

protected:
    void Awake() override;
    void Update() override;

private:
    static inline engine::Ref<KInputSystem> s_instance;

    engine::Vector3 _mousePosition;
    engine::Vector3 _mouseMovement;
    engine::Vector3 _mouseDownPosition;
    engine::Vector3 _prevMouseDownPosition;
};

}  // namespace K7v
