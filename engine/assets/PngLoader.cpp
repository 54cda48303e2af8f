// PNG decoding through SDL2_image, at once or when the pixels are first read.
#include "engine/assets/PngLoader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Decodes `file` into `pixels` (width x height, RGBA): the decoded picture is converted straight
// into them (RGBA32 lays bytes out as R, G, B, A in memory whatever the machine's byte order),
// with no converted copy between.
bool DecodeInto(const std::filesystem::path& file, int32_t width, int32_t height, std::vector<uint8_t>& pixels,
                std::string& error) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    if (loaded->w != width || loaded->h != height) {
        error = "the picture is " + std::to_string(loaded->w) + "x" + std::to_string(loaded->h) + ", its header said " +
                std::to_string(width) + "x" + std::to_string(height);
        SDL_FreeSurface(loaded);
        return false;
    }
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    bool ok = target != nullptr;
    if (ok) {
        // A copy, alpha included, not a blend onto the empty texture; keyed pixels stay clear.
        SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
        ok = SDL_BlitSurface(loaded, nullptr, target, nullptr) == 0;
        SDL_FreeSurface(target);
    }
    SDL_FreeSurface(loaded);
    if (!ok) error = SDL_GetError();
    return ok;
}

uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The size in the file's header (its first chunk), without decoding anything.
bool ReadHeader(const std::filesystem::path& file, int32_t& width, int32_t& height, std::string& error) {
    static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::array<uint8_t, 24> head{};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() != static_cast<std::streamsize>(head.size()) || std::memcmp(head.data(), Signature, 8) != 0 ||
        std::memcmp(head.data() + 12, "IHDR", 4) != 0) {
        error = "not a PNG file";
        return false;
    }
    const uint32_t w = BigEndian(head.data() + 16);
    const uint32_t h = BigEndian(head.data() + 20);
    // The format's own limit, and one that keeps the pixel count inside memory.
    constexpr uint32_t MaxSide = 16384;
    if (w == 0 || h == 0 || w > MaxSide || h > MaxSide) {
        error = "a picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
        return false;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

}  // namespace

TexturePtr LoadPng(const std::filesystem::path& file, std::string* error) {
    std::string why;
    int32_t width = 0;
    int32_t height = 0;
    TexturePtr texture;
    if (ReadHeader(file, width, height, why)) {
        texture = std::make_shared<Texture>(width, height, file.stem().string());
        if (!DecodeInto(file, width, height, texture->MutablePixels(), why)) texture.reset();
    }
    if (!texture && error) *error = why;
    return texture;
}

TexturePtr OpenPng(const std::filesystem::path& file, std::string* error) {
    std::string why;
    int32_t width = 0;
    int32_t height = 0;
    if (!ReadHeader(file, width, height, why)) {
        if (error) *error = why;
        return nullptr;
    }
    return std::make_shared<Texture>(width, height, file.stem().string(),
                                     [file](const Texture& t, std::vector<uint8_t>& pixels) {
                                         std::string failure;
                                         // The picture stays clear, and says so once.
                                         if (!DecodeInto(file, t.Width(), t.Height(), pixels, failure))
                                             Log::Error("Resources: cannot read " + file.string() + ": " + failure);
                                     });
}

}  // namespace engine
