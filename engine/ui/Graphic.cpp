// Shared drawing and hit testing of graphics.
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Renderer.h"

namespace engine {

RectTransform* Graphic::GetRectTransform() const {
    return Owner().GetRectTransform();
}

static float Cross(Vector2 a, Vector2 b, Vector2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool Graphic::ContainsScreenPoint(Vector2 p) const {
    const RectTransform* rt = GetRectTransform();
    if (!rt) return false;
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // The corners are projected onto the screen, so a card turned about its vertical axis is
    // hit only where it is drawn; a quad turned edge-on has no area and is never hit.
    float s[4];
    for (int i = 0; i < 4; ++i) s[i] = Cross(c[i].XY(), c[(i + 1) % 4].XY(), p);
    const bool allNeg = s[0] <= 0 && s[1] <= 0 && s[2] <= 0 && s[3] <= 0;
    const bool allPos = s[0] >= 0 && s[1] >= 0 && s[2] >= 0 && s[3] >= 0;
    const float area = Cross(c[0].XY(), c[1].XY(), c[2].XY());
    return area != 0.0f && (allNeg || allPos);
}

engine::Color Graphic::DrawColor(const DrawContext& context) const {
    engine::Color c = _color * _tint;
    c.a *= context.Alpha;
    return c;
}

void Graphic::EmitQuad(DrawContext& context, const TexturePtr& texture, Rect local, Rect uv,
                       engine::Color color) const {
    if (local.width <= 0.0f || local.height <= 0.0f || color.a <= 0.0f) return;
    const Transform& t = GetTransform();
    const Vector2 corners[4] = {
        t.TransformPoint({local.x, local.y, 0}).XY(),
        t.TransformPoint({local.x, local.YMax(), 0}).XY(),
        t.TransformPoint({local.XMax(), local.YMax(), 0}).XY(),
        t.TransformPoint({local.XMax(), local.y, 0}).XY(),
    };
    context.Output.DrawQuad(texture, corners, uv, color);
}

}  // namespace engine
