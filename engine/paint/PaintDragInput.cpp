// Pointer positions to texture points, and the stroke calls they make.
#include "engine/paint/PaintDragInput.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RawImage.h"

namespace engine {

// Turns pointer events into strokes on the target surface. A press claims the input by setting
// _painting and storing the pointer id, and drags and releases are dropped unless both match.
// Positions pass through ScreenToTexture before they reach the surface. The target is looked up
// again on every call, so callers must handle null.
PaintSurface* PaintDragInput::Target() const {
    if (PaintSurface* s = Surface.Get()) return s;
    return GetComponent<PaintSurface>();
}

void PaintDragInput::Start() {
    PaintSurface* surface = Target();
    RawImage* image = GetComponent<RawImage>();
    if (surface && image && !image->GetTexture()) image->SetTexture(surface->GetTexture());
}

void PaintDragInput::OnDisable() {
    // Drops the stroke without painting a last segment. Clearing _painting also makes a late drag
    // or release do nothing.
    if (_painting)
        if (PaintSurface* surface = Target()) surface->ResetDrawingStates();
    _painting = false;
}

// Screen point to local point, to a fraction of the rectangle, to UV, to pixels. The result is not
// clamped, so a drag outside the image gives points off the texture. Without a surface, texture or
// rectangle it is (0, 0).
Vector2 PaintDragInput::ScreenToTexture(Vector2 screen) const {
    PaintSurface* surface = Target();
    RectTransform* rt = Owner().GetRectTransform();
    if (!surface || !surface->GetTexture() || !rt) return {};
    const Vector3 local = rt->InverseTransformPoint({screen.x, screen.y, 0.0f});
    const Rect r = rt->GetRect();
    const Vector2 n{r.width != 0.0f ? (local.x - r.x) / r.width : 0.0f,
                    r.height != 0.0f ? (local.y - r.y) / r.height : 0.0f};
    const RawImage* image = GetComponent<RawImage>();
    const Rect uv = image ? image->UvRect() : Rect{0, 0, 1, 1};
    const auto& texture = *surface->GetTexture();
    return {(uv.x + n.x * uv.width) * static_cast<float>(texture.Width()),
            (uv.y + n.y * uv.height) * static_cast<float>(texture.Height())};
}

void PaintDragInput::OnPointerDown(PointerEventData& data) {
    if (_painting) return;
    PaintSurface* surface = Target();
    if (!surface) return;
    _painting = true;
    _pointerId = data.PointerId;
    surface->BeginStroke(ScreenToTexture(data.Position));
}

void PaintDragInput::OnInitializePotentialDrag(PointerEventData& data) {
    data.UseDragThreshold = false;
}

void PaintDragInput::OnDrag(PointerEventData& data) {
    if (!_painting || data.PointerId != _pointerId) return;
    if (PaintSurface* surface = Target()) surface->ContinueStroke(ScreenToTexture(data.Position));
}

void PaintDragInput::OnPointerUp(PointerEventData& data) {
    if (!_painting || data.PointerId != _pointerId) return;
    // Cleared before the lookup, so a release frees the input even when the surface is gone.
    _painting = false;
    if (PaintSurface* surface = Target()) surface->EndStroke(ScreenToTexture(data.Position));
}

}  // namespace engine
