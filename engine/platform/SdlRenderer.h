// The SDL2 backend of the renderer: into a window, or into an off-screen software surface for
// screenshots and tests. Textures are uploaded once and again only when their version changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/platform/SdlFonts.h"
#include "engine/ui/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlRenderer final : public Renderer {
public:
    // Use ForWindow or Offscreen; a renderer made directly has no target.
    SdlRenderer() = default;
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Null with `error` set when SDL refuses.
    static std::unique_ptr<SdlRenderer> ForWindow(SDL_Window* window, std::string& error);
    static std::unique_ptr<SdlRenderer> Offscreen(int32_t width, int32_t height, std::string& error);

    int32_t Width() const override;
    int32_t Height() const override;
    void BeginFrame(Color clear) override;
    void EndFrame() override;
    void SetClip(std::optional<Rect> screenRect) override;
    void DrawTriangles(const TexturePtr& texture, std::span<const UiVertex> vertices,
                       std::span<const int32_t> indices) override;
    void DrawQuad(const TexturePtr& texture, const Vector2 corners[4], Rect uv, Color color) override;
    FontBackend* Fonts() override { return &_fonts; }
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
    // Textures currently uploaded.
    size_t UploadedTextures() const { return _textures.size(); }

private:
    SDL_Surface* Capture();
    void Purge();

    struct Uploaded {
        std::weak_ptr<Texture> Source;
        SDL_Texture* Handle = nullptr;
        uint64_t Version = 0;
        int32_t Width = 0;
        int32_t Height = 0;
        bool Opaque = false;  // every pixel has full alpha: drawn without blending
    };
    Uploaded* Upload(const TexturePtr& texture);
    SDL_Texture* Tinted(const TexturePtr& texture, const Uploaded& source, uint32_t rgba);

    // Software blitting of a colour-modulated texture is several times slower than a plain one,
    // so small textures drawn with a colour (text lines) are kept pre-tinted per colour. An entry
    // not drawn in the last frame is dropped, so a fading text holds one copy at a time.
    struct TintKey {
        const Texture* Source;
        uint32_t Rgba;
        bool operator==(const TintKey&) const = default;
    };
    struct TintKeyHash {
        size_t operator()(const TintKey& k) const {
            return std::hash<const void*>()(k.Source) ^ (std::hash<uint32_t>()(k.Rgba) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct TintEntry {
        std::weak_ptr<Texture> Source;
        SDL_Texture* Handle = nullptr;
        uint64_t Version = 0;
        int64_t LastFrame = 0;
    };
    static constexpr int32_t MaxTintedPixels = 256 * 1024;

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;  // the off-screen target, when there is one
    SdlFonts _fonts;
    std::unordered_map<const Texture*, Uploaded> _textures;
    std::unordered_map<TintKey, TintEntry, TintKeyHash> _tinted;
    bool _software = false;
    std::vector<uint32_t> _staging;
    std::vector<std::string> _captures;
    std::vector<std::pair<std::string, std::string>> _captureResults;
    int64_t _frames = 0;
    std::string _error;
};

}  // namespace engine
