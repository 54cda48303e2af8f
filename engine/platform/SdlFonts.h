// Text through SDL2_ttf: font names resolved to the Nanum font files (NanumSquareRound by
// default), faces opened once per size, and rendered lines kept in a bounded cache.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlFonts final : public FontBackend {
public:
    // Lines kept before the least recently used are dropped.
    static constexpr size_t CacheCapacity = 4096;

    SdlFonts();
    ~SdlFonts() override;
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    FontMetrics Metrics(const std::string& font, int32_t pixelSize) override;
    float MeasureWidth(const std::string& font, int32_t pixelSize, std::string_view utf8) override;
    TexturePtr RenderLine(const std::string& font, int32_t pixelSize, std::string_view utf8) override;

    // The file a font name stands for; empty when there is none.
    static std::string ResolveFontFile(const std::string& name);
    // Lines rasterised so far (a cache hit rasterises nothing).
    int64_t LinesRendered() const { return _linesRendered; }

private:
    TTF_Font* Face(const std::string& font, int32_t pixelSize);

    bool _ttfInit = false;
    std::map<std::pair<std::string, int32_t>, TTF_Font*> _faces;
    std::set<std::string> _warned;
    using Key = std::string;
    std::list<std::pair<Key, TexturePtr>> _lru;
    std::unordered_map<Key, std::list<std::pair<Key, TexturePtr>>::iterator> _lines;
    int64_t _linesRendered = 0;
    // Storage kept from call to call: the measured text with its end mark, the cache key.
    std::string _text;
    Key _key;
};

}  // namespace engine
