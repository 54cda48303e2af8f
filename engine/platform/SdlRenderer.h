// The SDL2 backend of the renderer: into a window, or into an off-screen surface for screenshots
// and tests. A window with a graphics card draws through SDL's accelerated renderer; without one
// (and off screen) the processor draws with the loops of SoftRaster into memory that the window
// shows as it is, and only the parts of a frame that changed are sent to the screen. Pictures
// are uploaded (or converted) once and again only when their version changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/platform/SdlFonts.h"
#include "engine/platform/SoftRaster.h"
#include "engine/ui/Renderer.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

class SdlRenderer final : public Renderer {
public:
    // Use ForWindow or Offscreen; a renderer made directly has no target.
    SdlRenderer() = default;
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Who draws a window's frames. Auto takes the graphics card when there is one and the
    // processor's own loops when OpenGL would itself be drawn by the processor (no card, or a
    // software rasteriser): those cost a fraction of what a software OpenGL costs.
    enum class eDriver : int32_t { Auto = 0, Gpu = 1, Software = 2 };

    // Null with `error` set when SDL refuses.
    static std::unique_ptr<SdlRenderer> ForWindow(SDL_Window* window, std::string& error,
                                                  eDriver driver = eDriver::Auto);
    static std::unique_ptr<SdlRenderer> Offscreen(int32_t width, int32_t height, std::string& error);

    int32_t Width() const override;
    int32_t Height() const override;
    void BeginFrame(Color clear) override;
    void EndFrame() override;
    bool KeepsFrame() const override { return (_soft && !_targetReplaced) || _frame != nullptr; }
    void BeginFrameIn(Color clear, std::span<const Rect> areas) override;
    bool SaveLayer() override;
    bool KeepsLayers() const override { return _soft; }
    bool RestoreLayer() override;
    void SetClip(std::optional<Rect> screenRect) override;
    void DrawTriangles(const TexturePtr& texture, std::span<const UiVertex> vertices,
                       std::span<const int32_t> indices) override;
    void DrawQuad(const TexturePtr& texture, const Vector2 corners[4], Rect uv, Color color) override;
    FontBackend* Fonts() override { return &_fonts; }
    void PrepareTexture(const TexturePtr& texture, bool keep) override;
    void Unkeep(const Texture* texture) override;
    SdlFonts& TextFonts() { return _fonts; }

    // Writes the next finished frame to `path` as PNG (before it is shown, for a window).
    void CaptureNextFrame(std::string path) { _captures.push_back(std::move(path)); }
    // Files written since the last call, each with an empty error or what went wrong.
    std::vector<std::pair<std::string, std::string>> TakeCaptureResults() { return std::exchange(_captureResults, {}); }
    // The last finished frame as PNG; false with Error() on failure.
    bool SavePng(const std::string& path);
    // A pixel of the last finished frame, screen space (origin lower left).
    Color ReadPixel(int32_t x, int32_t y);
    const std::string& Error() const { return _error; }
    // Whether the processor draws (off screen, or a window without a graphics card).
    bool Software() const { return _soft; }
    // What draws, and why, for the log.
    const std::string& Description() const { return _description; }
    // Textures currently uploaded.
    size_t UploadedTextures() const { return _soft ? _images.size() : _textures.size(); }
    // Textures made since the renderer was: one per picture uploaded, however it is tinted.
    int64_t TexturesCreated() const { return _texturesCreated; }
    // Bytes of the pictures kept converted for drawing (the software path).
    size_t KeptPictureBytes() const;
    // Frames finished (presented, for a window) since the renderer was made.
    int64_t FramesPresented() const { return _frames; }

private:
    SDL_Surface* Capture();
    void Purge();
    // A window drawn by a graphics card draws into a texture of its own size that keeps its
    // pixels between frames (a window's back buffer does not), copied to the window at the end
    // of each frame.
    void UseFrameTexture();
    // The target's size in pixels: the window's, the off-screen surface's or the driver's.
    void OutputSize(int& w, int& h) const;
    SDL_Rect ToSdl(const Rect& r) const;
    soft::IRect ToPixels(const Rect& r) const;

    struct Uploaded {
        std::weak_ptr<Texture> Source;
        SDL_Texture* Handle = nullptr;
        uint64_t Version = 0;
        int32_t Width = 0;
        int32_t Height = 0;
        bool Opaque = false;  // every pixel has full alpha: drawn without blending
    };
    Uploaded* Upload(const TexturePtr& texture);

    // The processor's path.
    // Points _target at what is drawn: the off-screen surface, or the window's own.
    bool UseSoftTarget();
    void PresentSoft();
    // Clears still owed under a draw are made before it, or dropped when it covers them with
    // opaque pixels (a full-screen background makes the frame's clear needless).
    void ClearUnder(const soft::IRect& drawn, bool opaque);
    void DrawSoftQuad(const TexturePtr& texture, const Vector2 corners[4], Rect uv, Color color, bool mirrorX,
                      bool mirrorY);
    // A part one texel across (a gradient, an edge's glow) stretched shows one colour along each
    // drawn row (or column): the rows are fills, or one sampled row blitted down the draw. A
    // band that breathes then costs its pixels alone, with no copy to make for each new size.
    void DrawSoftLine(const soft::Image& image, const soft::IRect& src, const soft::IRect& to, soft::Tint tint,
                      bool mirrorX, bool mirrorY);
    struct Converted {
        std::weak_ptr<Texture> Source;
        uint64_t Version = 0;
        soft::Image Pixels;
        int64_t LastFrame = 0;
        bool Reloadable = false;  // its picture decodes again when asked
        int32_t Keeps = 0;        // kept ready however long unseen while above 0
    };
    const soft::Image* Convert(const TexturePtr& texture);
    void PrepareSoftCaches();
    // A part of a picture drawn at another size frame after frame (a nine-slice centre, a card
    // face) is stretched once and kept: blitting the copy gives the same pixels as sampling the
    // picture again, at a third of the cost.
    struct ScaledKey {
        const Texture* Source = nullptr;
        int32_t X = 0, Y = 0, W = 0, H = 0;  // the part of the texture
        int32_t DrawW = 0, DrawH = 0;
        // The part of the drawn rectangle kept (what lies on screen), and the mirroring.
        int32_t PartX = 0, PartY = 0, PartW = 0, PartH = 0;
        bool MirrorX = false, MirrorY = false;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        soft::Image Pixels;
        uint64_t Version = 0;  // of the picture it was made from; 0 before it is made
        int64_t LastFrame = 0;
        // A part of one colour (a nine-slice centre) is filled, never stretched.
        bool Uniform = false;
        soft::Pixel Colour = 0;
    };
    const Scaled* ScaledCopy(const soft::Image& image, uint64_t version, const ScaledKey& key);
    using ScaledNode = std::unordered_map<ScaledKey, Scaled, ScaledKeyHash>::node_type;
    // The spare holding `pixels` and `rows` most closely; empty when none can.
    ScaledNode TakeSpare(size_t pixels, size_t rows);
    // The copies made of a picture freed, when another takes its address.
    void ForgetCopiesOf(const Texture* texture);

    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _frame = nullptr;  // a window's kept frame, when the driver has render targets
    bool _frameFailed = false;
    std::unordered_map<const Texture*, Uploaded> _textures;
    std::vector<uint32_t> _staging;
    std::vector<SDL_Vertex> _vertices;

    bool _soft = false;
    SDL_Window* _window = nullptr;    // a window the processor draws
    SDL_Surface* _surface = nullptr;  // the off-screen target, or a window's when its layout is not ours
    soft::Surface _target;
    bool _targetReplaced = false;  // this frame found the window's pixels new: nothing was kept
    soft::IRect _clip;
    bool _presentWhole = true;
    std::vector<SDL_Rect> _presentRects;
    std::vector<soft::IRect> _pendingClears;
    std::vector<soft::Pixel> _layer;  // SaveLayer's copy, _layerWidth x _layerHeight
    int32_t _layerWidth = 0;
    int32_t _layerHeight = 0;
    int64_t _layerUsed = 0;   // the frame it was last kept or started from
    int64_t _layerFrame = 0;  // the frame it was kept in
    soft::Tint _clearColour;
    std::unordered_map<const Texture*, Converted> _images;
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> _scaled;
    // The stretched copies' buffers, by size: what a round's screen holds at once (cards, their
    // faces and frames, the HUD's parts, the sizes an effect holds), with room to spare.
    // Copies of one colour take the buffers of none. None is larger than a few cards: the
    // countdown's burst, drawn a screen's height across for a second, is sampled as drawn rather
    // than hold 4 MB for the rest of the session.
    struct SpareClass {
        size_t Pixels;
        size_t Count;
    };
    static constexpr SpareClass SpareClasses[] = {
        {0, 64},     {320, 16},   {640, 32},   {1280, 48},  {2560, 96},   {5120, 112},
        {10240, 56}, {20480, 32}, {40960, 16}, {81920, 40}, {163840, 14},
    };
    static constexpr size_t MostCopyRows = 4096;
    static constexpr size_t MostSeenSizes = 1024;
    static constexpr int64_t UnusedPictureFrames = 1800;
    static constexpr int64_t UnusedLayerFrames = 1800;
    // The kept screen is copied back when the next draw needs what lies under it; a fade over the
    // whole screen takes it row by row as it blends instead.
    bool _restorePending = false;
    void RestoreNow();
    std::vector<ScaledNode> _spareScaled;
    std::vector<ScaledKey> _seenNow;      // stretched draws without a copy, this frame
    std::vector<ScaledKey> _seenBefore;   // the frame before
    std::vector<ScaledKey> _seenEarlier;  // and the one before that
    std::vector<soft::Vertex> _softVertices;
    soft::Image _line;  // DrawSoftLine's sampled row or column, kept for its capacity

    SdlFonts _fonts;
    std::string _description;
    std::vector<std::string> _captures;
    std::vector<std::pair<std::string, std::string>> _captureResults;
    int64_t _frames = 0;
    int64_t _texturesCreated = 0;
    std::string _error;
};

}  // namespace engine
