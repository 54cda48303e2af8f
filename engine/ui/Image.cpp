// Image geometry: simple, nine-sliced and filled quads.
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/Renderer.h"

namespace engine {

// Turns an image's settings into textured quads or a triangle fan. Draw settles the colour and
// rectangle once and hands them to the drawing for the type; the simple, sliced and straight fills
// end in EmitQuad, while the radial fill builds its own vertices. They share SpriteUv, which
// divides the sprite's pixel rectangle by the texture size, so x 64 in a 256 wide texture becomes
// 0.25. Without a sprite, a texture or a nonzero texture size it gives the full 0 to 1 range,
// which also avoids dividing by zero.
Rect Image::SpriteUv() const {
    if (!_sprite || !_sprite->Tex || _sprite->Tex->Width() == 0 || _sprite->Tex->Height() == 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(_sprite->Tex->Width());
    const float h = static_cast<float>(_sprite->Tex->Height());
    const Rect& r = _sprite->PixelRect;
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

void Image::Draw(DrawContext& context) {
    const RectTransform* rt = GetRectTransform();
    if (!rt) return;
    const engine::Color color = DrawColor(context);
    if (color.a <= 0.0f) return;
    const Rect rect = rt->GetRect();
    switch (_type) {
        case eType::Sliced:
            DrawSliced(context, rect, color);
            break;
        case eType::Filled:
            DrawFilled(context, rect, color);
            break;
        case eType::Simple:
            EmitQuad(context, _sprite ? _sprite->Tex : nullptr, rect, SpriteUv(), color);
            break;
    }
}

void Image::Prepare(DrawContext& context, std::vector<TexturePtr>& pictures) {
    (void)context;
    if (_sprite && _sprite->Tex) pictures.push_back(_sprite->Tex);
}

// Cuts the rectangle and the sprite at matching border lines and draws the nine pieces. Border
// holds left, bottom, right and top in x, y, z and w. Without a texture or a border there is
// nothing to cut, so one quad does.
void Image::DrawSliced(DrawContext& context, Rect rect, engine::Color color) {
    const TexturePtr tex = _sprite ? _sprite->Tex : nullptr;
    const Vector4 b = _sprite ? _sprite->Border : Vector4{};
    if (!tex || (b.x == 0 && b.y == 0 && b.z == 0 && b.w == 0)) {
        EmitQuad(context, tex, rect, SpriteUv(), color);
        return;
    }
    // Borders are sprite pixels; at 100 pixels per unit one pixel is one canvas unit.
    const float unit = 100.0f / (_sprite->PixelsPerUnit > 0 ? _sprite->PixelsPerUnit : 100.0f);
    // A 20 pixel border at 200 pixels per unit becomes 20 * 0.5 = 10 canvas units.
    float l = b.x * unit, bo = b.y * unit, r = b.z * unit, t = b.w * unit;
    // A rectangle smaller than its borders shrinks them in proportion instead of folding over.
    if (l + r > rect.width && l + r > 0) {
        // Borders of 30 and 30 in a width of 40 are scaled by 40 / 60 to 20 each, leaving no
        // middle to stretch.
        const float k = rect.width / (l + r);
        l *= k;
        r *= k;
    }
    if (bo + t > rect.height && bo + t > 0) {
        const float k = rect.height / (bo + t);
        bo *= k;
        t *= k;
    }
    const Rect uv = SpriteUv();
    const float tw = static_cast<float>(tex->Width());
    const float th = static_cast<float>(tex->Height());
    const float xs[4] = {rect.x, rect.x + l, rect.XMax() - r, rect.XMax()};
    const float ys[4] = {rect.y, rect.y + bo, rect.YMax() - t, rect.YMax()};
    // Texture cuts use the raw border pixels, not the scaled or shrunk sizes, so a shrunk corner
    // still shows its whole piece of the sprite.
    const float us[4] = {uv.x, uv.x + b.x / tw, uv.XMax() - b.z / tw, uv.XMax()};
    const float vs[4] = {uv.y, uv.y + b.y / th, uv.YMax() - b.w / th, uv.YMax()};
    // Pieces without width or height, as when one border is zero, are dropped by EmitQuad.
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix)
            EmitQuad(context, tex, Rect::MinMax({xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]}),
                     Rect::MinMax({us[ix], vs[iy]}, {us[ix + 1], vs[iy + 1]}), color);
}

// Crops the rectangle and the texture by the same fraction, so the picture is uncovered rather
// than squeezed. Sprite borders play no part here.
void Image::DrawFilled(DrawContext& context, Rect rect, engine::Color color) {
    if (_fillAmount <= 0.0f) return;
    if (_fillMethod == eFillMethod::Radial360) {
        DrawRadial(context, rect, color);
        return;
    }
    Rect uv = SpriteUv();
    const float f = _fillAmount;
    if (_fillMethod == eFillMethod::Horizontal) {
        const float w = rect.width * f;
        const float uw = uv.width * f;
        if (_fillOrigin == eOrigin::Right) {
            // The right edge must be read before the width is overwritten below: at a quarter of
            // 200 the strip is 50 wide and starts 150 in.
            rect.x = rect.XMax() - w;
            uv.x = uv.XMax() - uw;
        }
        rect.width = w;
        uv.width = uw;
    } else {
        const float h = rect.height * f;
        const float vh = uv.height * f;
        if (_fillOrigin == eOrigin::Top) {
            rect.y = rect.YMax() - h;
            uv.y = uv.YMax() - vh;
        }
        rect.height = h;
        uv.height = vh;
    }
    EmitQuad(context, _sprite ? _sprite->Tex : nullptr, rect, uv, color);
}

void Image::DrawRadial(DrawContext& context, Rect rect, engine::Color color) {
    // A pie from the centre: the start ray points at the origin side, the sweep covers
    // FillAmount of a full turn; the outline follows the rectangle's edges and corners.
    const Vector2 c = rect.Center();
    const float hx = rect.width * 0.5f;
    const float hy = rect.height * 0.5f;
    // The vertex mapping below divides by the width and height, so an empty rectangle has to stop
    // here.
    if (hx <= 0 || hy <= 0) return;
    float start = 270.0f;
    switch (_fillOrigin) {
        case eOrigin::Bottom:
            start = 270.0f;
            break;
        case eOrigin::Right:
            start = 0.0f;
            break;
        case eOrigin::Top:
            start = 90.0f;
            break;
        case eOrigin::Left:
            start = 180.0f;
            break;
    }
    // Angles grow counterclockwise from the right, so a clockwise fill sweeps through negative
    // degrees.
    const float sweep = 360.0f * _fillAmount * (_fillClockwise ? -1.0f : 1.0f);
    // Finds where a ray from the centre leaves the rectangle: the nearer of its crossings with a
    // vertical and a horizontal edge. The huge value stands for a ray parallel to that edge. With
    // half sizes 100 and 50, a ray at 45 degrees meets the top first, at (50, 50) from the centre.
    auto onEdge = [&](float deg) {
        const float a = deg * Mathf::Deg2Rad;
        const float dx = std::cos(a), dy = std::sin(a);
        const float tx = std::fabs(dx) > 1e-6f ? hx / std::fabs(dx) : 1e30f;
        const float ty = std::fabs(dy) > 1e-6f ? hy / std::fabs(dy) : 1e30f;
        const float t = std::min(tx, ty);
        return Vector2{c.x + dx * t, c.y + dy * t};
    };
    std::vector<Vector2> outline{onEdge(start)};
    // Corner directions lie at the angles of the rectangle's diagonals.
    const float diag = std::atan2(hy, hx) * Mathf::Rad2Deg;
    const float corners[4] = {diag, 180.0f - diag, 180.0f + diag, 360.0f - diag};
    // Walk the sweep through every corner it passes.
    std::vector<float> angles;
    // Start plus sweep can run from -360 to 630 degrees, so the corner angles are repeated over
    // enough turns to cover it.
    for (int turn = -2; turn <= 2; ++turn)
        for (float k : corners) angles.push_back(k + 360.0f * static_cast<float>(turn));
    std::sort(angles.begin(), angles.end());
    // The outline must follow the sweep, since the fan joins neighbouring points.
    if (sweep < 0) std::reverse(angles.begin(), angles.end());
    for (float a : angles) {
        // Strict comparisons leave out a corner lying exactly on either end, as both ends are
        // added separately.
        const bool inside = sweep < 0 ? (a < start && a > start + sweep) : (a > start && a < start + sweep);
        if (inside) outline.push_back(onEdge(a));
    }
    outline.push_back(onEdge(start + sweep));

    const Rect uv = SpriteUv();
    const Transform& tr = GetTransform();
    auto vertex = [&](Vector2 p) {
        const Vector2 n{(p.x - rect.x) / rect.width, (p.y - rect.y) / rect.height};
        return UiVertex{tr.TransformPoint({p.x, p.y, 0}).XY(), {uv.x + n.x * uv.width, uv.y + n.y * uv.height}, color};
    };
    std::vector<UiVertex> vertices{vertex(c)};
    for (Vector2 p : outline) vertices.push_back(vertex(p));
    std::vector<int32_t> indices;
    // Fans out from the centre at index 0. A clockwise quarter of a square from the bottom has
    // outline angles 270, 225 and 180, giving triangles 0-1-2 and 0-2-3.
    for (int32_t i = 1; i + 1 < static_cast<int32_t>(vertices.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
    context.Output.DrawTriangles(_sprite ? _sprite->Tex : nullptr, vertices, indices);
}

}  // namespace engine
