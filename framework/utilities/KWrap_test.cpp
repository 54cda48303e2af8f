// Wrapping integer arithmetic, at the edges where plain C++ would be undefined or trap.
#include "framework/utilities/KWrap.h"

#include <gtest/gtest.h>

namespace K7v {
namespace {

// Runs one table of operator, operands and expected result through the KWrap functions, picking
// the function by the operator character. The short names keep the rows readable, and a new edge
// case needs only a new row.
constexpr int32_t Min = INT32_MIN;
constexpr int32_t Max = INT32_MAX;

TEST(KWrap, Table) {
    struct Case {
        char Op;
        int32_t A, B, Expected;
    };
    // Results are taken modulo 2^32: Max * 2 is 2^32 - 2, which reads as -2, and 65536 * 65536 is
    // 2^32, which leaves 0.
    const Case cases[] = {
        {'+', Max, 1, Min}, {'+', Min, -1, Max}, {'+', 2, 3, 5},         {'-', Min, 1, Max},  {'-', 0, Min, Min},
        {'*', Max, 2, -2},  {'*', Min, -1, Min}, {'*', 65536, 65536, 0}, {'*', -7, 6, -42},   {'/', 7, 2, 3},
        {'/', -7, 2, -3},   {'/', 7, -2, -3},    {'/', 5, 0, 0},         {'/', Min, -1, Min}, {'/', Min, 1, Min},
        {'/', 0, 0, 0},     {'%', 7, 2, 1},      {'%', -7, 2, -1},       {'%', 7, -2, 1},     {'%', 5, 0, 5},
        {'%', Min, -1, 0},  {'%', Min, 0, Min},  {'n', Min, 0, Min},     {'n', 5, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.A) + " " + c.Op + " " + std::to_string(c.B));
        int32_t got = 0;
        switch (c.Op) {
            case '+':
                got = KWrap::Add(c.A, c.B);
                break;
            case '-':
                got = KWrap::Sub(c.A, c.B);
                break;
            case '*':
                got = KWrap::Mul(c.A, c.B);
                break;
            case '/':
                got = KWrap::Div(c.A, c.B);
                break;
            case '%':
                got = KWrap::Rem(c.A, c.B);
                break;
            // Reached by 'n', the unary case, where B is only a filler. A mistyped operator would
            // land here too.
            default:
                got = KWrap::Neg(c.A);
                break;
        }
        EXPECT_EQ(got, c.Expected);
    }
}

}  // namespace
}  // namespace K7v
