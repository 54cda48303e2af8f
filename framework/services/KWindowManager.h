// The framework's window manager: the two screen canvases (windows on the base one, later
// content on the post one), the full-screen fade image, and the choice of canvas for a piece of
// user interface. The windows themselves, the message box and the fade routine build on this.
#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "framework/runtime/KTypeName.h"
#include "framework/services/KSingleton.h"

namespace engine {
class RectTransform;
}

namespace K7v {

class KWindowManager : public KSingleton<KWindowManager> {
public:
    // Set in the scene. The screens animate the fade image's alpha directly around a switch.
    engine::Ref<engine::Image> _fade_image;
    // Parent of every window; when not set in the scene, the canvas on the manager's own object.
    engine::Ref<engine::Canvas> BaseCanvas;
    // Drawn after the windows.
    engine::Ref<engine::Canvas> PostCanvas;

    // Makes rectTM a child of PostCanvas for canvasType 1 and of BaseCanvas for any other value.
    virtual void MoveToCanvas(engine::RectTransform* rectTM, int32_t canvasType);

protected:
    void Awake() override;
};

}  // namespace K7v

K7V_TYPE_NAME(K7v::KWindowManager, "K7v.KWindowManager")
