// Face composition: glyph order and the row, stacked-fraction and grouped-expression layouts.
#include "game/stage/YkBlockFace.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace K7v::Yolkara {

namespace {

using Glyphs = std::vector<YkFaceGlyph>;

void Add(Glyphs& out, eFontType font) {
    YkFaceGlyph g;
    g.Font = font;
    out.push_back(g);
}

eFontType Digit(int32_t d) {
    return static_cast<eFontType>(d);
}

// Least significant digit first. Faces show magnitudes: a negative value (which the question
// bank never yields) draws its digits without a sign rather than an invalid glyph.
void MakeNumber(Glyphs& out, int32_t value, bool zeroAsGlyph) {
    int64_t n = value < 0 ? -static_cast<int64_t>(value) : value;
    if (n == 0) {
        if (zeroAsGlyph) Add(out, eFontType::Zero);
        return;
    }
    while (n > 0) {
        Add(out, Digit(static_cast<int32_t>(n % 10)));
        n /= 10;
    }
}

// Digits are ASCII, and an ASCII byte never occurs inside a longer UTF-8 sequence, so the
// digits are found byte by byte without decoding the text.
void MakeDigitsReversed(Glyphs& out, std::string_view text) {
    for (auto it = text.rbegin(); it != text.rend(); ++it)
        if (*it >= '0' && *it <= '9') Add(out, Digit(*it - '0'));
}

// A decimal operand or answer: the digits after the point (from the text, so leading zeros
// survive), the point, then the integer part.
void MakeDecimal(Glyphs& out, const std::string& text, std::pair<int32_t, int32_t> parts) {
    if (parts.second == 0) {
        MakeNumber(out, parts.first, true);
        return;
    }
    const size_t dot = text.find('.');
    const std::string_view after =
        dot == std::string::npos || dot == 0 ? std::string_view() : std::string_view(text).substr(dot + 1);
    MakeDigitsReversed(out, after);
    Add(out, eFontType::Dot);
    MakeNumber(out, parts.first, true);
}

void RowLayout(Glyphs& g, int32_t cellWidth) {
    const auto n = static_cast<int32_t>(g.size());
    if (n < 2) return;
    int32_t w = YkBlockFace::Width;
    if (cellWidth / YkBlockFace::Width - 1 < n) w = std::min(cellWidth / n, YkBlockFace::Width);
    const int32_t step = w - YkBlockFace::Spacing;
    int32_t b = n % 2 == 1 ? step * (n / 2) : w / 2 + step * (n / 2 - 1);
    for (int32_t i = n - 1; i >= 0; --i) {
        auto& glyph = g[static_cast<size_t>(i)];
        glyph.Offset.x -= static_cast<float>(b);
        glyph.HasSize = true;
        glyph.Size = {static_cast<float>(w), static_cast<float>(w)};
        b -= step;
    }
}

// Centres a run of glyphs [first, first + k): the most significant (last made) goes left by
// half * (k - 1) - 1.5, each next one by `step` less.
void CentreRun(Glyphs& g, size_t first, size_t k, float half, float step) {
    if (k < 2) return;
    float offset = half * static_cast<float>(k - 1) - 1.5f;
    for (size_t i = k; i-- > 0;) {
        g[first + i].Offset.x -= offset;
        offset -= step;
    }
}

void MoveRun(Glyphs& g, size_t first, size_t count, float dy) {
    for (size_t i = 0; i < count; ++i) g[first + i].Offset.y += dy;
}

// Numerator up, bar, denominator down, centred with the given half width and step.
void MakeStack(Glyphs& g, std::pair<int32_t, int32_t> fraction, float rise, float half, float step) {
    const size_t numStart = g.size();
    MakeNumber(g, fraction.first, true);
    const size_t numCount = g.size() - numStart;
    MoveRun(g, numStart, numCount, rise);
    CentreRun(g, numStart, numCount, half, step);

    YkFaceGlyph bar;
    bar.Font = eFontType::Min;
    bar.IsBar = true;
    bar.Scale = {2.0f, 1.3f, 1.3f};
    g.push_back(bar);

    const size_t denStart = g.size();
    MakeNumber(g, fraction.second, true);
    const size_t denCount = g.size() - denStart;
    MoveRun(g, denStart, denCount, -rise);
    CentreRun(g, denStart, denCount, half, step);
}

// The whole part's glyphs [first, first + m): glyph m - 1 left by `lead` + half * (m - 1) - 1.5,
// each next one by `step` less.
void ShiftWholePart(Glyphs& g, size_t first, size_t m, float lead, float half, float step) {
    if (m == 0) return;
    float offset = lead + half * static_cast<float>(m - 1) - 1.5f;
    for (size_t i = m; i-- > 0;) {
        g[first + i].Offset.x -= offset;
        offset -= step;
    }
}

void FractionAnswer(Glyphs& g, const YkBlockData& d, int32_t cellWidth) {
    if (d.IntValue1.second == 1) {
        MakeNumber(g, d.IntValue1.first, true);
        RowLayout(g, cellWidth);
        return;
    }
    constexpr float c = YkBlockFace::Width;
    constexpr float half = YkBlockFace::Width / 2;
    constexpr float step = YkBlockFace::Width - 3;
    const size_t wholeStart = g.size();
    MakeNumber(g, d.Value1, false);
    const size_t wholeCount = g.size() - wholeStart;
    MakeStack(g, d.IntValue1, c, half, step);
    ShiftWholePart(g, wholeStart, wholeCount, half + c, half, step);
}

struct Group {
    size_t first = 0;
    size_t count = 0;
};

// An expression has at most five groups (whole part and stack on each side, the operator):
// kept on the stack, as a face is composed at every board turn.
struct Groups {
    std::array<Group, 6> items{};
    size_t n = 0;
    void push_back(const Group& grp) { items[n++] = grp; }
    size_t size() const { return n; }
    const Group& operator[](size_t i) const { return items[i]; }
    const Group* begin() const { return items.data(); }
    const Group* end() const { return items.data() + n; }
};

void FractionExpression(Glyphs& g, const YkBlockData& d) {
    constexpr int32_t a = (YkBlockFace::Width - 4) / 2;  // 10
    constexpr int32_t s = YkBlockFace::Width - 7;        // 17
    constexpr int32_t v = YkBlockFace::Height - 4;       // 20
    int32_t e = a / 2;                                   // 5
    int32_t f = e;
    Groups groups;

    auto operand = [&](int32_t whole, std::pair<int32_t, int32_t> fraction, bool right, int32_t& wholeGlyphs) {
        if (fraction.second == 1) {
            Group grp{g.size(), 0};
            MakeNumber(g, fraction.first, true);
            grp.count = g.size() - grp.first;
            wholeGlyphs = static_cast<int32_t>(grp.count);
            // The left operand centres only a run of several digits; the right one always.
            if (right || grp.count > 1) {
                ShiftWholePart(g, grp.first, grp.count, 0.0f, static_cast<float>(a), static_cast<float>(s));
            }
            groups.push_back(grp);
            if (!right) f = e;
            return;
        }
        Group wholeGroup{g.size(), 0};
        MakeNumber(g, whole, false);
        wholeGroup.count = g.size() - wholeGroup.first;
        wholeGlyphs = static_cast<int32_t>(wholeGroup.count);
        groups.push_back(wholeGroup);
        Group stack{g.size(), 0};
        MakeStack(g, fraction, static_cast<float>(v), static_cast<float>(a), static_cast<float>(s));
        stack.count = g.size() - stack.first;
        groups.push_back(stack);
        ShiftWholePart(g, wholeGroup.first, wholeGroup.count, static_cast<float>(a), static_cast<float>(a),
                       static_cast<float>(s));
        if (right) {
            e = a;
        } else {
            f = a;
        }
    };

    int32_t leftWhole = 0;
    operand(d.Value1, d.IntValue1, false, leftWhole);

    Group op{g.size(), 1};
    Add(g, static_cast<eFontType>(static_cast<int32_t>(d.SeparatorType) + 9));
    groups.push_back(op);
    const size_t p = groups.size();  // 1-based position of the operator group

    int32_t r = 0;
    operand(d.Value2, d.IntValue2, true, r);

    int32_t q = 0;
    for (const Group& grp : groups) q += grp.count > 0;
    const int32_t gap = q % 2 == 1 ? s * (q / 2) : a + s * (q / 2 - 1);
    float h = static_cast<float>((f + e) / 2 + gap);
    for (size_t i = 1; i <= groups.size(); ++i) {
        const Group& grp = groups[i - 1];
        float o = h;
        if (i == p) o -= static_cast<float>(f);
        if (i == p + 1) o -= static_cast<float>((a - 3) * r);
        if (grp.count > 0) {
            for (size_t k = 0; k < grp.count; ++k) {
                auto& glyph = g[grp.first + k];
                glyph.Offset.x -= o;
                glyph.HasSize = true;
                glyph.Size = {static_cast<float>(YkBlockFace::Width - 4), static_cast<float>(v)};
            }
            h = o - static_cast<float>(s);
        } else if (i == p + 1) {
            h -= static_cast<float>(e);
        }
    }
}

}  // namespace

std::vector<YkFaceGlyph> YkBlockFace::Compose(const YkBlockData& d, int32_t cellWidth) {
    Glyphs g;
    Compose(d, cellWidth, g);
    return g;
}

void YkBlockFace::Compose(const YkBlockData& d, int32_t cellWidth, std::vector<YkFaceGlyph>& g) {
    g.clear();
    g.reserve(16);
    const bool expression = d.IsExpression();
    const auto op = static_cast<eFontType>(static_cast<int32_t>(d.SeparatorType) + 9);
    switch (d.QuestionType) {
        case eQuestionType::Int:
            if (expression) {
                MakeNumber(g, d.IntValue1.second, true);
                Add(g, op);
                MakeNumber(g, d.IntValue1.first, true);
            } else {
                MakeNumber(g, d.IntValue1.first, true);
            }
            RowLayout(g, cellWidth);
            break;
        case eQuestionType::Df:
            if (expression) {
                MakeDecimal(g, d.RightWord, d.IntValue2);
                Add(g, op);
                MakeDecimal(g, d.LeftWord, d.IntValue1);
            } else {
                MakeDigitsReversed(g, d.RightWord);
                Add(g, eFontType::Dot);
                MakeNumber(g, d.IntValue1.first, true);
            }
            RowLayout(g, cellWidth);
            break;
        case eQuestionType::Vf:
            if (expression) {
                FractionExpression(g, d);
            } else {
                FractionAnswer(g, d, cellWidth);
            }
            break;
        default:
            break;
    }
}

}  // namespace K7v::Yolkara
