// Quiz enumerations: the values other parts and the workbook rely on, and exact-name lookup.
#include "game/content/YkQuizEnums.h"

#include <gtest/gtest.h>

namespace K7v::Yolkara {
namespace {

// These tests pin the enumeration tables from both sides: fixed name and value pairs looked up in
// either direction, the offset between operators and their glyphs, and how strict parsing is. The
// expected numbers are literals, so renumbering a listed member fails here.
TEST(YkQuizEnums, ValuesAndNamesRoundTrip) {
    struct Case {
        const KEnumInfo& Info;
        std::string_view Name;
        int32_t Value;
    };
    const Case cases[] = {
        {EnumInfoOf<eQuestionType>(), "Df", 2},       {EnumInfoOf<eQuestionType>(), "Max", 3},
        {EnumInfoOf<eSeparatorType>(), "Div", 4},     {EnumInfoOf<eQuizType>(), "Type2", 1},
        {EnumInfoOf<eBlockType>(), "IceNeighbor", 3}, {EnumInfoOf<eGrade>(), "Es6", 6},
        {EnumInfoOf<eFontType>(), "Nine", 9},         {EnumInfoOf<eFontType>(), "Dot", 14},
        {EnumInfoOf<eItemType>(), "Magnifier", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Info.TypeName()) + "." + std::string(c.Name));
        EXPECT_EQ(c.Info.ValueOf(c.Name), c.Value);
        EXPECT_EQ(c.Info.NameOf(c.Value), c.Name);
    }
}

TEST(YkQuizEnums, OperatorGlyphIsSeparatorPlusNine) {
    for (auto s : {eSeparatorType::Add, eSeparatorType::Min, eSeparatorType::Mul, eSeparatorType::Div}) {
        // Add gives 1 + 9 = 10, the glyph also named "Add". `None` is left out because 0 + 9 would
        // land on the digit Nine.
        auto font = static_cast<eFontType>(static_cast<int32_t>(s) + 9);
        EXPECT_EQ(EnumToString(font), EnumToString(s));
    }
}

TEST(YkQuizEnums, ParseIsExactAndCaseSensitive) {
    EXPECT_EQ(EnumParse<eQuestionType>("Vf"), eQuestionType::Vf);
    EXPECT_FALSE(EnumParse<eQuestionType>("vf").has_value());
    // A number is refused even though 1 is the value of `Vf`.
    EXPECT_FALSE(EnumParse<eQuestionType>("1").has_value());
    EXPECT_FALSE(EnumParse<eQuestionType>(" Vf").has_value());
    // A value outside the table comes back as its decimal digits.
    EXPECT_EQ(EnumToString(static_cast<eGrade>(42)), "42");
}

}  // namespace
}  // namespace K7v::Yolkara
