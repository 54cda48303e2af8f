// Block faces: which glyphs, in which reading order, at which sizes.
#include "game/stage/YkBlockFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/content/YkDataInfo_Question.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Turns question texts into blocks, composes their faces and reads the glyphs back as text, so a
// case can state what is seen on the block. Make runs the question's own parser, Compose places
// the glyphs, and ReadRow keeps the glyphs of one height, sorts them by x and maps them to
// characters through Symbol. Whole numbers and decimals are read at height 0; fraction faces are
// read at three heights, with bars, operators and whole parts on the middle one.
struct Blocks {
    std::shared_ptr<YkBlockData> expression;
    std::shared_ptr<YkBlockData> answer;
};

Blocks Make(eQuestionType type, const char* text) {
    YkDataInfo_Question q;
    q.QuestionType = type;
    q.Question = text;
    Blocks b;
    q.MakeAnswerText(b.expression, b.answer, true);
    return b;
}

char Symbol(const YkFaceGlyph& g) {
    // Tested before the font, because the bar is itself a minus glyph and would otherwise read as
    // '-'.
    if (g.IsBar) return '_';
    const auto f = static_cast<int32_t>(g.Font);
    // Relies on the digit fonts having the values 0 to 9 in order, so Seven gives '7'.
    if (f <= 9) return static_cast<char>('0' + f);
    switch (g.Font) {
        case eFontType::Add:
            return '+';
        case eFontType::Min:
            return '-';
        case eFontType::Mul:
            return 'x';
        case eFontType::Div:
            return '/';
        case eFontType::Dot:
            return '.';
        default:
            return '?';
    }
}

// The glyphs of one line (same height), read left to right.
std::string ReadRow(std::vector<YkFaceGlyph> glyphs, float y = 0.0f) {
    // Heights are compared exactly, so a caller has to pass the very height of the row, such as 24
    // or -20.
    glyphs.erase(std::remove_if(glyphs.begin(), glyphs.end(), [y](const YkFaceGlyph& g) { return g.Offset.y != y; }),
                 glyphs.end());
    // A row's glyphs are made from right to left, so the vector's own order would read backwards.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const YkFaceGlyph& a, const YkFaceGlyph& b) { return a.Offset.x < b.Offset.x; });
    std::string out;
    for (const auto& g : glyphs) out += Symbol(g);
    return out;
}

// The question uses the real sign '×', while the expected text uses the 'x' that Symbol gives for
// it.
struct RowCase {
    const char* name;
    eQuestionType type;
    const char* question;
    bool answer;
    const char* reads;
};

class RowFaces : public ::testing::TestWithParam<RowCase> {
protected:
    yktest::World world;
};

TEST_P(RowFaces, ReadLeftToRightAndStayCentred) {
    const auto& c = GetParam();
    Blocks b = Make(c.type, c.question);
    const auto glyphs = YkBlockFace::Compose(c.answer ? *b.answer : *b.expression, 150);
    EXPECT_EQ(ReadRow(glyphs), c.reads);
    // A single glyph has no row to measure.
    if (glyphs.size() >= 2) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& g : glyphs) {
            lo = std::min(lo, g.Offset.x);
            hi = std::max(hi, g.Offset.x);
        }
        // lo + hi is twice the middle of the row, so a tolerance of 24 lets that middle lie up to
        // 12, half a glyph, from the block's centre.
        EXPECT_NEAR(lo + hi, 0.0f, 24.0f) << "the row sits on the block's centre";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowFaces,
    ::testing::Values(RowCase{"WholeExpression", eQuestionType::Int, "12×3", false, "12x3"},
                      RowCase{"WholeAnswer", eQuestionType::Int, "12×3", true, "36"},
                      RowCase{"ZeroAnswer", eQuestionType::Int, "5-5", true, "0"},
                      RowCase{"DecimalExpression", eQuestionType::Df, "0.5+0.25", false, "0.5+0.25"},
                      RowCase{"DecimalWithWholeOperand", eQuestionType::Df, "3×0.05", false, "3x0.05"},
                      RowCase{"DecimalAnswerKeepsLeadingZeros", eQuestionType::Df, "0.02+0.03", true, "0.05"},
                      RowCase{"DecimalWholeAnswer", eQuestionType::Df, "1.25+0.75", true, "2"},
                      RowCase{"FractionWholeAnswer", eQuestionType::Vf, "1/2+1/2", true, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowFaceSizes, ShrinkToFitNarrowCells) {
    yktest::World world;
    Blocks b = Make(eQuestionType::Int, "100+23");
    // The answer is 123. Three glyphs 24 wide that overlap by 3 span 24 + 21 + 21 = 66: too much
    // for 60, but within 90.
    auto narrow = YkBlockFace::Compose(*b.answer, 60);
    ASSERT_EQ(narrow.size(), 3u);
    for (const auto& g : narrow) EXPECT_EQ(g.Size, (engine::Vector2{20, 20}));
    auto wide = YkBlockFace::Compose(*b.answer, 90);
    for (const auto& g : wide) EXPECT_EQ(g.Size, (engine::Vector2{24, 24}));
    // Neighbours overlap by the spacing: 21 apart at width 24.
    EXPECT_FLOAT_EQ(wide[0].Offset.x - wide[1].Offset.x, 21.0f);
}

TEST(RowFaceSizes, SingleGlyphKeepsItsTemplatePlaceAndSize) {
    yktest::World world;
    Blocks b = Make(eQuestionType::Int, "3+4");
    auto glyphs = YkBlockFace::Compose(*b.answer, 60);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].Font, eFontType::Seven);
    // With HasSize false the template's size stands, even though 60 is the width that shrinks a
    // three-digit answer.
    EXPECT_FALSE(glyphs[0].HasSize);
    EXPECT_EQ(glyphs[0].Offset, (engine::Vector2{0, 0}));
}

TEST(FractionFaces, MixedAnswerStacksBesideItsWholePart) {
    yktest::World world;
    // 4/3 + 1/3 = 5/3, which the face shows as 1 beside 2/3.
    Blocks b = Make(eQuestionType::Vf, "(1)1/3+1/3");  // 1 2/3
    auto glyphs = YkBlockFace::Compose(*b.answer, 150);
    EXPECT_EQ(ReadRow(glyphs, 24.0f), "2");
    EXPECT_EQ(ReadRow(glyphs, -24.0f), "3");
    EXPECT_EQ(ReadRow(glyphs, 0.0f), "1_");
    const auto bar = std::find_if(glyphs.begin(), glyphs.end(), [](const YkFaceGlyph& g) { return g.IsBar; });
    // Stops the test here if no bar was made, since the next line dereferences the iterator.
    ASSERT_NE(bar, glyphs.end());
    EXPECT_EQ(bar->Scale, (engine::Vector3{2.0f, 1.3f, 1.3f}));
    // The sum is 34.5, and the whole part is the first glyph made.
    EXPECT_EQ(glyphs.front().Offset.x, -(12 + 24 - 1.5f)) << "the whole part left of the fraction";
    for (const auto& g : glyphs) EXPECT_FALSE(g.HasSize) << "stacked answers keep the templates' size";
}

TEST(FractionFaces, ExpressionGroupsReadLeftOperandOperatorRightOperand) {
    yktest::World world;
    Blocks b = Make(eQuestionType::Vf, "(2)1/3+3/4");
    auto glyphs = YkBlockFace::Compose(*b.expression, 150);
    // One height holds glyphs of both operands: "13" is the numerators 1 and 3, and "34" below is
    // the denominators 3 and 4.
    EXPECT_EQ(ReadRow(glyphs, 20.0f), "13");
    EXPECT_EQ(ReadRow(glyphs, -20.0f), "34");
    EXPECT_EQ(ReadRow(glyphs, 0.0f), "2_+_");
    for (const auto& g : glyphs) EXPECT_EQ(g.Size, (engine::Vector2{20, 20}));
}

TEST(FractionFaces, WholeOperandsBesideAFraction) {
    yktest::World world;
    Blocks b = Make(eQuestionType::Vf, "12×3/4");
    auto glyphs = YkBlockFace::Compose(*b.expression, 150);
    // The whole operand stays on the middle row and gets no bar, so the row above holds just the 3
    // of 3/4.
    EXPECT_EQ(ReadRow(glyphs, 0.0f), "12x_");
    EXPECT_EQ(ReadRow(glyphs, 20.0f), "3");
}

}  // namespace
}  // namespace K7v::Yolkara
