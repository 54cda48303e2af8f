// Drawing the props as one element of the UI tree.
#include "engine/props/PropView.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/ui/Renderer.h"

namespace engine {

// Draws the props as one graphic of the UI tree: the view's rectangle becomes the area the cameras
// map to, then the collected quads go to the output in their sorted order. That area is shared by
// the cameras, so it is set on enabling, in LateUpdate and again before drawing.
PropView::PropView() {
    // It covers the whole reference area; a tap must reach what lies under it.
    SetRaycastTarget(false);
}

Rect PropView::ViewRect() const {
    const RectTransform* rt = GetRectTransform();
    if (!rt) return Camera::ScreenRect();
    Vector3 c[4];
    rt->GetWorldCorners(c);
    const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    const float x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    const float y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

void PropView::UpdateScreenRect() const {
    const Rect r = ViewRect();
    // An empty rectangle would leave the cameras nothing to map to, so the last usable one stays.
    if (r.width > 0.0f && r.height > 0.0f) Camera::SetScreenRect(r);
}

Camera* PropView::TargetCamera() const {
    if (Camera* camera = ViewCamera.Get(); camera && camera->IsActiveAndEnabled()) return camera;
    return Camera::Main();
}

void PropView::OnEnable() {
    UpdateScreenRect();
}

void PropView::LateUpdate() {
    UpdateScreenRect();
}

void PropView::Draw(DrawContext& context) {
    UpdateScreenRect();
    const Camera* camera = TargetCamera();
    if (!camera) return;
    CollectPropQuads(*camera, _quads);
    const engine::Color tint = Color() * Tint();
    for (const PropQuad& q : _quads) {
        engine::Color c = q.Tint * tint;
        c.a *= context.Alpha;
        if (c.a > 0.0f) context.Output.DrawQuad(q.Texture, q.Corners, q.Uv, c);
    }
    // Keeps the vector's room but lets go of the textures the quads hold.
    _quads.clear();
}

}  // namespace engine
