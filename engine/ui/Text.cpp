// Text layout (wrapping, alignment) and drawing from the font backend's glyphs.
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Renderer.h"

namespace engine {

namespace {

// Without a font backend (a headless run) texts still lay out, with widths a Korean font
// roughly has: full width for Hangul and other wide letters, half for the rest.
class EstimatedFonts final : public FontBackend {
public:
    FontMetrics Metrics(const std::string&, int32_t px) override {
        const float s = static_cast<float>(px);
        return {s * 0.9f, s * 0.25f, s * 1.15f};
    }
    float MeasureWidth(const std::string&, int32_t px, std::string_view utf8) override {
        float w = 0;
        for (char32_t c : Utf8::CodePoints(utf8)) w += (c >= 0x1100 ? 1.0f : 0.5f) * static_cast<float>(px);
        return w;
    }
    TexturePtr RenderLine(const std::string&, int32_t, std::string_view) override { return nullptr; }
};

EstimatedFonts s_estimated;

bool IsBreakSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

}  // namespace

void Text::SetCaret(int32_t index, engine::Color color) {
    if (index != _caret && Engine::HasCurrent()) _caretSince = Engine::Current().UnscaledTimeSinceStart();
    _caret = index;
    _caretColor = color;
}

std::string Text::StripMarkup(std::string_view text) {
    std::string out;
    StripMarkup(text, out);
    return out;
}

void Text::StripMarkup(std::string_view text, std::string& out) {
    static constexpr std::string_view Tags[] = {"b", "i", "color", "size", "material", "quad"};
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner.front() == '/') inner.remove_prefix(1);
                const size_t eq = inner.find('=');
                const std::string_view name = inner.substr(0, eq);
                bool known = false;
                for (std::string_view t : Tags) known = known || name == t;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out.push_back(text[i]);
        ++i;
    }
}

void Text::Layout(FontBackend* fonts, float scale) {
    FontBackend& f = fonts ? *fonts : s_estimated;
    const RectTransform* rt = GetRectTransform();
    const float width = rt ? rt->GetRect().width : 0.0f;
    if (scale <= 0.0f) scale = 1.0f;
    const int32_t pixelSize = std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(_fontSize) * scale)));
    // Compared in place: a copy of the text and the font name for each draw would allocate.
    if (_haveLayout && _key.Text == _text && _key.Font == _font && _key.PixelSize == pixelSize && _key.Width == width &&
        _key.Overflow == static_cast<int32_t>(_horizontalOverflow) && _key.Rich == _richText && _key.Fonts == fonts)
        return;
    // Field by field: the key's strings keep their storage from one layout to the next.
    _key.Text = _text;
    _key.Font = _font;
    _key.PixelSize = pixelSize;
    _key.Width = width;
    _key.Overflow = static_cast<int32_t>(_horizontalOverflow);
    _key.Rich = _richText;
    _key.Fonts = fonts;
    const Key& key = _key;
    // A text made during a round (a board's caption) or one that grows (a score passing 999)
    // starts with room for a short line, so neither allocates as it is laid out.
    if (_layoutBuilds == 0) {
        _starts.reserve(ShortText);
        _glyphs.reserve(ShortText);
        _shown.reserve(ShortText * 3);
        _lines.reserve(2);
        _spareLines.reserve(2);
    }
    _haveLayout = true;
    _layoutScale = scale;
    ++_layoutBuilds;
    // The last layout's lines lend their storage to the new ones (a clock or a score is laid
    // out anew whenever it changes).
    for (Line& old : _lines) {
        old.Texture.reset();
        _spareLines.push_back(std::move(old));
    }
    _lines.clear();
    _glyphs.clear();
    _metrics = f.Metrics(_font, key.PixelSize);

    if (_richText)
        StripMarkup(_text, _shown);
    else
        _shown.assign(_text);
    // Invalid sequences read as U+FFFD, as everywhere else text is read.
    if (!Utf8::IsValid(_shown)) _shown = Utf8::FromCodePoints(Utf8::CodePoints(_shown));
    // Where each code point starts, and the end: lines and measures are cut at code points.
    // The breaks looked for (newline, space, tab) are ASCII, so a code point's first byte tells.
    _starts.clear();
    for (size_t i = 0; i < _shown.size();) {
        _starts.push_back(i);
        const auto lead = static_cast<unsigned char>(_shown[i]);
        i += lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    }
    const size_t count = _starts.size();
    _starts.push_back(_shown.size());
    const std::string_view shown = _shown;
    auto piece = [&](size_t from, size_t to) { return shown.substr(_starts[from], _starts[to] - _starts[from]); };
    auto at = [&](size_t i) { return shown[_starts[i]]; };
    const bool wrap = _horizontalOverflow == eHorizontalOverflow::Wrap && width > 0.0f;
    const float limit = width * scale;
    auto measure = [&](size_t from, size_t to) { return f.MeasureWidth(_font, key.PixelSize, piece(from, to)); };
    auto emit = [&](size_t from, size_t to) {
        Line line;
        if (!_spareLines.empty()) {
            line = std::move(_spareLines.back());
            _spareLines.pop_back();
        }
        line.Text.assign(piece(from, to));
        line.Width = f.MeasureWidth(_font, key.PixelSize, line.Text) / scale;
        line.FirstCodePoint = static_cast<int32_t>(from);
        line.CodePoints = static_cast<int32_t>(to - from);
        line.Texture.reset();
        line.Prepared = false;
        _lines.push_back(std::move(line));
    };

    size_t start = 0;
    while (start <= count) {
        size_t end = start;
        while (end < count && at(end) != '\n') ++end;
        // One paragraph [start, end): greedy word wrap; a word wider than the line breaks
        // between letters (long Korean words and numbers have no spaces to break at).
        size_t lineStart = start;
        while (wrap && lineStart < end && measure(lineStart, end) > limit) {
            size_t lastFit = lineStart;
            size_t breakAt = 0;
            for (size_t i = lineStart + 1; i <= end; ++i) {
                if (measure(lineStart, i) > limit) break;
                lastFit = i;
                if (i < end && IsBreakSpace(static_cast<char32_t>(at(i)))) breakAt = i;
            }
            if (lastFit == lineStart) lastFit = lineStart + 1;  // not even one letter fits
            size_t cut = breakAt > lineStart ? breakAt : lastFit;
            emit(lineStart, cut);
            while (cut < end && IsBreakSpace(static_cast<char32_t>(at(cut)))) ++cut;
            lineStart = cut;
        }
        emit(lineStart, end);
        if (end >= count) break;
        start = end + 1;
    }
}

void Text::OnDisable() {
    ReleaseGlyphs();
}

void Text::ReleaseGlyphs() {
    _glyphs.clear();
    for (Line& line : _lines) {
        line.Prepared = false;
        line.Texture.reset();
    }
}

void Text::PrepareLine(Line& line, FontBackend& fonts) {
    line.Prepared = true;
    line.FirstGlyph = static_cast<int32_t>(_glyphs.size());
    line.FromAtlas = fonts.LayOutGlyphs(_font, _key.PixelSize, line.Text, _glyphs, line.BoxWidth, line.BoxHeight);
    line.GlyphCount = static_cast<int32_t>(_glyphs.size()) - line.FirstGlyph;
    line.Texture = line.FromAtlas ? nullptr : fonts.RenderLine(_font, _key.PixelSize, line.Text);
}

void Text::Prepare(DrawContext& context, std::vector<TexturePtr>& pictures) {
    (void)pictures;
    if (!context.Fonts || !GetRectTransform()) return;
    Layout(context.Fonts, context.Scale);
    for (Line& line : _lines)
        if (!line.Prepared) PrepareLine(line, *context.Fonts);
    // The pages as these glyphs left them; they are the backend's to keep, not this text's.
    const Texture* last = nullptr;
    for (const GlyphQuad& g : _glyphs)
        if (g.Page && g.Page.get() != last) {
            last = g.Page.get();
            context.Output.PrepareTexture(g.Page, false);
        }
    ReleaseGlyphs();
}

void Text::Draw(DrawContext& context) {
    const RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Layout(context.Fonts, context.Scale);
    // Pages the backend let go are still held by glyphs laid out before: lay the lines out
    // again so that those pages are freed and the glyphs drawn from the ones kept.
    if (context.Fonts && context.Fonts->GlyphGeneration() != _glyphGeneration) {
        _glyphGeneration = context.Fonts->GlyphGeneration();
        ReleaseGlyphs();
    }
    const engine::Color color = DrawColor(context);
    const Rect rect = rt->GetRect();
    const float scale = _layoutScale;
    const float lineHeight = _metrics.LineHeight / scale * _lineSpacing;

    size_t count = _lines.size();
    if (_verticalOverflow == eVerticalOverflow::Truncate && lineHeight > 0.0f) {
        const size_t fit = static_cast<size_t>(std::floor((rect.height + 0.01f) / lineHeight));
        count = std::min(count, std::max<size_t>(fit, 1));
    }
    const float blockHeight = lineHeight * static_cast<float>(count);
    const int32_t a = static_cast<int32_t>(_alignment);
    const int32_t row = a / 3;
    const int32_t col = a % 3;
    float top = rect.YMax();
    if (row == 1) top = rect.Center().y + blockHeight * 0.5f;
    if (row == 2) top = rect.y + blockHeight;

    const bool caretOn = _caret >= 0 && std::fmod(std::max(context.Time - _caretSince, 0.0), 1.0) < 0.5;
    // Glyph corners from the transform's origin and axes: three points a text, not four a glyph.
    bool haveAxes = false;
    Vector2 origin, axisX, axisY;
    for (size_t i = 0; i < count; ++i) {
        Line& line = _lines[i];
        float x = rect.x;
        if (col == 1) x = rect.Center().x - line.Width * 0.5f;
        if (col == 2) x = rect.XMax() - line.Width;
        const float lineTop = top - lineHeight * static_cast<float>(i);
        if (!line.Text.empty() && color.a > 0.0f && context.Fonts) {
            if (!line.Prepared) PrepareLine(line, *context.Fonts);
            if (line.FromAtlas && line.GlyphCount > 0) {
                if (!haveAxes) {
                    const Transform& t = GetTransform();
                    origin = t.TransformPoint({0, 0, 0}).XY();
                    axisX = t.TransformPoint({1, 0, 0}).XY() - origin;
                    axisY = t.TransformPoint({0, 1, 0}).XY() - origin;
                    haveAxes = true;
                }
                // The box the line's picture would fill, placed as that picture is.
                const float h = static_cast<float>(line.BoxHeight) / scale;
                const float boxTop = lineTop - (lineHeight - h) * 0.5f;
                for (int32_t k = 0; k < line.GlyphCount; ++k) {
                    const GlyphQuad& g = _glyphs[static_cast<size_t>(line.FirstGlyph + k)];
                    const float pw = static_cast<float>(g.Page->Width());
                    const float ph = static_cast<float>(g.Page->Height());
                    const float left = x + static_cast<float>(g.Left) / scale;
                    const float right = left + static_cast<float>(g.W) / scale;
                    const float upper = boxTop - static_cast<float>(g.Top) / scale;
                    const float lower = upper - static_cast<float>(g.H) / scale;
                    const Vector2 corners[4] = {
                        origin + axisX * left + axisY * lower,
                        origin + axisX * left + axisY * upper,
                        origin + axisX * right + axisY * upper,
                        origin + axisX * right + axisY * lower,
                    };
                    const Rect uv{static_cast<float>(g.X) / pw, 1.0f - static_cast<float>(g.Y + g.H) / ph,
                                  static_cast<float>(g.W) / pw, static_cast<float>(g.H) / ph};
                    context.Output.DrawQuad(g.Page, corners, uv, color);
                }
            } else if (line.Texture) {
                const float w = static_cast<float>(line.Texture->Width()) / scale;
                const float h = static_cast<float>(line.Texture->Height()) / scale;
                const float y = lineTop - (lineHeight - h) * 0.5f - h;
                EmitQuad(context, line.Texture, {x, y, w, h}, {0, 0, 1, 1}, color);
            }
        }
        const bool lastLine = i + 1 == count;
        if (caretOn && _caret >= line.FirstCodePoint &&
            (_caret < line.FirstCodePoint + line.CodePoints || (lastLine && _caret >= line.FirstCodePoint))) {
            const std::vector<char32_t> cps = Utf8::CodePoints(line.Text);
            const size_t n = std::min(static_cast<size_t>(_caret - line.FirstCodePoint), cps.size());
            const float prefix = context.Fonts ? context.Fonts->MeasureWidth(
                                                     _font, _key.PixelSize,
                                                     Utf8::FromCodePoints(std::vector<char32_t>(
                                                         cps.begin(), cps.begin() + static_cast<std::ptrdiff_t>(n)))) /
                                                     scale
                                               : 0.0f;
            engine::Color cc = _caretColor;
            cc.a *= context.Alpha;
            EmitQuad(context, nullptr, {x + prefix, lineTop - lineHeight, std::max(2.0f / scale, 2.0f), lineHeight},
                     {0, 0, 1, 1}, cc);
        }
    }
    if (caretOn && count == 0) {
        engine::Color cc = _caretColor;
        cc.a *= context.Alpha;
        EmitQuad(context, nullptr, {rect.x, top - lineHeight, 2.0f, lineHeight}, {0, 0, 1, 1}, cc);
    }
}

}  // namespace engine
