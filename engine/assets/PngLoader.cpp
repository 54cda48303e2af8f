// PNG decoding through SDL2_image.
#include "engine/assets/PngLoader.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

TexturePtr LoadPng(const std::filesystem::path& file, std::string* error) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    // The decoded picture is converted straight into the texture's own pixels (RGBA32 lays bytes
    // out as R, G, B, A in memory whatever the machine's byte order): no converted copy between.
    auto texture = std::make_shared<Texture>(loaded->w, loaded->h, file.stem().string());
    std::vector<uint8_t>& pixels = texture->MutablePixels();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), loaded->w, loaded->h, 32, loaded->w * 4,
                                                             SDL_PIXELFORMAT_RGBA32);
    bool ok = target != nullptr;
    if (ok) {
        // A copy, alpha included, not a blend onto the empty texture; keyed pixels stay clear.
        SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
        ok = SDL_BlitSurface(loaded, nullptr, target, nullptr) == 0;
        SDL_FreeSurface(target);
    }
    SDL_FreeSurface(loaded);
    if (!ok) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    return texture;
}

}  // namespace engine
