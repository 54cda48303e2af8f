// Recording, comparing and replaying one frame's draws.
#include "engine/ui/FrameRecorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

FrameRecorder::FrameRecorder(Renderer& target) : _target(&target) {
    _current.Reserve();
    _shown.Reserve();
}

void FrameRecorder::Recording::Reserve() {
    Commands.reserve(4096);
    Vertices.reserve(1024);
    Indices.reserve(1536);
    Textures.reserve(4096);
    Versions.reserve(4096);
}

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

// A renderer drawing by the processor snaps a picture's edges to the nearest whole pixel (y, which
// runs up, as counted down from the top) and a clip out to whole pixels. Within a quantum, an
// edge that snaps elsewhere still draws other pixels: a card shaken by a fifth of a pixel across
// a half is drawn again, so that a frame drawn in parts shows what a whole one would.
bool SameCorner(Vector2 a, Vector2 b) {
    return Near(a, b, {PixelQuantum, PixelQuantum}) && std::lround(a.x) == std::lround(b.x) &&
           std::ceil(a.y - 0.5f) == std::ceil(b.y - 0.5f);
}

bool SameClip(const Rect& a, const Rect& b) {
    const Vector2 pixel{PixelQuantum, PixelQuantum};
    return Near(a.Min(), b.Min(), pixel) && Near(a.Max(), b.Max(), pixel) && std::floor(a.x) == std::floor(b.x) &&
           std::ceil(a.YMax()) == std::ceil(b.YMax()) && std::ceil(a.width) == std::ceil(b.width) &&
           std::ceil(a.height) == std::ceil(b.height);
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

bool FrameRecorder::SamePicture(const Recording& a, const Command& x, const Recording& b, const Command& y) {
    if (x.Kind != y.Kind || (x.TextureIndex == NoTexture) != (y.TextureIndex == NoTexture)) return false;
    return x.TextureIndex == NoTexture || (a.Textures[x.TextureIndex].get() == b.Textures[y.TextureIndex].get() &&
                                           a.Versions[x.TextureIndex] == b.Versions[y.TextureIndex]);
}

bool FrameRecorder::CloseTriangles(const Recording& a, const Command& x, const Recording& b, const Command& y,
                                   Vector2 move, bool (*close)(const Color&, const Color&)) {
    if (x.VertexCount != y.VertexCount || x.IndexCount != y.IndexCount) return false;
    const Vector2 uv = UvQuantum(a, x.TextureIndex);
    for (uint32_t i = 0; i < x.VertexCount; ++i) {
        const UiVertex& v = a.Vertices[x.FirstVertex + i];
        const UiVertex& w = b.Vertices[y.FirstVertex + i];
        if (!Near(v.Position, w.Position, move) || !Near(v.Uv, w.Uv, uv) || !close(v.Tint, w.Tint)) return false;
    }
    return std::equal(a.Indices.begin() + x.FirstIndex, a.Indices.begin() + x.FirstIndex + x.IndexCount,
                      b.Indices.begin() + y.FirstIndex);
}

bool FrameRecorder::SameCommand(const Recording& a, const Command& x, const Recording& b, const Command& y) {
    if (!SamePicture(a, x, b, y)) return false;
    switch (x.Kind) {
        case Command::eKind::NoClip:
            return true;
        case Command::eKind::Clip:
            return SameClip(x.Area, y.Area);
        case Command::eKind::Quad: {
            // A texture rectangle that slides moves the picture by its change times the size
            // the picture is shown at, whatever the texture's own size.
            const float shownWidth = std::hypot(x.Corners[3].x - x.Corners[0].x, x.Corners[3].y - x.Corners[0].y);
            const float shownHeight = std::hypot(x.Corners[1].x - x.Corners[0].x, x.Corners[1].y - x.Corners[0].y);
            const Vector2 uv{PixelQuantum / std::max(shownWidth, 1.0f), PixelQuantum / std::max(shownHeight, 1.0f)};
            for (int i = 0; i < 4; ++i)
                if (!SameCorner(x.Corners[i], y.Corners[i])) return false;
            return Near(x.Area.Min(), y.Area.Min(), uv) && Near(x.Area.Max(), y.Area.Max(), uv) &&
                   SameBytes(x.Tint, y.Tint);
        }
        case Command::eKind::Triangles:
            return CloseTriangles(a, x, b, y, {PixelQuantum, PixelQuantum}, SameBytes);
    }
    return false;
}

namespace {

// A slight change moves each corner by this much at most (a sway of two pixels a frame is a
// hand's width in three seconds) and changes each colour byte by at most SlightSteps (a fade
// over a second takes less than five a frame).
constexpr float SlightMove = 2.0f;
constexpr int SlightSteps = 6;

bool SlightlyRecoloured(const Color& a, const Color& b) {
    auto close = [](float x, float y) { return std::abs(int{Byte(x)} - int{Byte(y)}) <= SlightSteps; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

}  // namespace

bool FrameRecorder::SlightlyChanged(const Recording& a, const Command& x, const Recording& b, const Command& y) {
    if (!SamePicture(a, x, b, y)) return false;
    const Vector2 move{SlightMove, SlightMove};
    if (x.Kind == Command::eKind::Quad) {
        for (int i = 0; i < 4; ++i)
            if (!Near(x.Corners[i], y.Corners[i], move)) return false;
        // The same part of the picture, within a quarter of its texels.
        const Vector2 uv = UvQuantum(a, x.TextureIndex);
        return Near(x.Area.Min(), y.Area.Min(), uv) && Near(x.Area.Max(), y.Area.Max(), uv) &&
               SlightlyRecoloured(x.Tint, y.Tint);
    }
    return x.Kind == Command::eKind::Triangles && CloseTriangles(a, x, b, y, move, SlightlyRecoloured);
}

Rect FrameRecorder::Bounds(const Recording& r, const Command& c) {
    Vector2 lo{INFINITY, INFINITY};
    Vector2 hi{-INFINITY, -INFINITY};
    auto add = [&](Vector2 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    if (c.Kind == Command::eKind::Quad)
        for (const Vector2& p : c.Corners) add(p);
    else if (c.Kind == Command::eKind::Triangles)
        for (uint32_t i = 0; i < c.VertexCount; ++i) add(r.Vertices[c.FirstVertex + i].Position);
    if (!(lo.x <= hi.x && lo.y <= hi.y)) return {};
    return Rect::MinMax(lo, hi);
}

namespace {

// Areas closer than this are drawn as one: each area costs a pass over the frame's draws.
constexpr float JoinGap = 16.0f;

float AreaOf(const Rect& r) {
    return r.width * r.height;
}

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.XMax(), b.XMax());
    const float y1 = std::min(a.YMax(), b.YMax());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

Rect Joined(const Rect& a, const Rect& b) {
    return Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)},
                        {std::max(a.XMax(), b.XMax()), std::max(a.YMax(), b.YMax())});
}

bool Close(const Rect& a, const Rect& b) {
    return a.x <= b.XMax() + JoinGap && b.x <= a.XMax() + JoinGap && a.y <= b.YMax() + JoinGap &&
           b.y <= a.YMax() + JoinGap;
}

// Areas that overlap are one (a pixel is drawn once a frame); near ones are when their box draws
// little more than the two would: side by side, but not two cards across a corner of the grid
// from each other (their box holds the two cards beside them as well).
bool WorthJoining(const Rect& a, const Rect& b) {
    const bool overlap = a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
    return overlap || (Close(a, b) && AreaOf(Joined(a, b)) <= 1.25f * (AreaOf(a) + AreaOf(b)));
}

// Adds `r` to the change's areas, joining it with those worth it, and with the one that grows
// least when there is no room left.
void AddArea(FrameRecorder::Change& change, Rect r) {
    for (;;) {
        size_t join = change.AreaCount;
        for (size_t i = 0; i < change.AreaCount; ++i)
            if (WorthJoining(change.Areas[i], r)) {
                join = i;
                break;
            }
        if (join == change.AreaCount && change.AreaCount == FrameRecorder::Change::MaxAreas) {
            float least = INFINITY;
            for (size_t i = 0; i < change.AreaCount; ++i) {
                const float growth = AreaOf(Joined(change.Areas[i], r)) - AreaOf(change.Areas[i]);
                if (growth < least) {
                    least = growth;
                    join = i;
                }
            }
        }
        if (join == change.AreaCount) break;
        r = Joined(change.Areas[join], r);
        change.Areas[join] = change.Areas[--change.AreaCount];
    }
    change.Areas[change.AreaCount++] = r;
}

}  // namespace

FrameRecorder::Change FrameRecorder::Compare() const {
    const Recording& a = _current;
    const Recording& b = _shown;
    Change whole;
    if (!_hasShown || a.Width != b.Width || a.Height != b.Height || !SameBytes(a.Background, b.Background))
        return whole;
    const float w = static_cast<float>(a.Width);
    const float h = static_cast<float>(a.Height);
    Change part{Change::eKind::Part, {}, 0};
    part.Slight = true;
    auto add = [&](const Rect& r) {
        if (!(r.width > 0.0f || r.height > 0.0f)) return;
        // Out to whole pixels, and one more for edges the backend rounds outwards.
        const Vector2 from{std::clamp(std::floor(r.x) - 1.0f, 0.0f, w), std::clamp(std::floor(r.y) - 1.0f, 0.0f, h)};
        const Vector2 to{std::clamp(std::ceil(r.XMax()) + 1.0f, 0.0f, w),
                         std::clamp(std::ceil(r.YMax()) + 1.0f, 0.0f, h)};
        if (!(to.x > from.x && to.y > from.y)) return;
        AddArea(part, Rect::MinMax(from, to));
    };
    auto isClip = [](const Command& c) { return c.Kind == Command::eKind::Clip || c.Kind == Command::eKind::NoClip; };
    const size_t na = a.Commands.size();
    const size_t nb = b.Commands.size();
    if (na == nb) {
        size_t first = na;
        for (size_t i = 0; i < na; ++i) {
            const Command& x = a.Commands[i];
            const Command& y = b.Commands[i];
            if (SameCommand(a, x, b, y)) continue;
            if (first == na) first = i;
            part.FirstChanged = whole.FirstChanged = first;
            // A clip that moved changes what every later draw shows.
            if (x.Kind != y.Kind || isClip(x)) return whole;
            part.Slight = part.Slight && SlightlyChanged(a, x, b, y);
            add(Bounds(a, x));
            add(Bounds(b, y));
        }
    } else {
        // Draws came or went (a card turned to its face shows its glyphs): the frames share
        // their first draws and their last, and what lies between changed.
        const size_t shorter = std::min(na, nb);
        size_t head = 0;
        while (head < shorter && SameCommand(a, a.Commands[head], b, b.Commands[head])) ++head;
        size_t tail = 0;
        while (tail < shorter - head && SameCommand(a, a.Commands[na - 1 - tail], b, b.Commands[nb - 1 - tail])) ++tail;
        part.FirstChanged = whole.FirstChanged = head;
        part.Slight = false;
        for (const auto& [r, count] : {std::pair{&a, na}, std::pair{&b, nb}})
            for (size_t i = head; i < count - tail; ++i) {
                // A clip among them would change what the shared last draws show.
                if (isClip(r->Commands[i])) return whole;
                add(Bounds(*r, r->Commands[i]));
            }
    }
    if (part.AreaCount == 0) return {Change::eKind::None, {}, 0};
    // Past half the screen a whole frame costs about the same, and needs no clipping; when the
    // areas start from a kept copy of the screen, it costs more until they nearly fill it.
    float covered = 0.0f;
    for (const Rect& r : part.Parts()) covered += AreaOf(r);
    const bool fromCopy = _layerValid && part.FirstChanged >= _layerLength;
    if (covered > (fromCopy ? 0.85f : 0.5f) * w * h) {
        whole.Slight = part.Slight;  // a slow fade over the screen
        return whole;
    }
    return part;
}

bool FrameRecorder::WorthKeeping(size_t count) const {
    const Recording& r = _current;
    constexpr size_t FewestKept = 8;
    if (count < FewestKept || count > r.Commands.size()) return false;
    // At least half the frame's draws,
    if (2 * count >= r.Commands.size()) return true;
    // or what covers the screen once over: putting a copy back is a plain copy of each pixel,
    // where drawing them again samples, blends or clears each at least once.
    const Rect screen{0.0f, 0.0f, static_cast<float>(r.Width), static_cast<float>(r.Height)};
    const float needed = AreaOf(screen);
    Rect within = screen;  // the clip's part of the screen
    float covered = 0.0f;
    for (size_t i = 0; i < count && covered < needed; ++i) {
        const Command& c = r.Commands[i];
        if (c.Kind == Command::eKind::Clip)
            within = Intersect(c.Area, screen).value_or(Rect{});
        else if (c.Kind == Command::eKind::NoClip)
            within = screen;
        else if (const std::optional<Rect> seen = Intersect(Bounds(r, c), within))
            covered += AreaOf(*seen);
    }
    return covered >= needed;
}

void FrameRecorder::Replay(size_t unchanged) {
    Renderer& out = *_target;
    const Recording& r = _current;
    static const TexturePtr None;
    _partsWithoutLayer = 0;
    _partPixelsWithoutLayer = 0.0f;
    if (_layerValid && unchanged < _layerLength) _layerValid = false;
    out.BeginFrame(r.Background);
    size_t from = 0;
    std::optional<Rect> clip;
    if (_layerValid && out.RestoreLayer()) {
        from = _layerLength;
        clip = _layerClip;
        out.SetClip(clip);
        ++_layersUsed;
    } else {
        _layerValid = false;
    }
    for (size_t i = from; i < r.Commands.size(); ++i) {
        if (!_layerValid && i == unchanged && WorthKeeping(i) && out.SaveLayer()) {
            _layerValid = true;
            _layerLength = i;
            _layerClip = clip;
        }
        const Command& c = r.Commands[i];
        const TexturePtr& texture = c.TextureIndex == NoTexture ? None : r.Textures[c.TextureIndex];
        switch (c.Kind) {
            case Command::eKind::Clip:
                clip = c.Area;
                out.SetClip(c.Area);
                break;
            case Command::eKind::NoClip:
                clip.reset();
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

bool FrameRecorder::ReplayIn(std::span<const Rect> areas, size_t unchanged) {
    // The kept copy holds the draws before the first change; a change among them spoils it.
    if (_layerValid && unchanged < _layerLength) _layerValid = false;
    Renderer& out = *_target;
    const Recording& r = _current;
    static const TexturePtr None;
    const Rect screen{0.0f, 0.0f, static_cast<float>(r.Width), static_cast<float>(r.Height)};
    // A target drawing through a graphics card keeps no copies.
    if (!_layerValid && out.KeepsLayers()) {
        _fewestUnchanged = _partsWithoutLayer == 0 ? unchanged : std::min(_fewestUnchanged, unchanged);
        ++_partsWithoutLayer;
        for (const Rect& area : areas) _partPixelsWithoutLayer += AreaOf(area);
        if (_partsWithoutLayer >= PartsBeforeKeeping && _partPixelsWithoutLayer >= KeepingPixels * AreaOf(screen) &&
            WorthKeeping(_fewestUnchanged)) {
            Replay(_fewestUnchanged);
            return false;
        }
    }
    out.BeginFrameIn(r.Background, areas);
    // A target that found its pixels lost as the frame began draws it whole instead.
    if (!out.KeepsFrame()) areas = std::span<const Rect>(&screen, 1);
    // Each area starts from the kept copy, under the clip its last draw ended with.
    size_t from = 0;
    if (_layerValid && out.RestoreLayer()) {
        from = _layerLength;
        ++_layersUsed;
    } else {
        _layerValid = false;  // the target let it go
    }
    for (const Rect& area : areas) {
        // Below a clip that misses the area nothing is drawn: an empty clip would mean no clip.
        bool hidden = false;
        if (from > 0 && _layerClip) {
            const std::optional<Rect> inside = Intersect(*_layerClip, area);
            hidden = !inside;
            if (inside) out.SetClip(*inside);
        } else {
            out.SetClip(area);
        }
        for (size_t i = from; i < r.Commands.size(); ++i) {
            const Command& c = r.Commands[i];
            const TexturePtr& texture = c.TextureIndex == NoTexture ? None : r.Textures[c.TextureIndex];
            switch (c.Kind) {
                case Command::eKind::Clip: {
                    const std::optional<Rect> inside = Intersect(c.Area, area);
                    hidden = !inside;
                    if (inside) out.SetClip(*inside);
                    break;
                }
                case Command::eKind::NoClip:
                    hidden = false;
                    out.SetClip(area);
                    break;
                case Command::eKind::Quad:
                    if (!hidden && Bounds(r, c).Overlaps(area)) out.DrawQuad(texture, c.Corners, c.Area, c.Tint);
                    break;
                case Command::eKind::Triangles:
                    if (!hidden && Bounds(r, c).Overlaps(area))
                        out.DrawTriangles(texture,
                                          std::span<const UiVertex>(r.Vertices).subspan(c.FirstVertex, c.VertexCount),
                                          std::span<const int32_t>(r.Indices).subspan(c.FirstIndex, c.IndexCount));
                    break;
            }
        }
    }
    out.SetClip(std::nullopt);
    out.EndFrame();
    return true;
}

void FrameRecorder::Shown() {
    std::swap(_current, _shown);
    _current.Reset();
    _hasShown = true;
}

}  // namespace engine
