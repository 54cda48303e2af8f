// Operand splitting and the arithmetic of the three kinds of questions: whole numbers, common
// fractions (kept as whole part plus numerator and denominator) and decimals. All integer
// arithmetic is 32-bit two's complement: it wraps, and a zero divisor gives 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace K7v::Yolkara {

class YkUtil {
public:
    using Fraction = std::pair<int32_t, int32_t>;                  // (numerator, denominator)
    using FractionResult = std::tuple<int32_t, int32_t, int32_t>;  // (whole, numerator, denominator)

    // Splits `word` at the first `separator` from the second character on (a leading one never
    // counts); positions are UTF-16 characters. On failure both texts are left empty.
    static bool IsFraction(std::string& lV, std::string& rV, std::string_view word, char16_t separator);
    // "(2)1/3" gives "2" and "1/3": the text before ")" less its opening bracket, and the rest.
    static bool IsMixedFraction(std::string& lv, std::string& rv, std::string_view word);

    // "+", "-", "×", "÷"; any other character gives 0.
    static int32_t CalculateInt(int32_t left, int32_t right, char16_t separator);
    // Single precision; a zero divisor gives the IEEE infinity or NaN.
    static float CalculateFloat(float left, float right, char16_t separator);
    // Reduced and split into a whole part and a proper fraction; whole parts below 1 are
    // ignored. An unknown operator gives (0, 0, 0).
    static FractionResult CalculateFraction(int32_t a, Fraction fa, int32_t b, Fraction fb, char16_t separator);

    // Rounds to 2 decimal places, ties to even, in double precision (x * 100 rounded to an even
    // integer, then / 100), back to single precision: the form in which decimal answers are
    // stored and compared.
    static float Round2(float value);
    // Plain decimal text: "." as the point, no exponent, no trailing zeros, at most 7
    // significant digits (0.75, 2, 0.3, 12345.68).
    static std::string DecimalText(float value);

    // Euclid on the signed values: the result carries the signs the remainders leave.
    static int32_t CalculateGcd(int32_t num1, int32_t num2);
    static std::string FractionToString(Fraction fraction);
};

}  // namespace K7v::Yolkara
