// Feeds a paint surface from the pointer: a press on the raw image that shows the surface
// begins a stroke, every drag continues it and the release ends it. Only the pointer that
// began a stroke paints until it lets go.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/paint/PaintSurface.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class RawImage;

class PaintDragInput : public Component,
                       public IPointerDownHandler,
                       public IInitializePotentialDragHandler,
                       public IDragHandler,
                       public IPointerUpHandler {
public:
    // The surface painted on; when unset, the one on this object.
    Ref<PaintSurface> Surface;

    // The point of the surface's texture (pixels, y up) under a screen point, through the raw
    // image's rectangle and UV rectangle.
    Vector2 ScreenToTexture(Vector2 screen) const;

    void OnPointerDown(PointerEventData& data) override;
    // Painting follows the finger from the first pixel, with no drag threshold.
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

protected:
    // Shows the surface's texture on the raw image when the raw image has none.
    void Start() override;
    void OnDisable() override;

private:
    PaintSurface* Target() const;

    int32_t _pointerId = 0;
    bool _painting = false;
};

}  // namespace engine
