// Recording, comparing and replaying one frame's draws.
#include "engine/ui/FrameRecorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

void FrameRecorder::Recording::Reset() {
    Commands.clear();
    Vertices.clear();
    Indices.clear();
    Textures.clear();
    Versions.clear();
}

void FrameRecorder::BeginFrame(Color clear) {
    _current.Reset();
    _current.Width = _target->Width();
    _current.Height = _target->Height();
    _current.Background = clear;
}

void FrameRecorder::SetClip(std::optional<Rect> screenRect) {
    Command c;
    c.Kind = screenRect ? Command::eKind::Clip : Command::eKind::NoClip;
    if (screenRect) c.Area = *screenRect;
    _current.Commands.push_back(c);
}

uint32_t FrameRecorder::AddTexture(const TexturePtr& texture) {
    if (!texture) return NoTexture;
    _current.Textures.push_back(texture);
    _current.Versions.push_back(texture->Version());
    return static_cast<uint32_t>(_current.Textures.size() - 1);
}

void FrameRecorder::DrawTriangles(const TexturePtr& texture, std::span<const UiVertex> vertices,
                                  std::span<const int32_t> indices) {
    Command c;
    c.Kind = Command::eKind::Triangles;
    c.TextureIndex = AddTexture(texture);
    c.FirstVertex = static_cast<uint32_t>(_current.Vertices.size());
    c.VertexCount = static_cast<uint32_t>(vertices.size());
    c.FirstIndex = static_cast<uint32_t>(_current.Indices.size());
    c.IndexCount = static_cast<uint32_t>(indices.size());
    _current.Vertices.insert(_current.Vertices.end(), vertices.begin(), vertices.end());
    _current.Indices.insert(_current.Indices.end(), indices.begin(), indices.end());
    _current.Commands.push_back(c);
}

void FrameRecorder::DrawQuad(const TexturePtr& texture, const Vector2 corners[4], Rect uv, Color color) {
    Command c;
    c.Kind = Command::eKind::Quad;
    c.TextureIndex = AddTexture(texture);
    c.Area = uv;
    c.Tint = color;
    std::copy(corners, corners + 4, c.Corners);
    _current.Commands.push_back(c);
}

namespace {

// Moves and fades finer than these cannot be seen, and a gauge easing towards its value moves
// by less every frame; a frame is drawn again once the change since the one drawn adds up.
constexpr float PixelQuantum = 0.25f;

bool Near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance;  // false for NaN: drawn again
}

bool Near(Vector2 a, Vector2 b, Vector2 tolerance) {
    return Near(a.x, b.x, tolerance.x) && Near(a.y, b.y, tolerance.y);
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

bool SameBytes(const Color& a, const Color& b) {
    return Byte(a.r) == Byte(b.r) && Byte(a.g) == Byte(b.g) && Byte(a.b) == Byte(b.b) && Byte(a.a) == Byte(b.a);
}

}  // namespace

Vector2 FrameRecorder::UvQuantum(const Recording& r, uint32_t textureIndex) {
    if (textureIndex == NoTexture) return {0.0f, 0.0f};
    const Texture& t = *r.Textures[textureIndex];
    return {PixelQuantum / static_cast<float>(std::max(t.Width(), 1)),
            PixelQuantum / static_cast<float>(std::max(t.Height(), 1))};
}

bool FrameRecorder::SameCommand(const Recording& a, const Command& x, const Recording& b, const Command& y) {
    if (x.Kind != y.Kind || (x.TextureIndex == NoTexture) != (y.TextureIndex == NoTexture)) return false;
    if (x.TextureIndex != NoTexture && (a.Textures[x.TextureIndex].get() != b.Textures[y.TextureIndex].get() ||
                                        a.Versions[x.TextureIndex] != b.Versions[y.TextureIndex]))
        return false;
    const Vector2 pixel{PixelQuantum, PixelQuantum};
    switch (x.Kind) {
        case Command::eKind::NoClip:
            return true;
        case Command::eKind::Clip:
            return Near(x.Area.Min(), y.Area.Min(), pixel) && Near(x.Area.Max(), y.Area.Max(), pixel);
        case Command::eKind::Quad: {
            // A texture rectangle that slides moves the picture by its change times the size
            // the picture is shown at, whatever the texture's own size.
            const float shownWidth = std::hypot(x.Corners[3].x - x.Corners[0].x, x.Corners[3].y - x.Corners[0].y);
            const float shownHeight = std::hypot(x.Corners[1].x - x.Corners[0].x, x.Corners[1].y - x.Corners[0].y);
            const Vector2 uv{PixelQuantum / std::max(shownWidth, 1.0f), PixelQuantum / std::max(shownHeight, 1.0f)};
            for (int i = 0; i < 4; ++i)
                if (!Near(x.Corners[i], y.Corners[i], pixel)) return false;
            return Near(x.Area.Min(), y.Area.Min(), uv) && Near(x.Area.Max(), y.Area.Max(), uv) &&
                   SameBytes(x.Tint, y.Tint);
        }
        case Command::eKind::Triangles: {
            if (x.VertexCount != y.VertexCount || x.IndexCount != y.IndexCount) return false;
            const Vector2 uv = UvQuantum(a, x.TextureIndex);
            for (uint32_t i = 0; i < x.VertexCount; ++i) {
                const UiVertex& v = a.Vertices[x.FirstVertex + i];
                const UiVertex& w = b.Vertices[y.FirstVertex + i];
                if (!Near(v.Position, w.Position, pixel) || !Near(v.Uv, w.Uv, uv) || !SameBytes(v.Tint, w.Tint))
                    return false;
            }
            return std::equal(a.Indices.begin() + x.FirstIndex, a.Indices.begin() + x.FirstIndex + x.IndexCount,
                              b.Indices.begin() + y.FirstIndex);
        }
    }
    return false;
}

bool FrameRecorder::SameAsShown() const {
    const Recording& a = _current;
    const Recording& b = _shown;
    if (!_hasShown || a.Width != b.Width || a.Height != b.Height || !SameBytes(a.Background, b.Background) ||
        a.Commands.size() != b.Commands.size())
        return false;
    for (size_t i = 0; i < a.Commands.size(); ++i)
        if (!SameCommand(a, a.Commands[i], b, b.Commands[i])) return false;
    return true;
}

void FrameRecorder::Replay() const {
    Renderer& out = *_target;
    const Recording& r = _current;
    static const TexturePtr None;
    out.BeginFrame(r.Background);
    for (const Command& c : r.Commands) {
        const TexturePtr& texture = c.TextureIndex == NoTexture ? None : r.Textures[c.TextureIndex];
        switch (c.Kind) {
            case Command::eKind::Clip:
                out.SetClip(c.Area);
                break;
            case Command::eKind::NoClip:
                out.SetClip(std::nullopt);
                break;
            case Command::eKind::Quad:
                out.DrawQuad(texture, c.Corners, c.Area, c.Tint);
                break;
            case Command::eKind::Triangles:
                out.DrawTriangles(texture, std::span<const UiVertex>(r.Vertices).subspan(c.FirstVertex, c.VertexCount),
                                  std::span<const int32_t>(r.Indices).subspan(c.FirstIndex, c.IndexCount));
                break;
        }
    }
    out.EndFrame();
}

void FrameRecorder::Shown() {
    std::swap(_current, _shown);
    _current.Reset();
    _hasShown = true;
}

}  // namespace engine
