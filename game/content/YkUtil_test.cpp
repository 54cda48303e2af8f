// Operand splitting and the three kinds of arithmetic, including the wrapping and zero-divisor
// rules at the 32-bit edges.
#include "game/content/YkUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace K7v::Yolkara {
namespace {

// These tests run the arithmetic and the splitters over tables of literal cases, weighted towards
// the edges: wrapping, zero divisors, unknown operators and signs. The short operator names stand
// for the characters the functions compare against, so plain '/' , '*' and 'x' serve as unknown
// ones.
constexpr char16_t Add = u'+', Sub = u'-', Mul = u'\u00D7', Div = u'\u00F7';

TEST(YkUtil, CalculateIntTable) {
    struct Case {
        int32_t L, R;
        char16_t Op;
        int32_t Expected;
    };
    // Division truncates towards zero, so -7 / 2 is -3. 65536 * 65536 is 2^32, whose low 32 bits
    // are 0, and INT32_MIN / -1 wraps back to INT32_MIN.
    const Case cases[] = {
        {12, 3, Mul, 36},
        {7, 2, Div, 3},
        {-7, 2, Div, -3},
        {5, 0, Div, 0},
        {2, 3, u'/', 0},
        {2, 3, u'*', 0},
        {7, -2, Sub, 9},
        {INT32_MAX, 1, Add, INT32_MIN},
        {INT32_MIN, 1, Sub, INT32_MAX},
        {INT32_MIN, -1, Div, INT32_MIN},
        {65536, 65536, Mul, 0},
        {0, 0, Div, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.L) + " op " + std::to_string(c.R));
        EXPECT_EQ(YkUtil::CalculateInt(c.L, c.R, c.Op), c.Expected);
    }
}

TEST(YkUtil, CalculateFloat) {
    EXPECT_EQ(YkUtil::CalculateFloat(0.5f, 0.25f, Add), 0.75f);
    // 0.1 has no exact binary form, so the expected value is the same single-precision product
    // rather than a decimal literal.
    EXPECT_EQ(YkUtil::CalculateFloat(0.1f, 0.1f, Mul), 0.1f * 0.1f);
    EXPECT_EQ(YkUtil::CalculateFloat(1.0f, 4.0f, Div), 0.25f);
    EXPECT_EQ(YkUtil::CalculateFloat(1.0f, 4.0f, u'x'), 0.0f);
    EXPECT_TRUE(std::isinf(YkUtil::CalculateFloat(1.0f, 0.0f, Div)));
    EXPECT_TRUE(std::isnan(YkUtil::CalculateFloat(0.0f, 0.0f, Div)));
}

TEST(YkUtil, CalculateFractionTable) {
    struct Case {
        int32_t A;
        YkUtil::Fraction Fa;
        int32_t B;
        YkUtil::Fraction Fb;
        char16_t Op;
        YkUtil::FractionResult Expected;
    };
    // In the fourth case 2 and 1/3 plus 1 and 1/3 is 7/3 + 4/3 = 11/3, split into 3 and 2/3. In
    // the last, INT32_MAX + 1 * 1 wraps to INT32_MIN before the second operand adds 1. With D = 0
    // the whole part is 0 and the numerator is still reduced, so 3 over 0 becomes 1 over 0.
    const Case cases[] = {
        {0, {1, 2}, 0, {1, 3}, Add, {0, 5, 6}},
        {0, {3, 4}, 0, {2, 4}, Add, {1, 1, 4}},
        {0, {1, 2}, 0, {1, 2}, Add, {1, 0, 1}},
        {2, {1, 3}, 1, {1, 3}, Add, {3, 2, 3}},
        {0, {2, 3}, 0, {3, 4}, Mul, {0, 1, 2}},
        {0, {1, 2}, 0, {1, 4}, Div, {2, 0, 1}},
        {0, {3, 4}, 0, {2, 1}, Div, {0, 3, 8}},
        {0, {5, 6}, 0, {1, 3}, Sub, {0, 1, 2}},
        {0, {1, 6}, 0, {1, 3}, Sub, {0, 1, -6}},  // the sign lands in the denominator
        {-1, {1, 2}, 0, {1, 2}, Add, {1, 0, 1}},  // whole parts below 1 are ignored
        {0, {1, 2}, 0, {1, 2}, Sub, {0, 0, 1}},
        {0, {1, 0}, 0, {1, 0}, Add, {0, 0, 0}},                      // both denominators zero
        {0, {3, 0}, 0, {1, 5}, Mul, {0, 1, 0}},                      // D = 0, N != 0
        {0, {1, 2}, 0, {1, 3}, u'/', {0, 0, 0}},                     // unknown operator
        {0, {1, 2}, 0, {0, 1}, Div, {0, 1, 0}},                      // dividing by zero
        {1, {INT32_MAX, 1}, 0, {1, 1}, Add, {INT32_MIN + 1, 0, 1}},  // wraps instead of trapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.A) + " " + std::to_string(c.Fa.first) + "/" + std::to_string(c.Fa.second) +
                     " op " + std::to_string(c.B) + " " + std::to_string(c.Fb.first) + "/" +
                     std::to_string(c.Fb.second));
        EXPECT_EQ(YkUtil::CalculateFraction(c.A, c.Fa, c.B, c.Fb, c.Op), c.Expected);
    }
}

TEST(YkUtil, Gcd) {
    EXPECT_EQ(YkUtil::CalculateGcd(12, 18), 6);
    EXPECT_EQ(YkUtil::CalculateGcd(7, 0), 7);
    EXPECT_EQ(YkUtil::CalculateGcd(0, 0), 0);
    EXPECT_EQ(YkUtil::CalculateGcd(-4, 6), 2);
    // The sign follows the remainders rather than the mathematical convention, and
    // CalculateFraction's negative results depend on it.
    EXPECT_EQ(YkUtil::CalculateGcd(4, -6), -2);
    // INT32_MIN % -1 overflows in plain C++; here the remainder is 0, which leaves -1 as the
    // result.
    EXPECT_EQ(YkUtil::CalculateGcd(INT32_MIN, -1), -1);
}

TEST(YkUtil, SplittingTexts) {
    struct Case {
        std::string Word;
        char16_t Sep;
        bool Ok;
        std::string L, R;
    };
    const Case cases[] = {
        {"12.5", u'.', true, "12", "5"}, {".5", u'.', false, "", ""}, {"3.", u'.', true, "3", ""},
        {"3/4", u'/', true, "3", "4"},   {"/3", u'/', false, "", ""}, {"1/2/3", u'/', true, "1", "2/3"},
        {"×2/3", u'/', true, "×2", "3"},  // positions count characters, not bytes
        {"", u'/', false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Word);
        // The outputs start filled so that a failed split must be seen to clear them, not merely
        // leave them alone.
        std::string l = "stale", r = "stale";
        EXPECT_EQ(YkUtil::IsFraction(l, r, c.Word, c.Sep), c.Ok);
        EXPECT_EQ(l, c.L);
        EXPECT_EQ(r, c.R);
    }
    std::string l, r;
    EXPECT_TRUE(YkUtil::IsMixedFraction(l, r, "(2)1/3"));
    EXPECT_EQ(l, "2");
    EXPECT_EQ(r, "1/3");
    EXPECT_TRUE(YkUtil::IsMixedFraction(l, r, "(12)1/5"));
    EXPECT_EQ(l, "12");
    EXPECT_EQ(r, "1/5");
    // `l` and `r` still hold "12" and "1/5" from the previous call, so this failure also has to
    // empty them.
    EXPECT_FALSE(YkUtil::IsMixedFraction(l, r, "1/3"));
    EXPECT_EQ(l, "");
    EXPECT_EQ(r, "");
    // The bracket is at index 0, where the search never looks, so there is no whole part to strip.
    EXPECT_FALSE(YkUtil::IsMixedFraction(l, r, ")1/3"));
}

TEST(YkUtil, FractionToString) {
    EXPECT_EQ(YkUtil::FractionToString({5, 1}), "5");
    EXPECT_EQ(YkUtil::FractionToString({3, 4}), "3/4");
    // A negative denominator is printed as it stands, the form in which 1/6 - 1/3 comes out of
    // CalculateFraction.
    EXPECT_EQ(YkUtil::FractionToString({1, -6}), "1/-6");
}

}  // namespace
}  // namespace K7v::Yolkara
