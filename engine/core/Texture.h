// Pixel data shared by the UI, the props and the renderers: textures (RGBA8), sprites cut from
// them, and text assets (raw bytes). Backends upload a texture again when its version changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture {
public:
    Texture(int32_t width, int32_t height, std::string name = {});

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int32_t Width() const { return _width; }
    int32_t Height() const { return _height; }
    // Row-major, top row first, four bytes per pixel: R, G, B, A.
    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    std::vector<uint8_t>& MutablePixels() {
        ++_version;
        return _pixels;
    }
    Color GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, Color c);
    void Fill(Color c);
    void Resize(int32_t width, int32_t height);
    // Bumped on every change; renderers compare it with what they uploaded.
    uint64_t Version() const { return _version; }
    void MarkChanged() { ++_version; }

private:
    std::string _name;
    int32_t _width;
    int32_t _height;
    std::vector<uint8_t> _pixels;
    uint64_t _version = 1;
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
