// The props inside the UI: a graphic that draws every prop quad through the main camera at its own
// place in the canvas's draw order, so what comes before it in the tree lies under the props and
// what comes after lies over them.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/props/Camera.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

class PropView : public Graphic {
public:
    // Null: the main camera.
    Ref<Camera> ViewCamera;

    PropView();

    // The screen pixels the cameras map to: this element's own rectangle. Sized to the canvas's
    // reference area and centred, it keeps the props against the UI around them at any window
    // shape, whatever the canvas adds beyond that area.
    Rect ViewRect() const;
    void Draw(DrawContext& context) override;

protected:
    void OnEnable() override;
    // Game code turns UI positions into world points during the frame; the mapping is kept
    // current for it and not only while drawing.
    void LateUpdate() override;

private:
    void UpdateScreenRect() const;
    Camera* TargetCamera() const;

    std::vector<PropQuad> _quads;  // kept between frames so drawing reuses its room
};

}  // namespace engine
