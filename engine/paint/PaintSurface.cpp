// Painting round-capped line segments into the texture, with a one-pixel soft edge.
#include "engine/paint/PaintSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Paints strokes by measuring how far each nearby pixel centre is from a line segment and blending
// by that distance. The stroke calls keep the last point in _last and pass it with the new one to
// PaintSegment, which limits the work to a box around the segment. Tool and width are read for
// every segment, so a change in mid-stroke shows from the next one. Without a texture, painting
// does nothing.
float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float lengthSq = ab.SqrMagnitude();
    // Clamping t to the ends is what makes the caps round. A segment of zero length uses t 0,
    // which avoids dividing by zero and gives a dot.
    const float t = lengthSq > 0.0f ? Mathf::Clamp01(Vector2::Dot(p - a, ab) / lengthSq) : 0.0f;
    return Vector2::Distance(p, a + ab * t);
}

uint8_t ToByte(float v) {
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

void PaintSurface::Awake() {
    // A texture set before Awake is kept with its pixels; a new one is at least 1 by 1.
    if (!_texture) {
        _texture = std::make_shared<Texture>(std::max(TextureWidth, 1), std::max(TextureHeight, 1), Name() + " paint");
        _texture->Fill(ClearColor);
    }
}

ePaintTool PaintSurface::CurrentTool() const {
    const PaintController& shared = PaintController::Instance();
    return shared.UseSharedSettings ? shared.Tool : Tool;
}

float PaintSurface::CurrentBrushSize() const {
    const PaintController& shared = PaintController::Instance();
    return shared.UseSharedSettings ? shared.BrushSize : BrushSize;
}

float PaintSurface::BrushWidthPixels() const {
    // The defaults give 0.15 * 64 = 9.6 pixels; a size of 0.01 would give 0.64 and is raised to 1.
    return std::max(1.0f, CurrentBrushSize() * BrushScale);
}

void PaintSurface::BeginStroke(Vector2 point) {
    _stroking = true;
    _last = point;
    // A segment from the point to itself, so a tap leaves a mark without any movement.
    PaintSegment(point, point);
}

void PaintSurface::ContinueStroke(Vector2 point) {
    // A stroke that was reset (or never begun) picks up here instead of drawing from nowhere.
    if (!_stroking) {
        BeginStroke(point);
        return;
    }
    PaintSegment(_last, point);
    _last = point;
}

void PaintSurface::EndStroke(Vector2 point) {
    if (_stroking) PaintSegment(_last, point);
    _stroking = false;
}

void PaintSurface::ResetDrawingStates() {
    _stroking = false;
}

void PaintSurface::ClearTexture() {
    if (_texture) _texture->Fill(ClearColor);
}

void PaintSurface::Render() {
    if (_texture) _texture->MarkChanged();
}

void PaintSurface::PaintSegment(Vector2 from, Vector2 to) {
    if (!_texture) return;
    const int32_t width = _texture->Width();
    const int32_t height = _texture->Height();
    const float radius = BrushWidthPixels() * 0.5f;
    // The soft edge ends at radius + 0.5, so a margin of radius + 1 holds every pixel that can be
    // touched. Clamping to the texture keeps the writes below in bounds.
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(std::min(from.x, to.x) - radius - 1.0f)));
    const int32_t x1 = std::min(width - 1, static_cast<int32_t>(std::ceil(std::max(from.x, to.x) + radius + 1.0f)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(std::min(from.y, to.y) - radius - 1.0f)));
    const int32_t y1 = std::min(height - 1, static_cast<int32_t>(std::ceil(std::max(from.y, to.y) + radius + 1.0f)));
    // A segment wholly off the texture leaves an empty box.
    if (x0 > x1 || y0 > y1) return;

    const bool erase = CurrentTool() == ePaintTool::Eraser;
    const Color paint = erase ? ClearColor : BrushColor;
    std::vector<uint8_t>& pixels = _texture->MutablePixels();
    for (int32_t y = y0; y <= y1; ++y) {
        // Points count up from the bottom row; the pixels are stored top row first.
        uint8_t* row = pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        for (int32_t x = x0; x <= x1; ++x) {
            const float d = DistanceToSegment({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, from, to);
            // Full within radius - 0.5, then falling to nothing over one pixel. For radius 3, a
            // distance of 2.5 gives 1, 3 gives 0.5 and 3.5 gives 0.
            const float coverage = Mathf::Clamp01(radius + 0.5f - d);
            if (coverage <= 0.0f) continue;
            uint8_t* px = row + static_cast<size_t>(x) * 4;
            const Color dst = Color::FromBytes(px[0], px[1], px[2], px[3]);
            Color out;
            if (erase) {
                // Alpha moves towards ClearColor along with the colour, so a partly covered edge
                // pixel only fades part of the way.
                out = Color::Lerp(dst, paint, coverage);
            } else {
                // Straight-alpha "over": the brush laid on what is there.
                const float a = paint.a * coverage;
                const float outA = a + dst.a * (1.0f - a);
                // Both alphas are zero here, and mix would divide by zero.
                if (outA <= 0.0f) continue;
                auto mix = [&](float s, float d2) { return (s * a + d2 * dst.a * (1.0f - a)) / outA; };
                out = {mix(paint.r, dst.r), mix(paint.g, dst.g), mix(paint.b, dst.b), outA};
            }
            px[0] = ToByte(out.r);
            px[1] = ToByte(out.g);
            px[2] = ToByte(out.b);
            px[3] = ToByte(out.a);
        }
    }
}

}  // namespace engine
