// The question record's column bindings and its answer making: the operator walk, and the
// blocks of whole-number, fraction and decimal questions.
#include "game/content/YkDataInfo_Question.h"

#include <optional>
#include <string_view>

#include "engine/core/Utf8.h"
#include "framework/utilities/KLogger.h"
#include "framework/utilities/KUtil.h"
#include "framework/utilities/KWrap.h"
#include "framework/utilities/StringExtensions.h"
#include "game/content/YkUtil.h"

namespace K7v::Yolkara {

// Binds a question to its four sheet columns and turns its text into an expression block and an
// answer block. MakeAnswerText splits the text at the first operator, and the question type then
// decides how the two operands are read, calculated and stored. The helpers read operands and give
// 0 for text that is no number, while decimal questions refuse such text. Data errors are logged,
// not thrown. A near miss takes the same path with one random shift added.
const KDataTable& YkDataInfo_Question::Table() {
    static const KDataTable table = [] {
        KDataTable t;
        t.IsTable = true;
        t.IgnoreRows = {0};
        t.Fields.push_back(MakeField<YkDataInfo_Question>(0, "Grade", &YkDataInfo_Question::Grade));
        t.Fields.push_back(MakeField<YkDataInfo_Question>(1, "Stage", &YkDataInfo_Question::Stage));
        t.Fields.push_back(MakeField<YkDataInfo_Question>(2, "QuestionType", &YkDataInfo_Question::QuestionType));
        t.Fields.push_back(MakeField<YkDataInfo_Question>(3, "Question", &YkDataInfo_Question::Question));
        return t;
    }();
    return table;
}

namespace {

// Text that is no whole number gives 0: "12a" does, and so does the empty left side of "-5+3".
int32_t Int(std::string_view text) {
    return StringExtensions::ToInt(text);
}

// Relies on the order of QuizSeparator: add, subtract, multiply. Whatever is none of these counts
// as division, so pass only characters found in that array.
eSeparatorType SeparatorTypeOf(char16_t op) {
    if (op == QuizSeparator[0]) return eSeparatorType::Add;
    if (op == QuizSeparator[1]) return eSeparatorType::Min;
    if (op == QuizSeparator[2]) return eSeparatorType::Mul;
    return eSeparatorType::Div;
}

struct FractionOperand {
    int32_t Whole = 0;
    YkUtil::Fraction Fraction{0, 1};
};

// A mixed number "(w)a/b", a fraction "a/b", or a whole number n as n/1.
FractionOperand ReadFraction(const std::string& text) {
    FractionOperand out;
    std::string w, rest, a, b;
    // The mixed form comes first, since what follows "(w)" must itself split at the slash.
    // "(2)1/3" gives whole 2 and 1/3; text that fits neither form, such as "/3", ends as 0/1.
    if (YkUtil::IsMixedFraction(w, rest, text) && YkUtil::IsFraction(a, b, rest, u'/')) {
        out.Whole = Int(w);
        out.Fraction = {Int(a), Int(b)};
    } else if (YkUtil::IsFraction(a, b, text, u'/')) {
        out.Fraction = {Int(a), Int(b)};
    } else {
        out.Fraction = {Int(text), 1};
    }
    return out;
}

// Integer part and the digits after the point, each as an integer: 0.05 gives (0, 5).
std::pair<int32_t, int32_t> ReadDecimalParts(const std::string& text) {
    std::string i, f;
    // Zeros after the point are lost, so 0.5 gives (0, 5) just as 0.05 does. Calculate with
    // FloatValue, not with this pair.
    if (YkUtil::IsFraction(i, f, text, u'.')) return {Int(i), Int(f)};
    return {Int(text), 0};
}

}  // namespace

void YkDataInfo_Question::MakeAnswerText(std::shared_ptr<YkBlockData>& questionBlockData,
                                         std::shared_ptr<YkBlockData>& answerBlockData, bool isAnswer) {
    // The operator is a character, not a byte: "×" and "÷" take two bytes in UTF-8.
    const std::vector<char32_t> chars = engine::Utf8::CodePoints(Question);
    std::string left;
    std::optional<char16_t> op;
    size_t next = 0;
    for (; next < chars.size(); ++next) {
        const char32_t c = chars[next];
        if (c == U' ') continue;
        for (char16_t s : QuizSeparator) {
            if (c == static_cast<char32_t>(s)) {
                op = s;
                break;
            }
        }
        // Leaves before `next` moves on, so it still points at the operator and the right side
        // starts one further.
        if (op) break;
        left += engine::Utf8::FromCodePoint(c);
    }
    if (!op) {
        KLogger::WriteError("Data Error!! [{0}학년 {1}스테이지 {2}타입 {3}문제]", Grade, Stage,
                            EnumToString(QuestionType), Question);
        return;
    }
    std::string right;
    // Later operators are not looked for and stay in the right operand: "7--2" gives "7" and "-2".
    for (size_t i = next + 1; i < chars.size(); ++i) {
        if (chars[i] != U' ') right += engine::Utf8::FromCodePoint(chars[i]);
    }
    const char16_t separator = *op;

    auto expression = std::make_shared<YkBlockData>();
    expression->QuestionType = QuestionType;
    expression->LeftWord = left;
    expression->RightWord = right;
    expression->Separator = separator;
    expression->SeparatorType = SeparatorTypeOf(separator);
    // Changes the record itself, so whoever shares it sees the compact text. A second call splits
    // it the same way.
    Question = left + engine::Utf8::FromCodePoint(separator) + right;

    auto answer = std::make_shared<YkBlockData>();
    answer->QuestionType = QuestionType;
    // Handed out before the operands are read. A decimal question that fails below leaves the
    // caller an expression with words and operator but zero values.
    questionBlockData = expression;
    answerBlockData = answer;

    // The near-miss shift, drawn from the shared source only when a near miss is asked for.
    auto shift = [isAnswer] { return isAnswer ? 0 : KUtil::RandomRange(1, 10); };

    switch (QuestionType) {
        case eQuestionType::Int: {
            expression->IntValue1 = {Int(left), Int(right)};
            const int32_t v =
                YkUtil::CalculateInt(expression->IntValue1.first, expression->IntValue1.second, separator);
            // A whole answer is stored over 1: 12×3 gives (36, 1), or (40, 1) with a shift of 4.
            answer->IntValue1 = {KWrap::Add(v, shift()), 1};
            break;
        }
        case eQuestionType::Vf: {
            const FractionOperand l = ReadFraction(left);
            const FractionOperand r = ReadFraction(right);
            expression->Value1 = l.Whole;
            expression->IntValue1 = l.Fraction;
            expression->Value2 = r.Whole;
            expression->IntValue2 = r.Fraction;
            // Only a copy is shifted, so the expression keeps its true operand and the wrong
            // result is still brought into normal form: 1/4+1/4 shifted by 2 is calculated as
            // 3/4+1/4.
            YkUtil::Fraction shiftedLeft = expression->IntValue1;
            shiftedLeft.first = KWrap::Add(shiftedLeft.first, shift());
            const auto [w, n, d] = YkUtil::CalculateFraction(expression->Value1, shiftedLeft, expression->Value2,
                                                             expression->IntValue2, separator);
            answer->Value1 = w;
            answer->IntValue1 = {n, d};
            // Denominator 1 means a whole result. 3×4 arrives as whole 12 with numerator 0, and
            // IntValue1 becomes (12, 1). Value1 keeps the 12 too, so the two must not be added.
            if (d == 1) {
                answer->QuestionType = eQuestionType::Int;
                answer->IntValue1.first = KWrap::Add(w, n);
            }
            break;
        }
        case eQuestionType::Df: {
            const std::optional<float> lv = StringExtensions::TryParseFloat(left);
            if (!lv) {
                KLogger::WriteError("QuestionType: Df [{0}] Error!!", left);
                return;
            }
            const std::optional<float> rv = StringExtensions::TryParseFloat(right);
            if (!rv) {
                KLogger::WriteError("QuestionType: Df [{0}] Error!!", right);
                return;
            }
            expression->IntValue1 = ReadDecimalParts(left);
            expression->IntValue2 = ReadDecimalParts(right);
            expression->FloatValue = {*lv, *rv};

            const float v = YkUtil::CalculateFloat(*lv, *rv, separator);
            // The shift counts tenths: 3 turns 0.75 into 1.05. The sum is rounded again because
            // adding tenths brings float noise back.
            const float r =
                isAnswer ? YkUtil::Round2(v) : YkUtil::Round2(static_cast<float>(shift()) * 0.1f + YkUtil::Round2(v));
            const std::string text = YkUtil::DecimalText(r);
            answer->FloatValue = {r, 0.0f};

            std::string integerText = text;
            std::string fractionText;
            if (const size_t point = text.find('.'); point != std::string::npos) {
                // The words keep what the integers lose: 0.01 has the right word "01" but the pair
                // (0, 1), and -0.5 keeps its sign in "-0".
                answer->LeftWord = text.substr(0, point);
                answer->RightWord = text.substr(point + 1);
                fractionText = answer->RightWord;
                if (point > 0) integerText = answer->LeftWord;
            }
            // Also true for an empty text, so "2" becomes a whole-number answer with the pair (2,
            // 0).
            if (fractionText.find_first_not_of('0') == std::string::npos) {
                answer->QuestionType = eQuestionType::Int;
                answer->IntValue1 = {Int(integerText), 0};
            } else {
                answer->IntValue1 = {Int(integerText), Int(fractionText)};
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace K7v::Yolkara
