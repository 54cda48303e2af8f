// The question checks: operand reading with exact 128-bit arithmetic that reports an overflow
// instead of wrapping, the comparison with the game's own answer, and the workbook walk.
#include "game/content/YkQuestionChecker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/data/Workbook.h"
#include "framework/utilities/KEnum.h"
#include "game/content/KDataInfoManager.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkDataInfoManager.h"

namespace K7v::Yolkara {

namespace {

// Walks a workbook and judges its questions by working them out again in exact arithmetic.
// CheckWorkbook takes the grade sheets in turn, header before rows, and sends a row with a valid
// grade, stage and type to CheckQuestion. That looks for inner spaces in the typed text, lets
// MakeAnswerText build the expression and answer blocks, and hands them to the check for whole
// numbers, fractions or decimals. Problems, stock counts and questions already seen are shared by
// the whole walk, so they are cleared at its start, and the stock is judged after the last sheet.
__extension__ typedef __int128 Int128;

// Both limits are held as 128-bit values, so a comparison with them never narrows the number under
// test.
constexpr Int128 GameIntMax = std::numeric_limits<int32_t>::max();
constexpr Int128 GameIntMin = std::numeric_limits<int32_t>::min();
// Multiplication and division are the signs U+00D7 and U+00F7, not the letter x or a slash; the
// slash is the fraction bar in ParseFraction.
constexpr char32_t Minus = U'-', Times = U'\u00D7', Divide = U'\u00F7';

// An exact integer that turns into "overflowed" instead of wrapping, and stays so through every
// later operation: the checker must never judge a question by a wrapped value.
class Checked {
public:
    Checked(Int128 value = 0) : _value(value) {}  // implicit, so that plain numbers mix in
    static Checked Overflow() {
        Checked c;
        c._ok = false;
        return c;
    }
    bool Ok() const { return _ok; }
    // An overflowed value holds 0 here, which looks like a real result, so ask Ok() first.
    Int128 Value() const { return _value; }

    // Signed overflow is undefined in C++, so it can't be detected after the fact. The builtin
    // does the sum in full precision and returns true when the result does not fit r. The other
    // two operators work the same way, and an operand that has already overflowed ends the
    // operation before r is used.
    friend Checked operator+(Checked a, Checked b) {
        Int128 r;
        if (!a._ok || !b._ok || __builtin_add_overflow(a._value, b._value, &r)) return Overflow();
        return r;
    }
    friend Checked operator-(Checked a, Checked b) {
        Int128 r;
        if (!a._ok || !b._ok || __builtin_sub_overflow(a._value, b._value, &r)) return Overflow();
        return r;
    }
    friend Checked operator*(Checked a, Checked b) {
        Int128 r;
        if (!a._ok || !b._ok || __builtin_mul_overflow(a._value, b._value, &r)) return Overflow();
        return r;
    }

private:
    Int128 _value = 0;
    bool _ok = true;
};

// The standard to_string has no 128-bit form. Digits are taken from the low end and the sign is
// added last, then the text is read backwards: -12 collects "21-" and returns "-12".
std::string ToText(Int128 v) {
    if (v == 0) return "0";
    const bool negative = v < 0;
    std::string digits;
    while (v != 0) {
        const int d = static_cast<int>(v % 10);
        // The remainder of a negative number is negative or zero, so the sign is dropped digit by
        // digit. Negating v up front would overflow for the smallest 128-bit value.
        digits += static_cast<char>('0' + (d < 0 ? -d : d));
        v /= 10;
    }
    if (negative) digits += '-';
    return {digits.rbegin(), digits.rend()};
}

// Counts the digits of a value without its sign: 0 gives 1 and -100 gives 3. Leading zeros of the
// typed text are gone by now; DigitCount is the one that sees them.
int Digits(Int128 v) {
    int d = 1;
    while (v >= 10 || v <= -10) v /= 10, ++d;
    return d;
}

// Counts digit characters, not the size of the value, so the zeros in "1.50" and the places after
// the point all count: that text gives 3.
int DigitCount(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

bool FitsGame(Int128 v) {
    return v >= GameIntMin && v <= GameIntMax;
}

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    // A text of nothing but spaces ends here; going on would pass npos to substr, which throws.
    // Only the plain space is trimmed, so a tab stays and later fails as a non-digit.
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Working byte by byte is sound for UTF-8, because the bytes of a longer character, such as the
// division sign, never equal a space.
std::string WithoutSpaces(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// Plain decimal digits; nothing for an empty text or any other character. A text too long for
// 128 bits reads as a value far beyond every limit below.
std::optional<Int128> PlainInt(std::string_view t) {
    if (t.empty()) return std::nullopt;
    Checked v = 0;
    // The loop runs to the end even after an overflow, so a bad character far along still yields
    // nothing instead of a huge number. A sign is refused too, while leading zeros are accepted:
    // "007" reads as 7.
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v.Ok() ? v.Value() : Int128(1) << 120;
}

// A reduced fraction with a positive denominator, or the overflow of its making.
struct Exact {
    Checked N = 0, D = 1;
};

// Euclid's method on the absolute values. With one argument 0 it returns the other, and with both
// 0 it returns 0, which Reduce has to guard against.
Int128 Gcd(Int128 a, Int128 b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const Int128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

Exact Reduce(Checked n, Checked d) {
    // Overflow in either part marks both.
    if (!n.Ok() || !d.Ok()) return {Checked::Overflow(), Checked::Overflow()};
    Int128 g = Gcd(n.Value(), d.Value());
    // The divisor is 0 only for 0/0. Giving it the sign of the denominator moves a minus to the
    // top: 3/-6 has the divisor 3, turned into -3, and becomes -1/2. A zero numerator with a real
    // denominator becomes 0/1. A zero denominator is not refused here; CheckFraction and Apply
    // rule it out beforehand.
    if (g == 0) g = 1;
    if (d.Value() < 0) g = -g;
    return {n.Value() / g, d.Value() / g};
}

// Works on fractions for every kind of number, so 14/5 ÷ 1/4 is (14 × 4)/(5 × 1) = 56/5. Any
// operator other than plus, minus and times is taken as division. When nothing is returned, `why`
// holds the reason; otherwise it is left as it was.
std::optional<Exact> Apply(const Exact& a, char32_t op, const Exact& b, std::string& why) {
    Exact r;
    if (op == U'+') {
        r = Reduce(a.N * b.D + b.N * a.D, a.D * b.D);
    } else if (op == Minus) {
        r = Reduce(a.N * b.D - b.N * a.D, a.D * b.D);
    } else if (op == Times) {
        r = Reduce(a.N * b.N, a.D * b.D);
    } else {
        // Dividing turns the divisor's numerator into a denominator, so a zero has to be caught
        // before Reduce. An overflowed numerator also holds 0, hence the Ok() test first: it must
        // be reported as too large, not as zero.
        if (b.N.Ok() && b.N.Value() == 0) {
            why = "divides by zero";
            return std::nullopt;
        }
        r = Reduce(a.N * b.D, a.D * b.N);
    }
    if (!r.N.Ok() || !r.D.Ok()) {
        why = "the numbers are too large to check exactly (far beyond what the game can show)";
        return std::nullopt;
    }
    return r;
}

std::string DoesNotFit(Int128 v) {
    return "the number " + ToText(v) + " does not fit the game's 32-bit whole numbers (the game would read it as 0)";
}

// "(w)a/b", "a/b" or "w" with plain digits; nothing for any other text.
struct FractionText {
    // The parts stay as written, unreduced: "(2)4/5" gives 2, 4, 5, "4/5" gives 0, 4, 5 and "7"
    // gives 7, 0, 1.
    Int128 Whole = 0, Num = 0, Den = 1;
};
std::optional<FractionText> ParseFraction(std::string_view t) {
    FractionText f;
    if (t.starts_with("(")) {
        const auto close = t.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        const auto w = PlainInt(t.substr(1, close - 1));
        if (!w) return std::nullopt;
        f.Whole = *w;
        t = t.substr(close + 1);
        // A bracketed whole must be followed by a fraction. Without this test "(2)3" would go on
        // to the plain-number branch, which overwrites Whole, and would read as 3.
        if (t.find('/') == std::string_view::npos) return std::nullopt;
    }
    const auto slash = t.find('/');
    if (slash == std::string_view::npos) {
        const auto w = PlainInt(t);
        if (!w) return std::nullopt;
        f.Whole = *w;
        return f;
    }
    // The split is at the first slash, so in "1/2/3" the denominator text is "2/3", which PlainInt
    // refuses. A denominator of 0 is let through for CheckFraction to name.
    const auto n = PlainInt(t.substr(0, slash)), d = PlainInt(t.substr(slash + 1));
    if (!n || !d) return std::nullopt;
    f.Num = *n;
    f.Den = *d;
    return f;
}

// A decimal text: its integer part, the digits after the point read as one integer (as the
// game reads them for the faces) and its exact value as a count of 10^-places.
struct DecimalText {
    Int128 Whole = 0, Digits = 0;
    // "1.05" gives Whole 1, Digits 5, Scale 100 and Scaled 105. Digits alone can't tell .05 from
    // .5; Scale keeps the difference.
    Checked Scaled = 0, Scale = 1;
};
std::optional<DecimalText> ParseDecimal(std::string_view t) {
    const auto dot = t.find('.');
    const std::string_view whole = dot == std::string_view::npos ? t : t.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
    // "5." is refused here and ".5" below, since PlainInt takes no empty text. A text without a
    // point is fine and counts as having 0 after it.
    if (dot != std::string_view::npos && frac.empty()) return std::nullopt;
    const auto w = PlainInt(whole);
    const auto f = frac.empty() ? std::optional<Int128>(0) : PlainInt(frac);
    if (!w || !f) return std::nullopt;
    DecimalText d{*w, *f};
    // The scale follows the length of the text, not the value of its digits, so zeros right after
    // the point and at the end both count. Checked arithmetic lets a very long text overflow
    // openly, and Apply then reports it.
    for (size_t i = 0; i < frac.size(); ++i) d.Scale = d.Scale * 10;
    d.Scaled = d.Scale * *w + *f;
    return d;
}

// A separator added to QuizSeparator is recognised here at once, but the arithmetic names only
// plus, minus and times and treats the rest as division, so a new one needs its own branch in
// Apply and CheckInt.
bool IsOperator(char32_t c) {
    return std::any_of(std::begin(QuizSeparator), std::end(QuizSeparator),
                       [c](char16_t s) { return c == static_cast<char32_t>(s); });
}

// A space inside an operand, which the game drops without a word ("2 4/5" would become 24/5).
// Spaces around the operator are fine. An operand holding another operator is left to the checks
// of its kind of numbers.
std::vector<std::string> SpaceProblems(std::string_view question, eQuestionType type) {
    // The text is split by code points because the multiplication and division signs take two
    // bytes each in UTF-8. The first operator divides it; a text without one passes here and is
    // left to the later steps of CheckQuestion.
    const std::vector<char32_t> chars = engine::Utf8::CodePoints(question);
    const auto op = std::find_if(chars.begin(), chars.end(), IsOperator);
    if (op == chars.end()) return {};
    std::vector<std::string> problems;
    const std::string left = Trimmed(engine::Utf8::FromCodePoints(std::vector<char32_t>(chars.begin(), op)));
    const std::string right = Trimmed(engine::Utf8::FromCodePoints(std::vector<char32_t>(op + 1, chars.end())));
    for (const std::string& operand : {left, right}) {
        const auto inner = engine::Utf8::CodePoints(operand);
        if (operand.find(' ') == std::string::npos || std::any_of(inner.begin(), inner.end(), IsOperator)) continue;
        std::string text = "operand \"" + operand + "\" holds a space, and the game drops spaces (it would read " +
                           WithoutSpaces(operand) + "); ";
        if (type != eQuestionType::Vf) {
            problems.push_back(text + "write a number without spaces");
            continue;
        }
        // "2 4/5" is what a pupil writes on paper; say exactly what to type instead.
        const size_t space = operand.find(' ');
        const std::string whole = operand.substr(0, space), rest = Trimmed(operand.substr(space));
        // ParseFraction also accepts a plain number, with denominator 1, so Den is tested to keep
        // "1 000" from being suggested as "(1)000". For "12  3/8" the whole is "12" and the rest
        // "3/8", giving "(12)3/8". In "(2) 4/5" the first part is no plain number, so the general
        // advice is given.
        const auto fraction = ParseFraction(rest);
        if (PlainInt(whole) && rest.find_first_of(" (") == std::string::npos && fraction && fraction->Den != 1)
            problems.push_back(text + "write the mixed number as (" + whole + ")" + rest);
        else
            problems.push_back(text + "write a number without spaces, a mixed number as (2)4/5");
    }
    return problems;
}

// Error lines of the game code (the data errors of the answer making) while a question is made.
class ErrorCapture final : public engine::LogSink {
public:
    // The sink listens for exactly as long as the object lives, so its scope decides which lines
    // are caught.
    ErrorCapture() { engine::Log::AddSink(this); }
    ~ErrorCapture() override { engine::Log::RemoveSink(this); }
    // A copy would never have been added to the log, yet its destructor would still ask for a
    // removal.
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    void Write(engine::LogLevel level, std::string_view text) override {
        // Lines below error level do not count against the question.
        if (level == engine::LogLevel::Error) Lines.emplace_back(engine::Log::RenderColourTags(text, false));
    }
    std::vector<std::string> Lines;
};

// Only adds a problem and does not stop the caller, so one question can be reported as too long
// and for another fault as well. 99999 passes; 100000 is reported.
void TooLong(std::vector<std::string>& problems, const std::string& what, int digits) {
    if (digits > YkQuestionChecker::MaxDigits)
        problems.push_back(what + " has " + std::to_string(digits) + " digits (at most " +
                           std::to_string(YkQuestionChecker::MaxDigits) + ")");
}

// Works on the two operand texts and the answer the game made from them. Each early return guards
// the arithmetic after it: both operands must be numbers, then fit 32 bits, then divide exactly,
// before the exact answer is formed.
void CheckInt(const std::string& left, const std::string& right, char32_t op, const YkBlockData& answer,
              std::vector<std::string>& problems) {
    auto tooLong = [&problems](const std::string& what, int digits) { TooLong(problems, what, digits); };
    const auto a = PlainInt(left), b = PlainInt(right);
    if (!a || !b) {
        problems.push_back("an operand is not a whole number");
        return;
    }
    // Lengths are measured before the range test, so 99999999999 is reported both as too long and
    // as not fitting.
    tooLong("operand " + left, Digits(*a));
    tooLong("operand " + right, Digits(*b));
    if (!FitsGame(*a) || !FitsGame(*b)) {
        problems.push_back(DoesNotFit(FitsGame(*a) ? *b : *a));
        return;
    }
    // The zero test comes first because a remainder by zero is undefined. 7 ÷ 2 leaves 1 and is
    // refused.
    if (op == Divide && (*b == 0 || *a % *b != 0)) {
        problems.push_back(*b == 0 ? "divides by zero" : "does not divide exactly (the game would truncate)");
        return;
    }
    // Plain 128-bit arithmetic is enough here: both operands fit 32 bits, so even their product
    // stays far inside the type. 46341 × 46341 gives 2147488281, just over the game's largest
    // number, and is seen as such.
    const Int128 exact = op == U'+' ? *a + *b : op == Minus ? *a - *b : op == Times ? *a * *b : *a / *b;
    const int32_t shown = answer.IntValue1.first;
    if (exact < 0)
        problems.push_back("the answer " + ToText(exact) + " is negative");
    else if (!FitsGame(exact))
        problems.push_back("the answer " + ToText(exact) +
                           " does not fit the game's 32-bit whole numbers (the game would show " +
                           std::to_string(shown) + ")");
    else if (exact != shown)
        problems.push_back("the game's answer " + std::to_string(shown) + " differs from the exact value " +
                           ToText(exact));
    tooLong("the answer", Digits(exact));
}

void CheckFraction(const std::string& left, const std::string& right, char32_t op, const YkBlockData& answer,
                   std::vector<std::string>& problems) {
    auto tooLong = [&problems](const std::string& what, int digits) { TooLong(problems, what, digits); };
    const auto a = ParseFraction(left), b = ParseFraction(right);
    if (!a || !b) {
        problems.push_back("an operand is not a whole number, fraction or mixed number");
        return;
    }
    if (a->Den == 0 || b->Den == 0) {
        problems.push_back("a fraction has the denominator 0");
        return;
    }
    // A flag is used instead of a return so that the digit counts of both operands are still
    // checked. Only the first number that does not fit is named.
    bool fits = true;
    for (const auto& [f, text] : {std::pair{&*a, &left}, std::pair{&*b, &right}}) {
        tooLong("a number of operand " + *text, std::max({Digits(f->Whole), Digits(f->Num), Digits(f->Den)}));
        for (Int128 v : {f->Whole, f->Num, f->Den}) {
            if (fits && !FitsGame(v)) problems.push_back(DoesNotFit(v));
            fits = fits && FitsGame(v);
        }
    }
    if (!fits) return;
    std::string why;
    // Turns a mixed number into one fraction: (2)4/5 is (2 × 5 + 4)/5 = 14/5.
    auto value = [](const FractionText& f) { return Reduce(Checked(f.Whole) * f.Den + f.Num, f.Den); };
    const auto exact = Apply(value(*a), op, value(*b), why);
    if (!exact) {
        problems.push_back(why);
        return;
    }
    // Reduce keeps the denominator positive, so the numerator alone shows the sign.
    if (exact->N.Value() < 0) {
        problems.push_back("the answer is negative");
        return;
    }
    // The game's own answer must be the exact value: its 32-bit steps may have wrapped.
    const int32_t w = answer.Value1, n = answer.IntValue1.first, d = answer.IntValue1.second;
    // The type of the answer block is asked, not that of the question, because a sum of fractions
    // can come out whole. Such an answer is read from the first value over 1; otherwise the whole
    // part is folded in, so 11 and 1/5 becomes 56/5.
    const Checked shownN = answer.QuestionType == eQuestionType::Int ? Checked(n) : Checked(w) * d + n;
    const Checked shownD = answer.QuestionType == eQuestionType::Int ? Checked(1) : Checked(d);
    // Cross multiplication compares the values without needing the game's fraction to be reduced.
    // The sign tests below matter as well: with d = 0 and n = 0 both products would be 0 and would
    // agree with any exact value.
    const Checked lhs = shownN * exact->D, rhs = exact->N * shownD;
    if (d <= 0 || n < 0 || w < 0 || !lhs.Ok() || !rhs.Ok() || lhs.Value() != rhs.Value())
        problems.push_back("the game's answer (" + std::to_string(w) + ", " + std::to_string(n) + "/" +
                           std::to_string(d) + ") differs from the exact value " + ToText(exact->N.Value()) + "/" +
                           ToText(exact->D.Value()));
    // Whole part, numerator and denominator are measured separately, and the longest decides.
    tooLong("the answer", std::max({Digits(w), Digits(n), Digits(d)}));
}

void CheckDecimal(const std::string& left, const std::string& right, char32_t op, const YkBlockData& answer,
                  std::vector<std::string>& problems) {
    auto tooLong = [&problems](const std::string& what, int digits) { TooLong(problems, what, digits); };
    const auto a = ParseDecimal(left), b = ParseDecimal(right);
    if (!a || !b) {
        problems.push_back("an operand is not a decimal number");
        return;
    }
    // The zero before the point is not counted in a text such as "0.25", which has 2 digits here.
    // A lone "0" still counts as 1.
    tooLong("operand " + left, DigitCount(left) - (left.starts_with("0.") ? 1 : 0));
    tooLong("operand " + right, DigitCount(right) - (right.starts_with("0.") ? 1 : 0));
    for (const DecimalText* t : {&*a, &*b}) {
        for (Int128 v : {t->Whole, t->Digits}) {
            if (!FitsGame(v)) {
                problems.push_back(DoesNotFit(v));
                return;
            }
        }
    }
    std::string why;
    // Operands that fit 32 bits can still be too much when multiplied: 2147483647.2147483647
    // scales to about 2.1 × 10^19, and its square is past the 128-bit limit. Apply then returns
    // nothing, with the reason.
    const auto exact = Apply(Reduce(a->Scaled, a->Scale), op, Reduce(b->Scaled, b->Scale), why);
    if (!exact) {
        problems.push_back(why);
        return;
    }
    const Int128 en = exact->N.Value(), ed = exact->D.Value();
    if (en < 0) {
        problems.push_back("the answer is negative");
        return;
    }
    // The answer ends within two places exactly when a hundred times it is whole. 1.35 ÷ 0.5 is
    // 27/10, and 2700 divides by 10; 1 ÷ 3 leaves 1 of 100.
    const Checked hundredths100 = exact->N * 100;
    if (!hundredths100.Ok() || hundredths100.Value() % ed != 0) {
        problems.push_back("the answer does not end within 2 decimal places (the game would round it)");
        return;
    }
    const long double value = static_cast<long double>(en) / static_cast<long double>(ed);
    // A binary floating-point value can't hold most decimals exactly, so a small difference is
    // allowed. It is far below 0.01, the smallest step between two answers that reach this line.
    if (std::fabs(static_cast<long double>(answer.FloatValue.first) - value) > 1e-4L)
        problems.push_back("the game's answer " + std::to_string(answer.FloatValue.first) +
                           " differs from the exact value");
    const Int128 hundredths = hundredths100.Value() / ed;
    // Counts the digits left when trailing zeros are dropped: 2.7 is 270 hundredths, so 1 digit
    // before the point and 1 after. 0.75 counts its leading zero and gives 3, unlike the operands
    // above, but that can't reach the limit.
    const int digits = Digits(hundredths / 100) + (hundredths % 100 == 0 ? 0 : (hundredths % 10 == 0 ? 1 : 2));
    tooLong("the answer", digits);
}

// A number in the first cell or a question type in the third is enough, so a question with one of
// the two mistyped is still recognised.
bool LooksLikeQuestion(const engine::Sheet& sheet, size_t row) {
    return PlainInt(Trimmed(sheet.Cell(row, 0))).has_value() ||
           EnumParse<eQuestionType>(Trimmed(sheet.Cell(row, 2))).has_value();
}

// "Grade7", "grade3", "Grade 03": a sheet a content author meant as a grade sheet.
bool LooksLikeGradeSheet(std::string_view name) {
    constexpr std::string_view Word = "grade";
    if (name.size() <= Word.size()) return false;
    for (size_t i = 0; i < Word.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))) != Word[i]) return false;
    std::string_view rest = name.substr(Word.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '_' || rest.front() == '-')) rest.remove_prefix(1);
    return PlainInt(Trimmed(rest)).has_value();
}

std::string JoinedHeader(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " | ") + n;
    return out;
}

}  // namespace

std::string YkQuestionChecker::Problem::ToString(std::string_view label) const {
    std::string out(label);
    // A problem without a sheet is printed without its row number too.
    if (Sheet.empty()) return out + (out.empty() ? "" : ": ") + Text;
    if (!out.empty()) out += ' ';
    out += Sheet;
    if (Row > 0) out += " row " + std::to_string(Row);
    return out + ": " + Text;
}

// The steps run in order and the first one to find a problem ends the check. Spaces come first
// because the later steps would judge a different number from the one typed. Data errors come
// next, since after one the answer block can't be relied on for comparison.
std::vector<std::string> YkQuestionChecker::CheckQuestion(const YkDataInfo_Question& question) {
    std::vector<std::string> problems = SpaceProblems(question.Question, question.QuestionType);
    if (!problems.empty()) return problems;

    // MakeAnswerText runs on a copy, so the caller's record stays as typed.
    YkDataInfo_Question copy = question;
    std::shared_ptr<YkBlockData> expression, answer;
    {
        // The inner scope ends the capture right after the answer is made.
        ErrorCapture errors;
        copy.MakeAnswerText(expression, answer, true);
        for (const auto& line : errors.Lines) problems.push_back("data error: " + line);
    }
    if (!problems.empty()) return problems;
    // Covers the case where no error was logged and yet a block is absent; the lines below
    // dereference both.
    if (!expression || !answer) return {"no operator"};

    const char32_t op = static_cast<char32_t>(expression->Separator);
    switch (question.QuestionType) {
        case eQuestionType::Int:
            CheckInt(expression->LeftWord, expression->RightWord, op, *answer, problems);
            break;
        case eQuestionType::Vf:
            CheckFraction(expression->LeftWord, expression->RightWord, op, *answer, problems);
            break;
        case eQuestionType::Df:
            CheckDecimal(expression->LeftWord, expression->RightWord, op, *answer, problems);
            break;
        default:
            problems.push_back("unknown question type");
    }
    return problems;
}

void YkQuestionChecker::CheckWorkbook(const engine::Workbook& workBook) {
    // Without clearing _seen, a second check of the same workbook would report every good question
    // as a repeat of itself.
    _problems.clear();
    _stock.clear();
    _seen.clear();
    for (std::string_view sheetName : YkDataInfoManager::SheetNames) {
        // A missing sheet does not stop the walk; CheckStock will also report its stages if no
        // other rows fill them.
        if (!workBook.HasSheet(sheetName)) {
            Add({}, 0, "the sheet \"" + std::string(sheetName) + "\" is missing");
            continue;
        }
        // An exception gives up the rest of this sheet only. Problems and stock already recorded
        // from it are kept, and the next sheet is still read.
        try {
            CheckHeader(workBook.GetSheet(sheetName));
            CheckRows(workBook, sheetName);
        } catch (const std::exception& e) {
            Add(std::string(sheetName), 0, std::string("cannot be read: ") + e.what());
        }
    }
    CheckOtherSheets(workBook);
    // Has to come last, because it reads the counts that CheckRows filled.
    CheckStock();
}

const std::vector<std::string>& YkQuestionChecker::HeaderNames() {
    // Built once, on first use, from the record's own field table, so the expected header follows
    // the record. A field with a negative column has no place in the sheet and is skipped. The
    // list grows to the highest column met, so the fields may stand in any order in the table.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const KFieldInfo& field : YkDataInfo_Question::Table().Fields) {
            if (field.Column < 0) continue;
            if (out.size() <= static_cast<size_t>(field.Column)) out.resize(static_cast<size_t>(field.Column) + 1);
            out[static_cast<size_t>(field.Column)] = std::string(field.Name);
        }
        return out;
    }();
    return names;
}

void YkQuestionChecker::CheckHeader(const engine::Sheet& sheet) {
    const std::string expected = JoinedHeader(HeaderNames());
    if (sheet.RowCount() == 0) {
        Add(sheet.Name(), 0, "the sheet is empty; its first row must be the header " + expected);
        return;
    }
    std::vector<std::string> names;
    // Only as many cells as there are expected names are read, so further columns to the right are
    // free for other use. Spaces around a name are forgiven; its case and its position are not.
    for (size_t column = 0; column < HeaderNames().size(); ++column) names.push_back(Trimmed(sheet.Cell(0, column)));
    if (names == HeaderNames()) return;
    if (std::all_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); })) {
        Add(sheet.Name(), 1, "the first row is empty; it must be the header " + expected);
        return;
    }
    // The game skips the first row whatever it holds, so a question there never reaches a pupil.
    if (LooksLikeQuestion(sheet, 0))
        Add(sheet.Name(), 1,
            "holds a question where the header belongs; the import skips the first row, so this question would be "
            "lost: insert the header " +
                expected + " above it");
    else
        Add(sheet.Name(), 1, "the header reads " + JoinedHeader(names) + "; it must read " + expected);
}

void YkQuestionChecker::CheckRows(const engine::Workbook& workBook, std::string_view sheetName) {
    const engine::Sheet& sheet = workBook.GetSheet(sheetName);
    const std::string sheetText(sheetName);
    auto records = KDataInfoManager::LoadExcelSheet<YkDataInfo_Question>(workBook, sheetName);
    while (auto record = records.Next()) {
        const size_t index = static_cast<size_t>(records.Row());
        // Row() counts from 0, so index 49 is row 50 in the messages. `index` must be used for
        // cells and `row` only for reports.
        const int32_t row = records.Row() + 1;  // as a spreadsheet program numbers it
        const auto& cells = sheet.Row(index);
        // A row that is empty or holds only spaces is passed over silently.
        if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return Trimmed(c).empty(); })) continue;
        // One row that trips the checker itself is reported as that row's fault; the rest go on.
        try {
            if (record->Grade < FirstGrade || record->Grade > LastGrade) {
                // The message quotes the cell, not the parsed grade, so a word typed there is
                // shown as it stands.
                Add(sheetText, row,
                    "grade \"" + sheet.Cell(index, 0) + "\" is not " + std::to_string(FirstGrade) + " to " +
                        std::to_string(LastGrade) + "; the row would be dropped");
                continue;
            }
            if (record->Stage < FirstStage || record->Stage > LastStage) {
                Add(sheetText, row,
                    "stage \"" + sheet.Cell(index, 1) + "\" is not " + std::to_string(FirstStage) + " to " +
                        std::to_string(LastStage));
                continue;
            }
            const std::string& typeText = sheet.Cell(index, 2);
            // "Max" is refused by name beside the parse, so it gets this message and never reaches
            // CheckQuestion.
            if (!EnumParse<eQuestionType>(typeText) || typeText == "Max") {
                Add(sheetText, row, "question type \"" + typeText + "\" is not Int, Vf or Df");
                continue;
            }
            const std::vector<std::string> problems = CheckQuestion(*record);
            for (const auto& problem : problems) Add(sheetText, row, record->Question + ": " + problem);
            // Spaces are left out of the key, so "3 + 4" and "3+4" are the same question, while "4
            // + 3" is another. Grade, stage and type are part of it, so the same text may appear
            // again in a different stage.
            const std::string key = std::to_string(record->Grade) + "/" + std::to_string(record->Stage) + "/" +
                                    typeText + "/" + WithoutSpaces(record->Question);
            // emplace keeps the earlier entry, so a third copy also points to the first row.
            // Questions with problems are entered too, which means that a copy of a bad row is
            // reported both for its fault and as a repeat.
            const auto [first, fresh] = _seen.emplace(key, std::make_pair(sheetText, row));
            if (!fresh) {
                Add(sheetText, row,
                    record->Question + ": repeats " + first->second.first + " row " +
                        std::to_string(first->second.second) + " in grade " + std::to_string(record->Grade) +
                        " stage " + std::to_string(record->Stage));
                continue;
            }
            if (!problems.empty()) continue;
            // Counted under the grade and stage written in the row, not under the sheet's name.
            // Only a row without problems that repeats nothing gets this far.
            Stock& stock = _stock[{record->Grade, record->Stage}];
            ++stock.Total;
            ++stock.ByType[static_cast<int32_t>(record->QuestionType)];
        } catch (const std::exception& e) {
            Add(sheetText, row, record->Question + ": cannot be checked: " + e.what());
        }
    }
}

void YkQuestionChecker::CheckOtherSheets(const engine::Workbook& workBook) {
    for (const std::string& name : workBook.SheetNames()) {
        // The comparison is exact, so "grade6" is not taken for Grade6 and goes on to the looser
        // test, which reports it.
        if (std::find(std::begin(YkDataInfoManager::SheetNames), std::end(YkDataInfoManager::SheetNames), name) !=
            std::end(YkDataInfoManager::SheetNames))
            continue;
        if (LooksLikeGradeSheet(name))
            Add(name, 0,
                "a sheet named like a grade, but the game reads only the sheets Grade3, Grade4, Grade5 and Grade6; "
                "its questions would never reach a pupil");
    }
}

void YkQuestionChecker::CheckStock() {
    // Walks all grades and stages instead of the stock map, because a stage without a single good
    // question has no entry there and would go unnoticed.
    for (int32_t grade = FirstGrade; grade <= LastGrade; ++grade) {
        for (int32_t stage = FirstStage; stage <= LastStage; ++stage) {
            const int32_t total = StockOf(grade, stage).Total;
            if (total < MinPerStage)
                Add({}, 0,
                    "grade " + std::to_string(grade) + " stage " + std::to_string(stage) + " holds " +
                        std::to_string(total) + " questions; its 4 x 4 boards need " + std::to_string(MinPerStage));
        }
    }
}

void YkQuestionChecker::Add(std::string sheet, int32_t row, std::string text) {
    _problems.push_back({std::move(sheet), row, std::move(text)});
}

YkQuestionChecker::Stock YkQuestionChecker::StockOf(int32_t grade, int32_t stage) const {
    // A stage without an entry gives a zero stock, and looking it up adds nothing to the map.
    const auto it = _stock.find({grade, stage});
    return it == _stock.end() ? Stock{} : it->second;
}

int32_t YkQuestionChecker::QuestionCount() const {
    int32_t total = 0;
    for (const auto& [key, stock] : _stock) total += stock.Total;
    return total;
}

int32_t YkQuestionChecker::WellStockedStages() const {
    // Stages absent from the map need no thought here: they hold 0 questions and could not reach
    // the minimum.
    return static_cast<int32_t>(
        std::count_if(_stock.begin(), _stock.end(), [](const auto& s) { return s.second.Total >= ShippedMinimum; }));
}

}  // namespace K7v::Yolkara
