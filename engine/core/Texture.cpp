// Texture pixel access.
#include "engine/core/Texture.h"

#include <algorithm>

namespace engine {

// Keeps pixels either as a made buffer or as a source still to be run. While `_source` is set the
// buffer is not ready, and GetPixel, SetPixel and Fill run it through Materialise first. `_reload`
// holds the source a second time until an edit here drops it; with that copy ReleasePixels can
// free the buffer and put the source back.
Texture::Texture(int32_t width, int32_t height, std::string name)
    : _name(std::move(name)),
      _width(std::max(width, 0)),
      _height(std::max(height, 0)),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0) {}

Texture::Texture(int32_t width, int32_t height, std::string name, PixelSource source)
    : _name(std::move(name)),
      _width(std::max(width, 0)),
      _height(std::max(height, 0)),
      _source(source),
      _reload(source) {}

bool Texture::ReleasePixels() {
    if (!_reload || _keepPixels) return false;
    // Not made yet or already released: nothing to free, but the answer is still true.
    if (_source) return true;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(_pixels);
    _source = _reload;
    return true;
}

void Texture::Materialise() const {
    // Taken first: a source that reads the texture back must not start over.
    PixelSource source = std::move(_source);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly for the
    // `_source` checks.
    _source = nullptr;
    _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0);
    source(*this, _pixels);
}

static uint8_t ToByte(float v) {
    // Adding 0.5 rounds to nearest: 0.5 gives 128, and 1 gives 255.5, cut to 255.
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

Color Texture::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
    if (_source) Materialise();
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    return Color::FromBytes(_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]);
}

void Texture::SetPixel(int32_t x, int32_t y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    if (_source) Materialise();
    // The pixels stop being what the source makes, so ReleasePixels must refuse from here on.
    _reload = nullptr;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    _pixels[i] = ToByte(c.r);
    _pixels[i + 1] = ToByte(c.g);
    _pixels[i + 2] = ToByte(c.b);
    _pixels[i + 3] = ToByte(c.a);
    ++_version;
}

void Texture::Fill(Color c) {
    const uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    if (_source) Materialise();
    _reload = nullptr;
    for (size_t i = 0; i < _pixels.size(); i += 4)
        std::copy(px, px + 4, _pixels.begin() + static_cast<std::ptrdiff_t>(i));
    ++_version;
}

void Texture::Resize(int32_t width, int32_t height) {
    // A source not yet run is dropped unrun, since its pixels would be thrown away.
    _source = nullptr;
    _reload = nullptr;
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0);
    ++_version;
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, std::string name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->Name = name.empty() ? texture->Name() : std::move(name);
    sprite->PixelRect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->Tex = std::move(texture);
    return sprite;
}

}  // namespace engine
