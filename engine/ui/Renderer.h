// The drawing interface the UI (and later the props) draw through, with its backends: SDL2 in
// engine/platform (a window or an off-screen surface) and NullRenderer here (headless; it only
// counts what it was asked to draw). Fonts sit behind FontBackend so the UI needs no SDL header.
//
// Screen space everywhere in this interface: pixels of the output, origin at the lower-left
// corner, y up. That is the world space of screen canvases and the space of a camera's screen
// points, so both can hand their corners over unchanged; backends flip to their own rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Texture.h"

namespace engine {

struct UiVertex {
    Vector2 Position;  // screen space
    Vector2 Uv;        // 0..1, v up (v = 0 is the bottom row of the texture)
    Color Tint;
};

struct FontMetrics {
    float Ascent = 0.0f;
    float Descent = 0.0f;  // positive, below the baseline
    float LineHeight = 0.0f;
};

// One glyph of a line drawn from a backend's atlas: a part of a page of white pixels whose alpha
// is the glyph's coverage, and where it lies in the line's box. Pixels, rows from the top.
struct GlyphQuad {
    TexturePtr Page;
    int32_t X = 0;  // the part of the page
    int32_t Y = 0;
    int32_t W = 0;
    int32_t H = 0;
    int32_t Left = 0;  // its place in the line's box
    int32_t Top = 0;
};

// Rasterising and measuring text. Sizes are in output pixels. Implementations cache what they
// render, so asking for the same string again costs a look-up.
class FontBackend {
public:
    virtual ~FontBackend() = default;
    virtual FontMetrics Metrics(const std::string& font, int32_t pixelSize) = 0;
    virtual float MeasureWidth(const std::string& font, int32_t pixelSize, std::string_view utf8) = 0;
    // One line of text as white pixels whose alpha is the glyph coverage; null for empty text or
    // when the font cannot be had.
    virtual TexturePtr RenderLine(const std::string& font, int32_t pixelSize, std::string_view utf8) = 0;
    // The same line as glyphs of the backend's atlas, appended to `out`, with the size of the box
    // RenderLine's picture would have (its width is MeasureWidth's). False, with nothing
    // appended, where the line has to be drawn whole (text that shaping changes, a backend
    // without an atlas): the caller then uses RenderLine.
    virtual bool LayOutGlyphs(const std::string& font, int32_t pixelSize, std::string_view utf8,
                              std::vector<GlyphQuad>& out, int32_t& boxWidth, int32_t& boxHeight) {
        (void)font, (void)pixelSize, (void)utf8, (void)out, (void)boxWidth, (void)boxHeight;
        return false;
    }
    // Changes when atlas pages are let go: glyphs laid out under another generation hold pages
    // the backend no longer keeps, and are laid out again.
    virtual uint64_t GlyphGeneration() const { return 0; }
};

// Something drawn outside the UI's graphics (a prop) that lists the pictures it draws, so that
// they can be made ready before it shows.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual void CollectTextures(std::vector<TexturePtr>& out) const = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void BeginFrame(Color clear) = 0;
    virtual void EndFrame() = 0;
    // Whether the last frame's pixels are still in the target when the next begins, so that a
    // frame may draw a part of the screen again and leave the rest as it was.
    virtual bool KeepsFrame() const { return false; }
    // Begins a frame that clears and draws only `areas` (screen space, whole pixels); the caller
    // keeps its draws inside them. Without KeepsFrame(), the same as BeginFrame.
    virtual void BeginFrameIn(Color clear, std::span<const Rect> areas);
    // Keeps a copy of what this frame has drawn so far, for a later frame to start from (the
    // still scene under a fading overlay); false when the target cannot.
    virtual bool SaveLayer() { return false; }
    // Whether SaveLayer keeps copies at all (a target drawn by the processor does).
    virtual bool KeepsLayers() const { return false; }
    // Within a frame begun, puts back the copy SaveLayer kept (a frame begun in areas: within
    // them); false when there is none of the target's size.
    virtual bool RestoreLayer() { return false; }
    // Later draws are cut to the rectangle (screen space); nullopt draws everywhere.
    virtual void SetClip(std::optional<Rect> screenRect) = 0;
    // A null texture draws the tint alone.
    virtual void DrawTriangles(const TexturePtr& texture, std::span<const UiVertex> vertices,
                               std::span<const int32_t> indices) = 0;
    // Corners lower-left, upper-left, upper-right, lower-right; `uv` is the part of the texture
    // stretched over them. The quads of images, texts and props all come through here.
    virtual void DrawQuad(const TexturePtr& texture, const Vector2 corners[4], Rect uv, Color color);
    virtual FontBackend* Fonts() { return nullptr; }
    // Makes `texture` ready to draw (decoded, and converted or uploaded), so that the frame that
    // first shows it does none of that work. A kept picture stays ready however long it goes
    // unseen, until as many Unkeep calls as it was kept with (a panel shown at a round's end).
    virtual void PrepareTexture(const TexturePtr& texture, bool keep) { (void)texture, (void)keep; }
    virtual void Unkeep(const Texture* texture) { (void)texture; }
};

// The headless backend: nothing is drawn, the calls are counted (tests look at them).
class NullRenderer final : public Renderer {
public:
    NullRenderer(int32_t width = 1920, int32_t height = 1080) : _width(width), _height(height) {}
    int32_t Width() const override { return _width; }
    int32_t Height() const override { return _height; }
    void BeginFrame(Color) override {
        _quadsThisFrame = 0;
        ++_frames;
    }
    void EndFrame() override {}
    void SetClip(std::optional<Rect>) override {}
    void DrawTriangles(const TexturePtr&, std::span<const UiVertex>, std::span<const int32_t> indices) override {
        _quadsThisFrame += indices.size() / 6;
    }
    void DrawQuad(const TexturePtr&, const Vector2*, Rect, Color) override { ++_quadsThisFrame; }

    size_t QuadsThisFrame() const { return _quadsThisFrame; }
    int64_t Frames() const { return _frames; }

private:
    int32_t _width;
    int32_t _height;
    size_t _quadsThisFrame = 0;
    int64_t _frames = 0;
};

}  // namespace engine
