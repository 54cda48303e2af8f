// Pixel data shared by the UI, the props and the renderers: textures (RGBA8), sprites cut from
// them, and text assets (raw bytes). Backends upload a texture again when its version changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture {
public:
    // Writes a texture's pixels into the zeroed buffer it is given (width x height x 4 bytes).
    using PixelSource = std::function<void(const Texture&, std::vector<uint8_t>& pixels)>;

    Texture(int32_t width, int32_t height, std::string name = {});
    // A texture whose pixels are made when they are first read (a picture decoded when it is
    // first drawn): its size is known at once, its memory and decoding wait until needed.
    Texture(int32_t width, int32_t height, std::string name, PixelSource source);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int32_t Width() const { return _width; }
    int32_t Height() const { return _height; }
    // Row-major, top row first, four bytes per pixel: R, G, B, A.
    const std::vector<uint8_t>& Pixels() const {
        if (_source) Materialise();
        return _pixels;
    }
    std::vector<uint8_t>& MutablePixels() {
        if (_source) Materialise();
        _reload = nullptr;
        ++_version;
        return _pixels;
    }
    // Whether the pixels have been made (always, for a texture made without a source).
    bool HasPixels() const { return !_source; }
    // Frees the pixels of a texture that can make them again as they were (a picture never
    // changed since it was decoded): a renderer that holds its own copy calls this after the
    // upload, and a later read decodes the picture again. False, and nothing freed, otherwise.
    bool ReleasePixels();
    // A picture whose pixels code reads again (a shape cut from it) keeps them: ReleasePixels
    // then frees nothing.
    void SetKeepPixels(bool keep) { _keepPixels = keep; }
    Color GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, Color c);
    void Fill(Color c);
    void Resize(int32_t width, int32_t height);
    // Bumped on every change; renderers compare it with what they uploaded.
    uint64_t Version() const { return _version; }
    void MarkChanged() { ++_version; }

private:
    void Materialise() const;

    std::string _name;
    int32_t _width;
    int32_t _height;
    // Both filled on first read of a texture made with a source; not shared between threads.
    mutable std::vector<uint8_t> _pixels;
    mutable PixelSource _source;
    PixelSource _reload;  // the source again, while the pixels are still the source's
    uint64_t _version = 1;
    bool _keepPixels = false;
};

using TexturePtr = std::shared_ptr<Texture>;

// A rectangle of a texture, with a border for nine-slice drawing (left, bottom, right, top in
// pixels) and a pivot as a fraction of the rectangle.
struct Sprite {
    std::string Name;
    TexturePtr Tex;
    Rect PixelRect;
    Vector4 Border;
    Vector2 Pivot{0.5f, 0.5f};
    float PixelsPerUnit = 100.0f;

    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = {});
};

using SpritePtr = std::shared_ptr<Sprite>;

struct TextAsset {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string Text() const { return std::string(Bytes.begin(), Bytes.end()); }
};

using TextAssetPtr = std::shared_ptr<TextAsset>;

}  // namespace engine
