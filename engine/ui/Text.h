// A UI text: UTF-8 string, font name (resolved by the font backend), size in canvas units,
// colour, alignment in its rectangle, word wrapping and line spacing. The line layout and the
// glyphs of each line (parts of the backend's atlas, or a picture of a line drawn whole) are
// kept until the text, its font or its width change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Renderer.h"

namespace engine {

enum class eTextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class Text : public Graphic {
public:
    enum class eHorizontalOverflow : int32_t { Wrap = 0, Overflow = 1 };
    enum class eVerticalOverflow : int32_t { Truncate = 0, Overflow = 1 };

    static constexpr const char* DefaultFont = "NanumSquareRoundR";
    static constexpr const char* BoldFont = "NanumSquareRoundB";
    static constexpr const char* ExtraBoldFont = "NanumSquareRoundEB";

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    const std::string& Font() const { return _font; }
    void SetFont(std::string font) { _font = std::move(font); }
    int32_t FontSize() const { return _fontSize; }
    void SetFontSize(int32_t size) { _fontSize = size < 1 ? 1 : size; }
    eTextAnchor Alignment() const { return _alignment; }
    void SetAlignment(eTextAnchor alignment) { _alignment = alignment; }
    eHorizontalOverflow HorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(eHorizontalOverflow o) { _horizontalOverflow = o; }
    eVerticalOverflow VerticalOverflow() const { return _verticalOverflow; }
    void SetVerticalOverflow(eVerticalOverflow o) { _verticalOverflow = o; }
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }
    // With rich text on, markup tags (<b>, <i>, <color=...>, <size=...>) are taken out of the
    // drawn text rather than shown.
    bool SupportRichText() const { return _richText; }
    void SetSupportRichText(bool rich) { _richText = rich; }

    // A caret before the code point `index` of the text (an input field's); -1 hides it. It
    // blinks, starting shown whenever it moves, so it stays in sight while the pupil types.
    void SetCaret(int32_t index, engine::Color color = engine::Color::Black());
    int32_t Caret() const { return _caret; }

    struct Line {
        std::string Text;
        float Width = 0.0f;          // canvas units
        int32_t FirstCodePoint = 0;  // in the drawn text
        int32_t CodePoints = 0;
        TexturePtr Texture;  // a line drawn whole
        // Its glyphs, a range of the text's glyph list, once it has been prepared for drawing.
        bool Prepared = false;
        bool FromAtlas = false;
        int32_t FirstGlyph = 0;
        int32_t GlyphCount = 0;
        int32_t BoxWidth = 0;  // output pixels
        int32_t BoxHeight = 0;
    };
    // The lines as last laid out (after a draw, or after Layout()).
    const std::vector<Line>& Lines() const { return _lines; }
    // Lays the text out with `fonts` (an estimate without one) at the canvas scale `scale`.
    void Layout(FontBackend* fonts, float scale);
    // How often the layout was rebuilt; drawing an unchanged text does not rebuild it.
    int64_t LayoutBuilds() const { return _layoutBuilds; }

    void Draw(DrawContext& context) override;
    // Lays the text out and rasterises its glyphs into the backend's atlas, which it readies
    // for drawing; the text itself keeps no glyphs until it is drawn.
    void Prepare(DrawContext& context, std::vector<TexturePtr>& pictures) override;

    // The drawn text of a rich text: markup taken out.
    static std::string StripMarkup(std::string_view text);
    // The same into `out`, keeping its storage.
    static void StripMarkup(std::string_view text, std::string& out);

protected:
    // A text out of sight lets go of its glyphs, so that atlas pages grown or let go since it
    // was drawn are freed; shown again, it takes its glyphs from the atlas as it is then.
    void OnDisable() override;

private:
    void PrepareLine(Line& line, FontBackend& fonts);
    void ReleaseGlyphs();
    struct Key {
        std::string Text;
        std::string Font;
        int32_t PixelSize = 0;
        float Width = 0.0f;
        int32_t Overflow = 0;
        bool Rich = false;
        const FontBackend* Fonts = nullptr;
        bool operator==(const Key&) const = default;
    };

    std::string _text;
    std::string _font = DefaultFont;
    int32_t _fontSize = 14;
    eTextAnchor _alignment = eTextAnchor::UpperLeft;
    eHorizontalOverflow _horizontalOverflow = eHorizontalOverflow::Wrap;
    eVerticalOverflow _verticalOverflow = eVerticalOverflow::Truncate;
    float _lineSpacing = 1.0f;
    bool _richText = true;
    int32_t _caret = -1;
    engine::Color _caretColor = engine::Color::Black();
    double _caretSince = 0.0;  // unscaled time the caret last moved

    Key _key;
    bool _haveLayout = false;
    std::vector<Line> _lines;
    // Storage the layout keeps between rebuilds: lines to reuse, the drawn text, code point starts.
    std::vector<Line> _spareLines;
    std::string _shown;
    std::vector<size_t> _starts;
    std::vector<GlyphQuad> _glyphs;  // of all lines; kept storage
    uint64_t _glyphGeneration = 0;
    FontMetrics _metrics;
    float _layoutScale = 1.0f;
    int64_t _layoutBuilds = 0;
    static constexpr size_t ShortText = 32;  // code points
};

}  // namespace engine
