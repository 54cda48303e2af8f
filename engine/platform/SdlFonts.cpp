// SDL2_ttf font faces, the glyph atlas and the cache of lines rendered whole.
#include "engine/platform/SdlFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr const char* FontFolders[] = {"/usr/share/fonts/truetype/nanum", "/usr/share/fonts/truetype/nanum-extra",
                                       "/usr/local/share/fonts"};
constexpr const char* FallbackFont = "NanumSquareRoundR";
// A page is never wider or taller than this; a glyph that does not fit is drawn in its line.
constexpr int32_t MaxPageSide = 1024;
// Empty pixels between glyphs, so a glyph drawn scaled samples none of its neighbours.
constexpr int32_t Gap = 1;
// Sizes of clocks and scores; a countdown's huge digits come one at a time and stay few.
constexpr int32_t PrewarmedDigitsUpTo = 120;

// Whether SDL_ttf's shaping draws the code point as its own glyph at its own advance, which the
// atlas can do. Shaping joins, reorders or composes what is left out (combining marks, conjoining
// jamo, the scripts that join letters) and hides invisible format characters; lines with any of
// them are drawn whole. Korean text is precomposed syllables, which are drawn alone.
bool DrawnAlone(char32_t c) {
    if (c < 0x20) return false;
    if (c < 0x7F) return true;
    if (c < 0xA0) return false;
    if (c < 0x300) return c != 0xAD;
    if (c < 0x370) return false;
    if (c < 0x530) return c < 0x483 || c > 0x489;
    if (c < 0x1E00) return false;
    if (c < 0x2000) return true;
    if (c < 0x2010) return false;
    if (c < 0x2028) return true;
    if (c < 0x2030) return false;
    if (c < 0x205F) return true;
    if (c < 0x2070) return false;
    if (c < 0x20D0) return true;
    if (c < 0x2100) return false;
    if (c < 0x2C00) return true;
    if (c < 0x3000) return false;
    if (c < 0x3040) return c < 0x302A || c > 0x302F;
    if (c < 0x3100) return c != 0x3099 && c != 0x309A && c != 0x3040 && c != 0x3097 && c != 0x3098;
    if (c < 0x3131) return false;
    if (c < 0x318F) return true;
    if (c < 0x3200) return false;
    if (c < 0x3400) return true;
    if (c < 0x4E00) return false;
    if (c < 0xA000) return true;
    if (c < 0xAC00) return false;
    if (c < 0xD7A4) return true;
    if (c < 0xFF01) return false;
    if (c < 0xFFF0) return true;
    return c == 0xFFFD;
}

// The code point at `i`, moving `i` past it; false on a malformed sequence.
bool NextCodePoint(std::string_view s, size_t& i, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (lead < 0x80) {
        cp = lead;
        n = 1;
    } else if ((lead >> 5) == 0x6) {
        cp = lead & 0x1Fu;
        n = 2;
    } else if ((lead >> 4) == 0xE) {
        cp = lead & 0x0Fu;
        n = 3;
    } else if ((lead >> 3) == 0x1E) {
        cp = lead & 0x07u;
        n = 4;
    } else {
        return false;
    }
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b >> 6) != 0x2) return false;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    i += n;
    return true;
}

}  // namespace

SdlFonts::SdlFonts() {
    _ttfInit = TTF_Init() == 0;
    // Kerning is read from the font files themselves, in the fractions of a pixel SDL_ttf's
    // shaping adds up; without the library, lines are drawn whole as before.
    if (FT_Init_FreeType(&_freetype) != 0) _freetype = nullptr;
    _pens.reserve(256);
}

SdlFonts::~SdlFonts() {
    _strikes.clear();
    for (auto& [file, face] : _kerningFaces)
        if (face) FT_Done_Face(face);
    if (_freetype) FT_Done_FreeType(_freetype);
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
    if (utf8.empty()) return 0.0f;
    if (Strike* s = StrikeFor(font, pixelSize)) {
        int32_t w = 0;
        int32_t h = 0;
        if (Walk(*s, utf8, nullptr, w, h)) return static_cast<float>(w);
    }
    TTF_Font* f = Face(font, pixelSize);
    if (!f) return 0.0f;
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

std::string SdlFonts::FileFor(const std::string& font) {
    std::string file = ResolveFontFile(font);
    return file.empty() ? ResolveFontFile(FallbackFont) : file;
}

SdlFonts::Strike* SdlFonts::StrikeFor(const std::string& font, int32_t pixelSize) {
    Strike* found = nullptr;
    if (_lastStrike && _lastStrike->PixelSize == pixelSize && _lastStrike->Font == font) {
        found = _lastStrike;
    } else {
        for (const auto& s : _strikes)
            if (s->PixelSize == pixelSize && s->Font == font) found = s.get();
    }
    if (!found) {
        TTF_Font* face = Face(font, pixelSize);
        if (!face || !_freetype) return nullptr;
        auto s = std::make_unique<Strike>();
        s->Font = font;
        s->PixelSize = pixelSize;
        s->Face = face;
        s->Ascent = TTF_FontAscent(face);
        s->Height = TTF_FontHeight(face);
        const std::string file = FileFor(font);
        auto kf = _kerningFaces.find(file);
        if (kf == _kerningFaces.end()) {
            FT_Face opened = nullptr;
            if (FT_New_Face(_freetype, file.c_str(), 0, &opened) != 0) opened = nullptr;
            kf = _kerningFaces.emplace(file, opened).first;
        }
        if (kf->second && FT_HAS_KERNING(kf->second) && kf->second->units_per_EM > 0) {
            s->Kerning = kf->second;
            // What the face's scale at this size is: pixels in 26.6 per font unit.
            s->KerningScale = FT_DivFix(static_cast<FT_Long>(pixelSize) * 64, kf->second->units_per_EM);
        }
        found = s.get();
        _strikes.push_back(std::move(s));
    }
    _lastStrike = found;
    found->LastUse = ++_useClock;
    return found;
}

const SdlFonts::Glyph* SdlFonts::GlyphFor(Strike& s, char32_t cp) {
    Glyph* g = nullptr;
    if (cp < 128) {
        g = &s.Ascii[cp];
    } else {
        auto it = s.Others.find(cp);
        if (it == s.Others.end()) it = s.Others.emplace(cp, Glyph{}).first;
        g = &it->second;
    }
    if (!g->Known) {
        Rasterise(s, cp, *g);
        // A size that shows one digit shows the others soon (a clock, a score that grows): all
        // ten are drawn at once, not one by one in the frames of a round.
        if (cp >= U'0' && cp <= U'9' && s.PixelSize <= PrewarmedDigitsUpTo)
            for (char32_t d = U'0'; d <= U'9'; ++d)
                if (!s.Ascii[d].Known) Rasterise(s, d, s.Ascii[d]);
    }
    return g;
}

bool SdlFonts::Rasterise(Strike& s, char32_t cp, Glyph& g) {
    g = Glyph{};
    g.Known = true;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(s.Face, static_cast<Uint32>(cp), &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
    g.Advance = advance;
    g.MinX = minX;
    g.MaxX = maxX;
    g.MinY = minY;
    g.MaxY = maxY;
    g.Index = s.Kerning ? FT_Get_Char_Index(s.Kerning, static_cast<FT_ULong>(cp)) : 0;
    g.Usable = true;
    if (maxX <= minX || maxY <= minY) return true;  // a space: an advance, nothing drawn

    // The glyph as SDL_ttf draws it alone (a code point it has no glyph for included: that
    // draws the face's box for missing glyphs, as a line would), cut to the pixels it covers.
    SDL_Surface* drawn = TTF_RenderGlyph32_Blended(s.Face, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255});
    if (!drawn) {
        g.Usable = false;
        return false;
    }
    SDL_Surface* argb = drawn->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? drawn
                            : SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        SDL_FreeSurface(drawn);
        g.Usable = false;
        return false;
    }
    // Where SDL_ttf put the pen and the baseline in that picture.
    const int32_t penX = std::max(0, -minX);
    const int32_t baseline = std::max(0, maxY - s.Ascent) + s.Ascent;
    SDL_LockSurface(argb);
    auto alpha = [&](int32_t x, int32_t y) {
        const auto* row = static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
        uint32_t p = 0;
        std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
        return static_cast<uint8_t>(p >> 24);
    };
    int32_t x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < argb->h; ++y)
        for (int32_t x = 0; x < argb->w; ++x)
            if (alpha(x, y) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    bool placed = true;
    if (x1 >= x0) {
        const int32_t w = x1 - x0 + 1;
        const int32_t h = y1 - y0 + 1;
        int32_t page = 0, px = 0, py = 0;
        placed = Place(s, w, h, page, px, py);
        if (placed) {
            const TexturePtr& tex = s.Pages[static_cast<size_t>(page)].Pixels;
            std::vector<uint8_t>& out = tex->MutablePixels();
            const size_t stride = static_cast<size_t>(tex->Width()) * 4;
            for (int32_t y = 0; y < h; ++y) {
                uint8_t* to = out.data() + static_cast<size_t>(py + y) * stride + static_cast<size_t>(px) * 4;
                for (int32_t x = 0; x < w; ++x, to += 4) {
                    to[0] = to[1] = to[2] = 255;
                    to[3] = alpha(x0 + x, y0 + y);
                }
            }
            g.Page = page;
            g.X = px;
            g.Y = py;
            g.W = w;
            g.H = h;
            g.InkLeft = x0 - penX;
            g.InkTop = y0 - baseline;
            ++_glyphsRendered;
        }
    }
    SDL_UnlockSurface(argb);
    if (argb != drawn) SDL_FreeSurface(argb);
    SDL_FreeSurface(drawn);
    g.Usable = placed;
    return placed;
}

bool SdlFonts::Place(Strike& s, int32_t w, int32_t h, int32_t& page, int32_t& x, int32_t& y) {
    const int32_t needW = w + Gap;
    const int32_t needH = h + Gap;
    if (needW > MaxPageSide || needH > MaxPageSide) return false;
    Page* p = s.Pages.empty() ? nullptr : &s.Pages.back();
    while (p) {
        const int32_t pw = p->Pixels->Width();
        const int32_t ph = p->Pixels->Height();
        if (p->ShelfX + needW <= pw && p->ShelfY + std::max(p->ShelfH, needH) <= ph) break;
        if (needW <= pw && p->ShelfY + p->ShelfH + needH <= ph) {
            p->ShelfY += p->ShelfH;
            p->ShelfX = 0;
            p->ShelfH = 0;
            break;
        }
        if (pw >= MaxPageSide && ph >= MaxPageSide) {
            p = nullptr;
            break;
        }
        // A page starts as small as its first glyph and doubles its shorter side as glyphs
        // come, so a size showing three digits keeps a few of their sizes, not a square of a
        // thousand pixels. The grown page is a new texture: draws kept to be made later (a frame
        // compared before it is drawn) name the old one with its own size, and lines laid out
        // with it lay out again on the new generation.
        const int32_t nw = pw <= ph && pw < MaxPageSide ? pw * 2 : pw;
        const int32_t nh = nw == pw ? ph * 2 : ph;
        auto grown = std::make_shared<Texture>(nw, nh, p->Pixels->Name());
        const std::vector<uint8_t>& from = p->Pixels->Pixels();
        std::vector<uint8_t>& to = grown->MutablePixels();
        for (int32_t row = 0; row < ph; ++row)
            std::memcpy(to.data() + static_cast<size_t>(row) * static_cast<size_t>(nw) * 4,
                        from.data() + static_cast<size_t>(row) * static_cast<size_t>(pw) * 4,
                        static_cast<size_t>(pw) * 4);
        p->Pixels = std::move(grown);
        ++_generation;
        const size_t added = (static_cast<size_t>(nw) * static_cast<size_t>(nh) - static_cast<size_t>(pw) * ph) * 4;
        s.Bytes += added;
        _atlasBytes += added;
    }
    if (!p) {
        const auto side = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(std::max({needW, needH, 64}))));
        Page fresh;
        fresh.Pixels = std::make_shared<Texture>(
            side, side, "glyphs " + s.Font + " " + std::to_string(s.PixelSize) + " #" + std::to_string(s.Pages.size()));
        s.Pages.push_back(std::move(fresh));
        p = &s.Pages.back();
        const size_t added = static_cast<size_t>(side) * static_cast<size_t>(side) * 4;
        s.Bytes += added;
        _atlasBytes += added;
    }
    page = static_cast<int32_t>(s.Pages.size()) - 1;
    x = p->ShelfX;
    y = p->ShelfY;
    p->ShelfX += needW;
    p->ShelfH = std::max(p->ShelfH, needH);
    KeepWithinBudget(s);
    return true;
}

void SdlFonts::KeepWithinBudget(const Strike& keep) {
    while (_atlasBytes > _atlasBudget) {
        Strike* oldest = nullptr;
        for (const auto& s : _strikes)
            if (s.get() != &keep && s->Bytes > 0 && (!oldest || s->LastUse < oldest->LastUse)) oldest = s.get();
        if (!oldest) return;
        // Its glyphs are rasterised again when next drawn; lines laid out with its pages see the
        // generation change and lay out again, so the pages are freed once no text holds them.
        _atlasBytes -= oldest->Bytes;
        oldest->Bytes = 0;
        oldest->Pages.clear();
        for (Glyph& g : oldest->Ascii) g = Glyph{};
        oldest->Others.clear();
        ++_generation;
    }
}

bool SdlFonts::Walk(Strike& s, std::string_view utf8, std::vector<GlyphQuad>* out, int32_t& boxWidth,
                    int32_t& boxHeight) {
    // SDL_ttf's own layout of a line: pens in 26.6 pixels (whole-pixel advances, kerning in
    // fractions), each glyph at the pixel its pen falls in, the box spanning the glyphs' boxes,
    // the last pen and the face's height.
    _pens.clear();
    int64_t pen = 0;
    int32_t minX = 0, maxX = 0, minY = 0, maxY = s.Height;
    uint32_t previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        if (!NextCodePoint(utf8, i, cp) || !DrawnAlone(cp)) return false;
        const Glyph* g = GlyphFor(s, cp);
        if (!g->Usable) return false;
        if (previous != 0 && g->Index != 0) {
            FT_Vector k{0, 0};
            if (FT_Get_Kerning(s.Kerning, previous, g->Index, FT_KERNING_UNSCALED, &k) == 0)
                pen += FT_MulFix(k.x, s.KerningScale);
        }
        previous = s.Kerning ? g->Index : 0;
        const auto x = static_cast<int32_t>(pen >> 6);
        minX = std::min(minX, x + g->MinX);
        maxX = std::max(maxX, x + g->MaxX);
        const int32_t top = s.Ascent - g->MaxY;
        minY = std::min(minY, top);
        maxY = std::max(maxY, top + (g->MaxY - g->MinY));
        _pens.push_back({g, x});
        pen += int64_t{g->Advance} * 64;
    }
    maxX = std::max(maxX, static_cast<int32_t>(pen >> 6));
    boxWidth = maxX - minX;
    boxHeight = maxY - minY;
    if (!out) return true;
    const int32_t startX = -minX;
    const int32_t baseline = -minY + s.Ascent;
    for (const Pen& p : _pens) {
        if (p.G->Page < 0) continue;
        out->push_back({s.Pages[static_cast<size_t>(p.G->Page)].Pixels, p.G->X, p.G->Y, p.G->W, p.G->H,
                        startX + p.X + p.G->InkLeft, baseline + p.G->InkTop});
    }
    return true;
}

bool SdlFonts::LayOutGlyphs(const std::string& font, int32_t pixelSize, std::string_view utf8,
                            std::vector<GlyphQuad>& out, int32_t& boxWidth, int32_t& boxHeight) {
    if (utf8.empty()) return false;
    Strike* s = StrikeFor(font, pixelSize);
    return s && Walk(*s, utf8, &out, boxWidth, boxHeight);
}

size_t SdlFonts::AtlasPages() const {
    size_t n = 0;
    for (const auto& s : _strikes) n += s->Pages.size();
    return n;
}

}  // namespace engine
