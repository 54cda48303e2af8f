// Writes the question workbook: for every grade 3-6 and stage 1-6 a set of questions drawn from
// that stage's arithmetic unit of the Korean elementary curriculum, checked with exact arithmetic.
// Seeded and deterministic: the same seed writes the same rows.
//   yolkara-questions OUTPUT.xlsx [--seed N] [--per-stage N]
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// mt19937's output is fixed by the standard; the distributions are not, so draws are our own.
class Draw {
public:
    explicit Draw(uint32_t seed) : _engine(seed) {}
    // Uniform in [lo, hi].
    int64_t Int(int64_t lo, int64_t hi) {
        // Requires lo <= hi and a span of at most 2^32. Raw values from limit upwards are drawn
        // again, because 2^32 is seldom a multiple of span and the plain remainder would favour
        // low results. For span 10, 2^32 % 10 is 6, so limit is 4294967290 and the top six values
        // are rejected.
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
        uint64_t v;
        do v = _engine();
        while (v >= limit);
        return lo + static_cast<int64_t>(v % span);
    }
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    template <class T>
    const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Int(0, int64_t(items.size()) - 1))];
    }

private:
    std::mt19937 _engine;
};

// Of brings each result to lowest terms with a positive denominator, so equal values have one
// form. operator< relies on the positive denominators when it cross-multiplies.
struct Fraction {
    int64_t n = 0, d = 1;
    static Fraction Of(int64_t n, int64_t d) {
        // d must not be 0. Giving g the sign of d makes both divisions flip together: for 6/-4, g
        // goes from 2 to -2 and the result is -3/2. A zero n gives g = |d|, hence 0/1.
        int64_t g = std::gcd(n, d);
        if (d < 0) g = -g;
        return {n / g, d / g};
    }
    Fraction operator+(Fraction o) const { return Of(n * o.d + o.n * d, d * o.d); }
    Fraction operator-(Fraction o) const { return Of(n * o.d - o.n * d, d * o.d); }
    Fraction operator*(Fraction o) const { return Of(n * o.n, d * o.d); }
    // The right side must not be zero; the makers draw divisors with a numerator or whole of at
    // least 1.
    Fraction operator/(Fraction o) const { return Of(n * o.d, d * o.n); }
    bool operator<(Fraction o) const { return n * o.d < o.n * d; }
};

const char* const Mul = "\u00D7";
const char* const Div = "\u00F7";

int Digits(int64_t v) {
    v = v < 0 ? -v : v;
    int digits = 1;
    while (v >= 10) v /= 10, ++digits;
    return digits;
}

// Text is what goes into the sheet. Left, Op and Right repeat its parts so that Key can put the
// operands of a commuting operation in one order.
struct Question {
    std::string Type;  // "Int", "Vf" or "Df"
    std::string Text;
    std::string Left, Op, Right;
    // A fraction result whose lowest terms differ from the form the sum or difference first
    // takes (2/6 + 1/6 = 3/6, shown as 1/2): a pupil who has not learnt reducing cannot read it.
    bool ShownReduced = false;
};
using Maker = std::function<std::optional<Question>(Draw&)>;

std::string Expr(const std::string& l, const char* op, const std::string& r) {
    return l + " " + op + " " + r;
}

// ---- whole numbers

std::optional<Question> WholeQuestion(int64_t a, const char* op, int64_t b) {
    std::string o(op);
    int64_t v;
    if (o == "+")
        v = a + b;
    else if (o == "-")
        v = a - b;
    else if (o == Mul)
        v = a * b;
    else {
        if (b == 0 || a % b != 0) return std::nullopt;  // the game truncates; a pupil must never see it
        v = a / b;
    }
    // An empty result tells the caller to draw again. Each number, the answer included, may have
    // up to five digits: 999 × 99 = 98901 just passes, and a difference below zero is dropped.
    if (v < 0 || Digits(a) > 5 || Digits(b) > 5 || Digits(v) > 5) return std::nullopt;
    return Question{"Int", Expr(std::to_string(a), op, std::to_string(b)), std::to_string(a), op, std::to_string(b)};
}

// ---- fractions: an operand is a whole number w, a fraction a/b or a mixed number (w)a/b

struct Operand {
    // A whole number keeps Num 0 and Den 1, so Value and the denominator sums in FractionQuestion
    // need no special case for it.
    int64_t Whole = 0, Num = 0, Den = 1;
    bool Mixed = false, WholeOnly = false;
    // (2)3/4 gives (2 * 4 + 3)/4 = 11/4.
    Fraction Value() const { return Fraction::Of(Whole * Den + Num, Den); }
    std::string Text() const {
        if (WholeOnly) return std::to_string(Whole);
        std::string f = std::to_string(Num) + "/" + std::to_string(Den);
        if (!Mixed) return f;
        // Appended, not prefixed: GCC 12 at -O3 warns falsely (-Wrestrict) on "(" + string.
        std::string mixed(1, '(');
        mixed += std::to_string(Whole);
        mixed += ')';
        return mixed + f;
    }
    int MaxDigits() const { return std::max({Digits(Whole), Digits(Num), Digits(Den)}); }
};

// den must be at least 2, or there is no numerator to draw. With reduced set, numerators sharing a
// factor with den are drawn again; the loop ends because 1 always qualifies. For den 6 only 1 and
// 5 remain.
Operand Proper(Draw& r, int64_t den, bool reduced = true) {
    for (;;) {
        int64_t a = r.Int(1, den - 1);
        if (!reduced || std::gcd(a, den) == 1) return {0, a, den, false, false};
    }
}
Operand MixedOf(Draw& r, int64_t den, int64_t maxWhole) {
    Operand o = Proper(r, den);
    o.Whole = r.Int(1, maxWhole);
    o.Mixed = true;
    return o;
}
Operand Whole(int64_t w) {
    return {w, 0, 1, false, true};
}

std::optional<Question> FractionQuestion(const Operand& l, const char* op, const Operand& rt) {
    std::string o(op);
    Fraction a = l.Value(), b = rt.Value(), v;
    if (o == "+")
        v = a + b;
    else if (o == "-")
        v = a - b;
    else if (o == Mul)
        v = a * b;
    else
        v = a / b;
    if (v.n < 0 || l.MaxDigits() > 5 || rt.MaxDigits() > 5) return std::nullopt;
    // The answer is measured as a mixed number: 11/4 is checked as whole 2, remainder 3 and
    // denominator 4.
    if (Digits(v.n / v.d) > 5 || Digits(v.n % v.d) > 5 || Digits(v.d) > 5) return std::nullopt;
    // The denominator the result has before any reducing: the common one of a sum or difference,
    // the product of the denominators of a product, the left one times the right numerator of a
    // quotient. A whole result is no reducing: 3/4 + 1/4 makes 1, as pupils learn it.
    int64_t natural = l.Den * rt.Den;
    // For 1/2 + 1/4 the lcm is 4 and the answer 3/4 keeps it; 1/6 + 1/6 has 6 but ends as 1/3. For
    // 3 ÷ 4 the left Den is 1 and the right numerator 4, so 3/4 does not count as reduced.
    if (o == "+" || o == "-")
        natural = std::lcm(l.Den, rt.Den);
    else if (o == Div)
        natural = l.Den * (rt.Whole * rt.Den + rt.Num);
    Question q{"Vf", Expr(l.Text(), op, rt.Text()), l.Text(), op, rt.Text()};
    q.ShownReduced = v.d != 1 && v.d != natural;
    return q;
}

// ---- decimals, held as a count of hundredths

std::string DecimalText(int64_t hundredths) {
    // Expects a value of 0 or more. 300 gives 3, 1250 gives 12.5 and 5 gives 0.05.
    std::string s = std::to_string(hundredths / 100);
    int64_t frac = hundredths % 100;
    if (frac == 0) return s;
    char buf[8];
    // Padding to two digits keeps the tenths place: without it 5 hundredths would read as 0.5.
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(frac));
    std::string digits(buf);
    if (digits.back() == '0') digits.pop_back();
    return s + "." + digits;
}
int DecimalDigits(int64_t hundredths) {
    // Counts the digits as written, less a leading zero before the point: 0.05 counts 2, 12.5
    // counts 3, and a plain 0 counts 1.
    std::string t = DecimalText(hundredths);
    int n = 0;
    for (char c : t) n += c >= '0' && c <= '9';
    return n - (t.starts_with("0.") ? 1 : 0);
}
// A decimal of `places` places (1 or 2) between lo and hi hundredths whose last place is not 0.
int64_t Decimal(Draw& r, int places, int64_t lo, int64_t hi) {
    for (;;) {
        // Redraws until the value fits, so the range must hold at least one that does. For one
        // place, 347 is cut to 340 and kept as 3.4, while 305 becomes 300 and is refused as whole.
        // Cutting can fall below lo, hence the new test against it.
        int64_t v = r.Int(lo, hi);
        if (places == 1) v -= v % 10;
        if (v >= lo && v % 100 != 0 && (places == 1 ? v % 10 == 0 : v % 10 != 0)) return v;
    }
}

// Both operands in hundredths; the answer must end within two places.
std::optional<Question> DecimalQuestion(int64_t a, const char* op, int64_t b) {
    std::string o(op);
    int64_t v;  // hundredths
    if (o == "+")
        v = a + b;
    else if (o == "-")
        v = a - b;
    else if (o == Mul) {
        // The product of two counts of hundredths is in ten-thousandths. 1.2 × 0.3 is 120 * 30 =
        // 3600, giving 36 or 0.36; 0.12 × 0.3 is 360, which leaves a remainder and is dropped.
        if ((a * b) % 100 != 0) return std::nullopt;
        v = a * b / 100;
    } else {
        // Scaling a by 100 first keeps the quotient in hundredths: 3.6 ÷ 0.4 is 36000 / 40 = 900,
        // that is 9.
        if (b == 0 || (a * 100) % b != 0) return std::nullopt;
        v = a * 100 / b;
    }
    if (v < 0 || DecimalDigits(a) > 5 || DecimalDigits(b) > 5 || DecimalDigits(v) > 5) return std::nullopt;
    return Question{"Df", Expr(DecimalText(a), op, DecimalText(b)), DecimalText(a), op, DecimalText(b)};
}

// ---- the makers of each unit

Maker AddSubCarry3() {
    // A maker returns empty when a draw misses its aim, and the caller tries again with fresh
    // numbers.
    return [](Draw& r) {
        if (r.Chance(50)) {
            int64_t a = r.Int(100, 899), b = r.Int(100, 899);
            // Only the ones and tens digits are looked at. A tens carry that arises only from the
            // ones, as in 145 + 158, already counts through the ones test; 500 + 500 is refused
            // although its hundreds overflow.
            bool carry = a % 10 + b % 10 >= 10 || a / 10 % 10 + b / 10 % 10 >= 10;
            return carry ? WholeQuestion(a, "+", b) : std::nullopt;
        }
        int64_t a = r.Int(200, 999), b = r.Int(100, a - 1);
        bool borrow = a % 10 < b % 10 || a / 10 % 10 < b / 10 % 10;
        return borrow ? WholeQuestion(a, "-", b) : std::nullopt;
    };
}
// Built from divisor and quotient, so it never leaves a remainder. The 8 divisors and 9 quotients
// give exactly 72 distinct questions, so this stage cannot fill a --per-stage above 72.
Maker TimesTableDivision() {
    return [](Draw& r) {
        int64_t d = r.Int(2, 9), q = r.Int(1, 9);
        return WholeQuestion(d * q, Div, d);
    };
}
Maker Multiply(int64_t aLo, int64_t aHi, int64_t bLo, int64_t bHi) {
    return [=](Draw& r) { return WholeQuestion(r.Int(aLo, aHi), Mul, r.Int(bLo, bHi)); };
}
// dividend = divisor × quotient within [lo, hi].
Maker ExactDivision(std::vector<int64_t> divisors, int64_t lo, int64_t hi) {
    return [=](Draw& r) -> std::optional<Question> {
        int64_t d = r.Pick(divisors);
        // The bounds are lo / d rounded up and hi / d rounded down, both raised to at least 2 so
        // that nothing is divided by itself. For d = 49 in 22 to 99 both are 2, giving 98 ÷ 49.
        int64_t q = r.Int(std::max<int64_t>(2, (lo + d - 1) / d), std::max<int64_t>(2, hi / d));
        int64_t a = d * q;
        // Needed when d is more than half of hi: the raised bound of 2 then overshoots, as 60 * 2
        // = 120 would for hi = 99.
        if (a < lo || a > hi) return std::nullopt;
        return WholeQuestion(a, Div, d);
    };
}
std::vector<int64_t> Range(int64_t lo, int64_t hi, int64_t step = 1) {
    std::vector<int64_t> v;
    for (int64_t i = lo; i <= hi; i += step) v.push_back(i);
    return v;
}
Maker WholeReview() {
    return [](Draw& r) -> std::optional<Question> {
        switch (r.Int(0, 3)) {
            case 0:
                return WholeQuestion(r.Int(1000, 8999), "+", r.Int(100, 999));
            case 1: {
                int64_t a = r.Int(1000, 9999);
                return WholeQuestion(a, "-", r.Int(100, a - 1));
            }
            case 2:
                return WholeQuestion(r.Int(100, 999), Mul, r.Int(11, 99));
            default: {
                int64_t d = r.Int(11, 99);
                // The quotient's upper bound keeps the dividend within 9999: for d = 37 it is 270,
                // and 37 * 270 = 9990.
                return WholeQuestion(d * r.Int(11, 9999 / d), Div, d);
            }
        }
    };
}

Maker TenthsAddSub() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t a = Decimal(r, 1, 10, 990), b = Decimal(r, 1, 10, 990);
        if (r.Chance(50)) return DecimalQuestion(a, "+", b);
        if (a < b) std::swap(a, b);
        return a == b ? std::nullopt : DecimalQuestion(a, "-", b);
    };
}
// Same denominator, both proper; grade 3 keeps sums within one whole.
Maker SameDenominator(int64_t maxDen, bool withinOne) {
    return [=](Draw& r) -> std::optional<Question> {
        int64_t d = r.Int(3, maxDen);
        // Numerators need not be in lowest terms here. Sums such as 2/6 + 1/6 are therefore drawn
        // too, and Readable filters them by grade through ShownReduced.
        Operand a = Proper(r, d, false), b = Proper(r, d, false);
        if (r.Chance(50)) {
            // A sum of exactly one is allowed: 3/4 + 1/4 passes, 3/4 + 2/4 does not.
            if (withinOne && a.Num + b.Num > d) return std::nullopt;
            return FractionQuestion(a, "+", b);
        }
        if (a.Num <= b.Num) return std::nullopt;
        return FractionQuestion(a, "-", b);
    };
}
Maker MixedSameDenominator() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t d = r.Int(3, 12);
        Operand a = MixedOf(r, d, 9), b = MixedOf(r, d, 9);
        // Replaces the reduced numerators from MixedOf, so that parts such as 2/6 can occur as
        // well.
        a.Num = r.Int(1, d - 1);
        b.Num = r.Int(1, d - 1);
        if (r.Chance(50)) return FractionQuestion(a, "+", b);
        // Full values are compared, not numerators, so (3)1/5 - (1)4/5 passes and needs a one
        // broken up into fifths.
        if (!(b.Value() < a.Value())) return std::nullopt;
        return FractionQuestion(a, "-", b);
    };
}
Maker DecimalAddSub2() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t a = Decimal(r, r.Chance(60) ? 2 : 1, 1, 9999), b = Decimal(r, r.Chance(60) ? 2 : 1, 1, 9999);
        if (r.Chance(50)) return DecimalQuestion(a, "+", b);
        if (a < b) std::swap(a, b);
        return a == b ? std::nullopt : DecimalQuestion(a, "-", b);
    };
}
// One denominator a multiple of the other: the common denominator is the larger one.
Maker CommonDenominator() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t d1 = r.Int(2, 6), d2 = d1 * r.Int(2, 4);
        Operand a = Proper(r, d1), b = Proper(r, d2);
        if (r.Chance(50)) std::swap(a, b);
        if (r.Chance(50)) return FractionQuestion(a, "+", b);
        if (!(b.Value() < a.Value())) return std::nullopt;
        return FractionQuestion(a, "-", b);
    };
}
Maker DifferentDenominators() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t d1 = r.Int(2, 10), d2 = r.Int(2, 10);
        if (d1 == d2) return std::nullopt;
        bool mixed = r.Chance(50);
        Operand a = mixed ? MixedOf(r, d1, 5) : Proper(r, d1);
        // A mixed question always has a mixed left operand, and about three in ten have a proper
        // right one. Testing mixed first means no chance is drawn for plain fractions.
        Operand b = mixed && r.Chance(70) ? MixedOf(r, d2, 4) : Proper(r, d2);
        if (r.Chance(50)) return FractionQuestion(a, "+", b);
        if (!(b.Value() < a.Value())) return std::nullopt;
        return FractionQuestion(a, "-", b);
    };
}
Maker FractionTimesWhole() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t d = r.Int(2, 12);
        Operand f = r.Chance(25) ? MixedOf(r, d, 3) : Proper(r, d);
        Operand w = Whole(r.Int(2, 12));
        return r.Chance(65) ? FractionQuestion(f, Mul, w) : FractionQuestion(w, Mul, f);
    };
}
Maker FractionTimesFraction() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t d1 = r.Int(2, 9), d2 = r.Int(2, 9);
        Operand a = r.Chance(40) ? MixedOf(r, d1, 3) : Proper(r, d1);
        Operand b = r.Chance(30) ? MixedOf(r, d2, 2) : Proper(r, d2);
        return FractionQuestion(a, Mul, b);
    };
}
Maker DecimalTimes() {
    return [](Draw& r) -> std::optional<Question> {
        switch (r.Int(0, 3)) {
            case 0:
                return DecimalQuestion(Decimal(r, 1, 10, 990), Mul, 100 * r.Int(2, 9));
            case 1:
                return DecimalQuestion(100 * r.Int(2, 9), Mul, Decimal(r, 1, 10, 990));
            case 2:
                // Two values in tenths are multiples of 10, so their product is a multiple of 100
                // and passes the two-place test.
                return DecimalQuestion(Decimal(r, 1, 10, 190), Mul, Decimal(r, 1, 10, 90));
            default:
                return DecimalQuestion(Decimal(r, 2, 1, 999), Mul, 100 * r.Int(2, 9));
        }
    };
}
Maker WholeOverWholeAndFractionOverWhole() {
    return [](Draw& r) -> std::optional<Question> {
        if (r.Chance(50)) {
            int64_t a = r.Int(1, 20), b = r.Int(2, 15);
            if (a % b == 0) return std::nullopt;
            return FractionQuestion(Whole(a), Div, Whole(b));
        }
        Operand f = Proper(r, r.Int(2, 12));
        return FractionQuestion(f, Div, Whole(r.Int(2, 9)));
    };
}
Maker DecimalOverWhole() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t n = r.Int(2, 9);
        // Works back from the quotient, so the division always comes out: q = 125 and n = 3 give
        // 375, asked as 3.75 ÷ 3.
        int64_t q = Decimal(r, r.Chance(50) ? 1 : 2, 1, 999);
        int64_t a = q * n;
        if (a % 100 == 0) return std::nullopt;  // a decimal dividend
        return DecimalQuestion(a, Div, 100 * n);
    };
}
Maker FractionOverFraction() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t d1 = r.Int(2, 10), d2 = r.Int(2, 10);
        Operand a = r.Chance(30) ? MixedOf(r, d1, 3) : Proper(r, d1);
        Operand b = Proper(r, d2);
        return FractionQuestion(a, Div, b);
    };
}
Maker DecimalOverDecimal() {
    return [](Draw& r) -> std::optional<Question> {
        int64_t divisor = r.Chance(70) ? Decimal(r, 1, 10, 90) : Decimal(r, 2, 1, 99);
        int64_t quotient = r.Chance(50) ? 100 * r.Int(2, 12) : Decimal(r, 1, 110, 990);
        // 0.25 × 1.3 is 0.325, which hundredths cannot hold.
        if (divisor % 10 != 0 && quotient % 100 != 0) return std::nullopt;  // would need 3 places
        int64_t dividend = divisor * quotient / 100;
        // Drops whole dividends: 0.5 × 4 makes 2, and 2 ÷ 0.5 would not be decimal by decimal.
        if ((divisor * quotient) % 100 != 0 || dividend % 100 == 0) return std::nullopt;
        return DecimalQuestion(dividend, Div, divisor);
    };
}

// The makers of a stage take turns so that a stage mixes its kinds evenly.
Maker Alternate(std::vector<Maker> makers) {
    // The counter is shared because copying a std::function copies its lambda; all copies then go
    // on with the same turn.
    auto turn = std::make_shared<size_t>(0);
    return [makers, turn](Draw& r) {
        const Maker& make = makers[(*turn)++ % makers.size()];
        // Retrying the same maker, rather than passing to the next, keeps a maker that often
        // refuses from losing its share. After 1000 refusals the result is empty and the caller's
        // attempt is spent.
        for (int attempt = 0; attempt < 1000; ++attempt)
            if (auto q = make(r)) return q;
        return std::optional<Question>();
    };
}

// Grade and Stage select the sheet and the seed and are written to each row; Topic appears only in
// the error message of main.
struct Unit {
    int Grade, Stage;
    const char* Topic;
    Maker Make;
};

// The curriculum: semester 1 in stages 1-3, semester 2 in stages 4-6.
std::vector<Unit> Curriculum() {
    return {
        {3, 1, "3-digit addition and subtraction with carrying and borrowing", AddSubCarry3()},
        {3, 2, "division from the times tables", TimesTableDivision()},
        {3, 3, "2-digit x 1-digit", Multiply(11, 99, 2, 9)},
        {3, 4, "3-digit x 1-digit and 2-digit x 2-digit",
         Alternate({Multiply(100, 999, 2, 9), Multiply(11, 99, 11, 99)})},
        {3, 5, "exact division by 1 digit", ExactDivision(Range(2, 9), 20, 999)},
        {3, 6, "tenths and simple fractions", Alternate({TenthsAddSub(), SameDenominator(10, true)})},
        {4, 1, "3-digit x 2-digit", Multiply(100, 999, 11, 99)},
        {4, 2, "division by tens and 2-digit / 2-digit",
         Alternate({ExactDivision(Range(10, 90, 10), 40, 990), ExactDivision(Range(11, 49), 22, 99)})},
        {4, 3, "3-digit / 2-digit", ExactDivision(Range(11, 99), 100, 999)},
        {4, 4, "fraction addition and subtraction, same denominator", SameDenominator(15, false)},
        {4, 5, "mixed numbers, same denominator", MixedSameDenominator()},
        {4, 6, "decimal addition and subtraction up to 2 places", DecimalAddSub2()},
        {5, 1, "review of the four whole-number operations", WholeReview()},
        {5, 2, "equivalent fractions and common denominators", CommonDenominator()},
        {5, 3, "addition and subtraction, different denominators, mixed numbers", DifferentDenominators()},
        {5, 4, "fraction x whole number", FractionTimesWhole()},
        {5, 5, "fraction x fraction with mixed numbers", FractionTimesFraction()},
        {5, 6, "decimal multiplication", DecimalTimes()},
        {6, 1, "whole / whole as a fraction, fraction / whole number", WholeOverWholeAndFractionOverWhole()},
        {6, 2, "decimal / whole number", DecimalOverWhole()},
        {6, 3, "fraction and decimal review",
         Alternate({DifferentDenominators(), FractionTimesFraction(), DecimalAddSub2(), DecimalTimes()})},
        {6, 4, "fraction / fraction", FractionOverFraction()},
        {6, 5, "decimal / decimal", DecimalOverDecimal()},
        {6, 6, "mixed review",
         Alternate({WholeReview(), DifferentDenominators(), FractionOverFraction(), DecimalTimes(), DecimalOverWhole(),
                    DecimalOverDecimal()})},
    };
}

// The same sum or product in the other order is the same question to a pupil.
std::string Key(const Question& q) {
    const bool commutes = q.Op == "+" || q.Op == Mul;
    // Text order is enough, since it only has to be the same for both ways round: 12 + 3 and 3 +
    // 12 both become 12 then 3. The pair is a temporary kept alive by the const reference.
    const auto& [first, second] =
        commutes && q.Right < q.Left ? std::pair{q.Right, q.Left} : std::pair{q.Left, q.Right};
    return q.Type + "|" + first + q.Op + second;
}

// Grades 3 and 4 have not learnt reducing: their fraction answers must appear as they come.
bool Readable(int grade, const Question& q) {
    return grade > 4 || !q.ShownReduced;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    uint32_t seed = 20261223;
    int perStage = 72;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, with no value after it, falls through to the final branch and is
        // refused with exit code 2.
        if (a == "--seed" && i + 1 < argc)
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--per-stage" && i + 1 < argc)
            perStage = std::atoi(argv[++i]);
        else if (a == "--help" || a == "-h") {
            std::puts("usage: yolkara-questions OUTPUT.xlsx [--seed N] [--per-stage N]");
            return 0;
        } else if (output.empty() && !a.starts_with("--"))
            output = a;
        else {
            std::fprintf(stderr, "yolkara-questions: unexpected argument %s\n", a.c_str());
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so such a --per-stage ends here too.
    if (output.empty() || perStage < 1) {
        std::fprintf(stderr, "usage: yolkara-questions OUTPUT.xlsx [--seed N] [--per-stage N]\n");
        return 2;
    }

    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(output.c_str(), &options);
    if (!book) {
        std::fprintf(stderr, "yolkara-questions: cannot create %s\n", output.c_str());
        return 1;
    }
    // A fixed creation date keeps the file the same from run to run.
    lxw_doc_properties properties = {};
    char title[] = "Yolkara question bank";
    properties.title = title;
    properties.created = 1798761600;  // 2027-01-01
    workbook_set_properties(book, &properties);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);

    const auto units = Curriculum();
    for (int grade = 3; grade <= 6; ++grade) {
        std::string name = "Grade" + std::to_string(grade);
        lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
        worksheet_set_column(sheet, 0, 2, 14, nullptr);
        worksheet_set_column(sheet, 3, 3, 24, nullptr);
        const char* titles[] = {"Grade", "Stage", "QuestionType", "Question"};
        for (lxw_col_t c = 0; c < 4; ++c) worksheet_write_string(sheet, 0, c, titles[c], header);
        lxw_row_t row = 1;
        for (const Unit& unit : units) {
            if (unit.Grade != grade) continue;
            // Each unit has its own generator, so a change to one unit leaves the draws of the
            // others as they were. Grade 4 stage 2 starts from seed + 402; the unsigned sum may
            // wrap round.
            Draw draw(seed + static_cast<uint32_t>(grade * 100 + unit.Stage));
            std::set<std::string> seen;
            int made = 0;
            // Counts refused draws too, so a unit with too few distinct questions stops after
            // 200000 tries instead of looping for ever.
            for (int attempt = 0; made < perStage && attempt < 200000; ++attempt) {
                auto q = unit.Make(draw);
                // The insert stands last because it records the key: only questions that will be
                // written enter seen.
                if (!q || !Readable(grade, *q) || !seen.insert(Key(*q)).second) continue;
                worksheet_write_number(sheet, row, 0, grade, nullptr);
                worksheet_write_number(sheet, row, 1, unit.Stage, nullptr);
                worksheet_write_string(sheet, row, 2, q->Type.c_str(), nullptr);
                worksheet_write_string(sheet, row, 3, q->Text.c_str(), nullptr);
                ++row;
                ++made;
            }
            if (made < perStage) {
                std::fprintf(stderr, "yolkara-questions: grade %d stage %d (%s): only %d distinct questions\n", grade,
                             unit.Stage, unit.Topic, made);
                // The order matters: closing writes the file and frees the book, and only then is
                // there a file to delete. A short stage thus leaves no half-filled workbook
                // behind.
                workbook_close(book);
                std::remove(output.c_str());
                return 1;
            }
        }
    }
    // The file is written here, so an output path that cannot be written is reported at this
    // point.
    lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        std::fprintf(stderr, "yolkara-questions: cannot write %s: %s\n", output.c_str(), lxw_strerror(err));
        return 1;
    }
    return 0;
}
