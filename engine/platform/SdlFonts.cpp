// SDL2_ttf font faces and the line cache.
#include "engine/platform/SdlFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr const char* FontFolders[] = {"/usr/share/fonts/truetype/nanum", "/usr/share/fonts/truetype/nanum-extra",
                                       "/usr/local/share/fonts"};
constexpr const char* FallbackFont = "NanumSquareRoundR";
}  // namespace

SdlFonts::SdlFonts() {
    _ttfInit = TTF_Init() == 0;
}

SdlFonts::~SdlFonts() {
    for (auto& [key, face] : _faces)
        if (face) TTF_CloseFont(face);
    _faces.clear();
    if (_ttfInit) TTF_Quit();
}

std::string SdlFonts::ResolveFontFile(const std::string& name) {
    // Names, not paths: a name never reaches outside the font folders.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return {};
    for (const char* folder : FontFolders) {
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::path(folder) / (name + ".ttf");
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

TTF_Font* SdlFonts::Face(const std::string& font, int32_t pixelSize) {
    if (!_ttfInit) return nullptr;
    // Asked for every text laid out; the few faces are compared in place, as a key made of the
    // name would be a copy of it.
    for (const auto& [open, face] : _faces)
        if (open.second == pixelSize && open.first == font) return face;
    const auto key = std::make_pair(font, pixelSize);
    std::string file = ResolveFontFile(font);
    if (file.empty()) {
        if (_warned.insert(font).second) Log::Warning("font \"" + font + "\" not found; using " + FallbackFont);
        file = ResolveFontFile(FallbackFont);
    }
    TTF_Font* face = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!face && _warned.insert(font + "#open").second)
        Log::Error("font \"" + font + "\" could not be opened: " + TTF_GetError());
    _faces[key] = face;
    return face;
}

FontMetrics SdlFonts::Metrics(const std::string& font, int32_t pixelSize) {
    TTF_Font* f = Face(font, pixelSize);
    if (!f) {
        const float s = static_cast<float>(pixelSize);
        return {s * 0.9f, s * 0.25f, s * 1.15f};
    }
    return {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(-TTF_FontDescent(f)),
            static_cast<float>(TTF_FontLineSkip(f))};
}

float SdlFonts::MeasureWidth(const std::string& font, int32_t pixelSize, std::string_view utf8) {
    TTF_Font* f = Face(font, pixelSize);
    if (!f || utf8.empty()) return 0.0f;
    int w = 0;
    int h = 0;
    // The text needs its end mark: copied into storage kept from call to call.
    _text.assign(utf8);
    if (TTF_SizeUTF8(f, _text.c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
}

TexturePtr SdlFonts::RenderLine(const std::string& font, int32_t pixelSize, std::string_view utf8) {
    if (utf8.empty()) return nullptr;
    Key& key = _key;
    key.assign(font);
    key += '\x1f';
    char size[16];
    const int n = std::snprintf(size, sizeof size, "%d", static_cast<int>(pixelSize));
    key.append(size, n > 0 ? static_cast<size_t>(n) : 0);
    key += '\x1f';
    key += utf8;
    if (auto it = _lines.find(key); it != _lines.end()) {
        _lru.splice(_lru.begin(), _lru, it->second);
        return it->second->second;
    }
    TTF_Font* f = Face(font, pixelSize);
    if (!f) return nullptr;
    const std::string text(utf8);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    auto tex = std::make_shared<Texture>(rgba->w, rgba->h, text);
    std::vector<uint8_t>& px = tex->MutablePixels();
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            px.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
            static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    ++_linesRendered;
    _lru.emplace_front(key, tex);
    _lines[key] = _lru.begin();
    while (_lru.size() > CacheCapacity) {
        _lines.erase(_lru.back().first);
        _lru.pop_back();
    }
    return tex;
}

}  // namespace engine
