// Text through SDL2_ttf: font names resolved to the Nanum font files (NanumSquareRound by
// default), faces opened once per size. Lines are drawn from a glyph atlas: each glyph of a face
// and size is rasterised once into a page of white pixels, and a line is a row of parts of those
// pages placed where SDL_ttf would place them, so a clock or a score that changes makes no new
// picture. Lines the glyph path cannot draw as shaping would (combining marks, invisible format
// characters) are rendered whole and kept in a bounded cache.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui/Renderer.h"

typedef struct _TTF_Font TTF_Font;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace engine {

class SdlFonts final : public FontBackend {
public:
    // Whole lines kept before the least recently used are dropped.
    static constexpr size_t CacheCapacity = 4096;
    // Bytes of atlas pages kept by default. The game shows a few sizes of two or three faces,
    // a small part of this; past it the sizes used longest ago are let go.
    static constexpr size_t DefaultAtlasBudget = size_t{8} << 20;

    SdlFonts();
    ~SdlFonts() override;
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    FontMetrics Metrics(const std::string& font, int32_t pixelSize) override;
    float MeasureWidth(const std::string& font, int32_t pixelSize, std::string_view utf8) override;
    TexturePtr RenderLine(const std::string& font, int32_t pixelSize, std::string_view utf8) override;
    bool LayOutGlyphs(const std::string& font, int32_t pixelSize, std::string_view utf8, std::vector<GlyphQuad>& out,
                      int32_t& boxWidth, int32_t& boxHeight) override;
    uint64_t GlyphGeneration() const override { return _generation; }

    // The file a font name stands for; empty when there is none.
    static std::string ResolveFontFile(const std::string& name);
    // Lines rasterised whole so far (a cache hit rasterises nothing).
    int64_t LinesRendered() const { return _linesRendered; }
    // Glyphs rasterised into the atlas so far.
    int64_t GlyphsRendered() const { return _glyphsRendered; }
    // Atlas pages kept and their pixels in bytes.
    size_t AtlasPages() const;
    size_t AtlasBytes() const { return _atlasBytes; }
    void SetAtlasBudget(size_t bytes) { _atlasBudget = bytes; }

private:
    struct Glyph {
        bool Known = false;
        bool Usable = false;  // the face gave its metrics
        uint32_t Index = 0;   // in the face, for kerning
        int32_t Advance = 0;
        int32_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;  // SDL_ttf's box of the glyph, y up
        int32_t Page = -1;                               // -1: nothing to draw (a space)
        int32_t X = 0, Y = 0, W = 0, H = 0;              // its part of the page
        int32_t InkLeft = 0, InkTop = 0;                 // of that part, from the pen on the baseline
    };
    struct Page {
        TexturePtr Pixels;
        int32_t ShelfX = 0, ShelfY = 0, ShelfH = 0;  // the row being filled
    };
    // One face at one size: its glyphs and the pages they are drawn into.
    struct Strike {
        std::string Font;
        int32_t PixelSize = 0;
        TTF_Font* Face = nullptr;
        FT_Face Kerning = nullptr;  // the same file, for kerning in fractions of a pixel
        long KerningScale = 0;      // font units to 26.6 pixels (16.16)
        int32_t Ascent = 0;
        int32_t Height = 0;
        Glyph Ascii[128];
        std::unordered_map<char32_t, Glyph> Others;
        std::vector<Page> Pages;
        uint64_t LastUse = 0;
        size_t Bytes = 0;
    };

    TTF_Font* Face(const std::string& font, int32_t pixelSize);
    std::string FileFor(const std::string& font);
    Strike* StrikeFor(const std::string& font, int32_t pixelSize);
    const Glyph* GlyphFor(Strike& s, char32_t cp);
    bool Rasterise(Strike& s, char32_t cp, Glyph& g);
    bool Place(Strike& s, int32_t w, int32_t h, int32_t& page, int32_t& x, int32_t& y);
    // Lays the line out as SDL_ttf does; false where the glyph path cannot draw it.
    bool Walk(Strike& s, std::string_view utf8, std::vector<GlyphQuad>* out, int32_t& boxWidth, int32_t& boxHeight);
    void KeepWithinBudget(const Strike& keep);

    bool _ttfInit = false;
    std::map<std::pair<std::string, int32_t>, TTF_Font*> _faces;
    std::set<std::string> _warned;
    using Key = std::string;
    std::list<std::pair<Key, TexturePtr>> _lru;
    std::unordered_map<Key, std::list<std::pair<Key, TexturePtr>>::iterator> _lines;
    int64_t _linesRendered = 0;
    // Storage kept from call to call: the measured text with its end mark, the cache key, the
    // pens of a line's glyphs.
    std::string _text;
    Key _key;
    struct Pen {
        const Glyph* G;
        int32_t X;
    };
    std::vector<Pen> _pens;

    FT_Library _freetype = nullptr;
    std::map<std::string, FT_Face> _kerningFaces;  // by file
    std::vector<std::unique_ptr<Strike>> _strikes;
    Strike* _lastStrike = nullptr;
    uint64_t _useClock = 0;
    uint64_t _generation = 0;
    size_t _atlasBytes = 0;
    size_t _atlasBudget = DefaultAtlasBudget;
    int64_t _glyphsRendered = 0;
};

}  // namespace engine
