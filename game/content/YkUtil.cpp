// Operand splitting and whole-number, decimal and fraction arithmetic of the questions.
#include "game/content/YkUtil.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Utf8.h"
#include "framework/utilities/KWrap.h"
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

// These stateless helpers split operand texts and compute with whole numbers, floats and
// fractions. Both splitters clear their outputs first, and the mixed-number one builds on the
// plain one. Integer steps go through KWrap so that overflow and zero divisors give defined
// results, and the fraction path relies on that when a denominator or a common divisor is 0.
// CalculateFraction uses CalculateGcd twice: to find a common denominator and to reduce the
// result.
bool YkUtil::IsFraction(std::string& lV, std::string& rV, std::string_view word, char16_t separator) {
    lV.clear();
    rV.clear();
    const std::u16string text = engine::Utf8::ToUtf16(word);
    for (size_t p = 1; p < text.size(); ++p) {
        if (text[p] == separator) {
            lV = engine::Utf8::FromUtf16(std::u16string_view(text).substr(0, p));
            rV = engine::Utf8::FromUtf16(std::u16string_view(text).substr(p + 1));
            return true;
        }
    }
    return false;
}

bool YkUtil::IsMixedFraction(std::string& lv, std::string& rv, std::string_view word) {
    if (!IsFraction(lv, rv, word, u')')) return false;
    // Drop the opening bracket: one UTF-16 character, which may be more than one byte.
    const std::u16string whole = engine::Utf8::ToUtf16(lv);
    // The separator was found at index 1 or later, so `whole` has at least one character and
    // substr(1) cannot throw.
    lv = engine::Utf8::FromUtf16(std::u16string_view(whole).substr(1));
    return true;
}

int32_t YkUtil::CalculateInt(int32_t left, int32_t right, char16_t separator) {
    if (separator == QuizSeparator[0]) return KWrap::Add(left, right);
    if (separator == QuizSeparator[1]) return KWrap::Sub(left, right);
    if (separator == QuizSeparator[2]) return KWrap::Mul(left, right);
    if (separator == QuizSeparator[3]) return KWrap::Div(left, right);
    return 0;
}

float YkUtil::CalculateFloat(float left, float right, char16_t separator) {
    if (separator == QuizSeparator[0]) return left + right;
    if (separator == QuizSeparator[1]) return left - right;
    if (separator == QuizSeparator[2]) return left * right;
    if (separator == QuizSeparator[3]) return left / right;
    return 0.0f;
}

// For (12, 18) the pairs run (18, 12), (12, 6), (6, 0), giving 6. For (4, -6) they run (-6, 4),
// (4, -2), (-2, 0), giving -2. Two zeros give 0, so callers must divide by the result with
// KWrap::Div.
int32_t YkUtil::CalculateGcd(int32_t num1, int32_t num2) {
    while (num2 != 0) {
        const int32_t r = KWrap::Rem(num1, num2);
        num1 = num2;
        num2 = r;
    }
    return num1;
}

YkUtil::FractionResult YkUtil::CalculateFraction(int32_t a, Fraction fa, int32_t b, Fraction fb, char16_t separator) {
    using namespace KWrap;
    const auto [p, q] = fa;
    const auto [r, s] = fb;
    // A mixed number becomes an improper fraction: 2 and 1/3 gives 1 + 2 * 3 = 7 thirds.
    const int32_t P = a >= 1 ? Add(p, Mul(a, q)) : p;
    const int32_t R = b >= 1 ? Add(r, Mul(b, s)) : r;

    int32_t N = 0;
    int32_t D = 0;
    if (separator == QuizSeparator[0] || separator == QuizSeparator[1]) {
        // Dividing by the common divisor before multiplying keeps the products small. For 3/4 +
        // 2/4, g is 4, so N = 3 * 1 + 2 * 1 = 5 and D = 4 * 1 = 4.
        const int32_t g = CalculateGcd(q, s);
        const int32_t left = Mul(P, Div(s, g));
        const int32_t right = Mul(R, Div(q, g));
        N = separator == QuizSeparator[0] ? Add(left, right) : Sub(left, right);
        D = Mul(q, Div(s, g));
    } else if (separator == QuizSeparator[2]) {
        N = Mul(P, R);
        D = Mul(q, s);
    } else if (separator == QuizSeparator[3]) {
        N = Mul(P, s);
        D = Mul(q, R);
    } else {
        return {0, 0, 0};
    }

    // The divisor's sign moves into both parts: 1/6 - 1/3 gives N = -1, D = 6 and h = -1, hence 1
    // over -6.
    const int32_t h = CalculateGcd(N, D);
    const int32_t reducedN = Div(N, h);
    const int32_t reducedD = Div(D, h);
    const int32_t whole = Div(reducedN, reducedD);
    return {whole, Sub(reducedN, Mul(whole, reducedD)), reducedD};
}

float YkUtil::Round2(float value) {
    // The product is exact in double, so ties are judged on the float's true value: 0.125 becomes
    // 12.5, then 12, then 0.12.
    const double scaled = static_cast<double>(value) * 100.0;
    // nearbyint follows the current rounding mode, which the game never changes from nearest-even.
    return static_cast<float>(std::nearbyint(scaled) / 100.0);
}

std::string YkUtil::DecimalText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0";
    // Seven significant digits, rounded from the float's exact value, as d.dddddde±x.
    char buf[32];
    // The absolute value keeps the first digit at buf[0]; the sign is put back when the text is
    // assembled.
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(std::fabs(value)));
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 6);
    // In "7.500000e-01" the point is at index 1, six digits follow from index 2, and the signed
    // exponent starts at index 9.
    const int exponent = std::atoi(buf + 9);
    const int pointAt = exponent + 1;  // digits before the decimal point

    std::string integerPart;
    std::string fractionPart;
    if (pointAt <= 0) {
        integerPart = "0";
        // 0.05 has exponent -2, so pointAt is -1 and one zero goes before the digits.
        fractionPart = std::string(static_cast<size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        integerPart = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
    } else {
        integerPart = digits.substr(0, static_cast<size_t>(pointAt));
        fractionPart = digits.substr(static_cast<size_t>(pointAt));
    }
    while (!fractionPart.empty() && fractionPart.back() == '0') fractionPart.pop_back();
    std::string text = value < 0 ? "-" : "";
    text += integerPart;
    if (!fractionPart.empty()) text += "." + fractionPart;
    return text;
}

std::string YkUtil::FractionToString(Fraction fraction) {
    if (fraction.second == 1) return std::to_string(fraction.first);
    return std::to_string(fraction.first) + "/" + std::to_string(fraction.second);
}

}  // namespace K7v::Yolkara
