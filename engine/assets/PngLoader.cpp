// PNG decoding through SDL2_image.
#include "engine/assets/PngLoader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

TexturePtr LoadPng(const std::filesystem::path& file, std::string* error) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    // RGBA32 lays bytes out as R, G, B, A in memory whatever the machine's byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(rgba->w, rgba->h, file.stem().string());
    std::vector<uint8_t>& pixels = texture->MutablePixels();
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(pixels.data() + row * static_cast<size_t>(y),
                    static_cast<const uint8_t*>(rgba->pixels) + rgba->pitch * y, row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return texture;
}

}  // namespace engine
