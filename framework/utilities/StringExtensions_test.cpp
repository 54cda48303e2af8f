// Tolerant number parsing of the string extensions.
#include "framework/utilities/StringExtensions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace K7v {
namespace {

using namespace StringExtensions;

// Feeds the parsers good, malformed and out-of-range text, with each integer row going through all
// three widths at once. A 0 in a column means refused for that width: "2147483648" is 0 as Int but
// itself as Long. The integer readers show failure only as that 0, whereas the float tests can ask
// for a missing value.
TEST(StringExtensions, IntegerParsing) {
    struct Case {
        std::string_view Text;
        int64_t Int, Short, Long;
    };
    const Case cases[] = {
        {"42", 42, 42, 42},
        {" 42 ", 42, 42, 42},
        {"\t-7\n", -7, -7, -7},
        {"+5", 5, 5, 5},
        {"12a", 0, 0, 0},
        {"1 2", 0, 0, 0},
        {"", 0, 0, 0},
        {"-", 0, 0, 0},
        {"--2", 0, 0, 0},
        {"1.5", 0, 0, 0},
        {"2147483647", 2147483647, 0, 2147483647},
        {"-2147483648", -2147483648LL, 0, -2147483648LL},
        {"2147483648", 0, 0, 2147483648LL},
        {"32767", 32767, 32767, 32767},
        {"-32769", -32769, 0, -32769},
        {"-9223372036854775808", 0, 0, INT64_MIN},
        {"9223372036854775808", 0, 0, 0},
        {"99999999999999999999999", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text));
        EXPECT_EQ(ToInt(c.Text), c.Int);
        EXPECT_EQ(ToShort(c.Text), c.Short);
        EXPECT_EQ(ToLong(c.Text), c.Long);
    }
}

TEST(StringExtensions, EmptyAndMissing) {
    EXPECT_TRUE(IsEmpty(static_cast<const std::string*>(nullptr)));
    EXPECT_TRUE(IsEmpty(std::optional<std::string>{}));
    EXPECT_TRUE(IsEmpty(std::string_view{}));
    // White space counts as content here, though the number parsers trim it away.
    const std::string s = " ";
    EXPECT_FALSE(IsEmpty(&s));
}

TEST(StringExtensions, FloatParsing) {
    EXPECT_EQ(TryParseFloat("0.25"), 0.25f);
    EXPECT_EQ(TryParseFloat(" 3 "), 3.0f);
    EXPECT_EQ(TryParseFloat("-0.5"), -0.5f);
    EXPECT_EQ(TryParseFloat(".5"), 0.5f);
    EXPECT_EQ(TryParseFloat("2."), 2.0f);
    EXPECT_EQ(TryParseFloat("1e3"), 1000.0f);
    // Out of range for a float is still a value: it becomes infinity, and the tiny one below
    // becomes 0, neither of them nullopt.
    EXPECT_TRUE(std::isinf(*TryParseFloat("1e60")));
    EXPECT_EQ(TryParseFloat("1e-60"), 0.0f);
    // "1e" lacks exponent digits, "0x10" stops at the x after a valid 0, and "inf" and "nan" are
    // words that from_chars alone would accept.
    for (std::string_view bad : {"1,5", "abc", "", ".", "inf", "nan", "1e", "0x10", "1.2.3", "+-1", "5%"}) {
        EXPECT_FALSE(TryParseFloat(bad).has_value()) << bad;
    }
    EXPECT_EQ(TryParseDouble("0.1"), 0.1);
}

}  // namespace
}  // namespace K7v
