// Making the expression and answer blocks of a question: the operator walk, the three kinds of
// numbers, near misses and the logged data errors.
#include "game/content/YkDataInfo_Question.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/content/YkUtil.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

using T = eQuestionType;
using S = eSeparatorType;

// Compares the blocks that MakeAnswerText produces with expected values, field by field. A Case
// holds the text and both expected blocks; RunCases makes the question, asks for the correct
// answer and hands the results to ExpectBlock. The defaults of the expectation equal those of an
// untouched block, so a case lists just what differs. The tests after the tables cover logged
// errors, repeated calls and near misses, the last by reseeding the shared random source to know
// its draws in advance.
struct Block {
    // The cases fill these members by position, so a new one belongs at the end.
    T Type = T::Int;
    S SepType = S::None;
    char16_t Sep = 0;
    std::string Left, Right;
    int32_t V1 = 0;
    std::pair<int32_t, int32_t> I1{0, 0};
    int32_t V2 = 0;
    std::pair<int32_t, int32_t> I2{0, 0};
    std::pair<float, float> F{0.0f, 0.0f};
};

// Uses EXPECT throughout, so one run shows all the fields that differ, and the trace tells which
// of the two blocks they belong to.
void ExpectBlock(const YkBlockData& b, const Block& e, const char* which) {
    SCOPED_TRACE(which);
    EXPECT_EQ(b.QuestionType, e.Type);
    EXPECT_EQ(b.SeparatorType, e.SepType);
    EXPECT_EQ(b.Separator, e.Sep);
    // Not part of the expectation because MakeAnswerText never sets it.
    EXPECT_EQ(b.BlockType, eBlockType::None);
    EXPECT_EQ(b.LeftWord, e.Left);
    EXPECT_EQ(b.RightWord, e.Right);
    EXPECT_EQ(b.Value1, e.V1);
    EXPECT_EQ(b.IntValue1, e.I1);
    EXPECT_EQ(b.Value2, e.V2);
    EXPECT_EQ(b.IntValue2, e.I2);
    // An exact comparison of floats: the rounded result has to be the very float that the literal
    // in the case stands for.
    EXPECT_EQ(b.FloatValue, e.F);
}

YkDataInfo_Question Make(T type, std::string text) {
    YkDataInfo_Question q;
    // The logged data error names grade and stage, so the expected log text further down depends
    // on the 5 and the 2.
    q.Grade = 5;
    q.Stage = 2;
    q.QuestionType = type;
    q.Question = std::move(text);
    return q;
}

// Written as escapes, so the expected operator does not depend on how the source file is encoded,
// while the case texts hold the characters themselves.
constexpr char16_t Mul = u'\u00D7', Div = u'\u00F7';

struct Case {
    T Type;
    std::string Text;
    // What Question must read after the call: the same text without spaces.
    std::string Rewritten;
    Block Expression;
    Block Answer;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        YkDataInfo_Question q = Make(c.Type, c.Text);
        // Both start as null, so the check below proves that the call assigned them. That ASSERT
        // leaves the whole function, and the remaining cases are then not run.
        std::shared_ptr<YkBlockData> e, a;
        q.MakeAnswerText(e, a, true);
        ASSERT_TRUE(e && a);
        EXPECT_EQ(q.Question, c.Rewritten);
        ExpectBlock(*e, c.Expression, "expression");
        ExpectBlock(*a, c.Answer, "answer");
    }
}

// Division drops the remainder (7÷2 gives 3), division by zero gives 0, and a sum beyond the range
// wraps to INT32_MIN. In "7--2" the second minus belongs to the operand, so 7 - (-2) = 9. The case
// with -2147483648 never divides: its first minus is the operator, both sides read as 0, and the
// result is 0.
TEST(MakeAnswerText, WholeNumbers) {
    RunCases({
        {T::Int,
         "12 × 3",
         "12×3",
         {T::Int, S::Mul, Mul, "12", "3", 0, {12, 3}},
         {T::Int, S::None, 0, "", "", 0, {36, 1}}},
        {T::Int, "7÷2", "7÷2", {T::Int, S::Div, Div, "7", "2", 0, {7, 2}}, {T::Int, S::None, 0, "", "", 0, {3, 1}}},
        {T::Int, "5 ÷ 0", "5÷0", {T::Int, S::Div, Div, "5", "0", 0, {5, 0}}, {T::Int, S::None, 0, "", "", 0, {0, 1}}},
        {T::Int,
         " 3 + 4 ",
         "3+4",
         {T::Int, S::Add, u'+', "3", "4", 0, {3, 4}},
         {T::Int, S::None, 0, "", "", 0, {7, 1}}},
        {T::Int,
         "12-5",
         "12-5",
         {T::Int, S::Min, u'-', "12", "5", 0, {12, 5}},
         {T::Int, S::None, 0, "", "", 0, {7, 1}}},
        {T::Int,
         "7--2",
         "7--2",
         {T::Int, S::Min, u'-', "7", "-2", 0, {7, -2}},
         {T::Int, S::None, 0, "", "", 0, {9, 1}}},
        // A leading minus is the operator; the right operand keeps every further character.
        {T::Int, "-5+3", "-5+3", {T::Int, S::Min, u'-', "", "5+3", 0, {0, 0}}, {T::Int, S::None, 0, "", "", 0, {0, 1}}},
        {T::Int,
         "2147483647+1",
         "2147483647+1",
         {T::Int, S::Add, u'+', "2147483647", "1", 0, {INT32_MAX, 1}},
         {T::Int, S::None, 0, "", "", 0, {INT32_MIN, 1}}},
        {T::Int,
         "-2147483648÷-1",
         "-2147483648÷-1",
         {T::Int, S::Min, u'-', "", "2147483648÷-1", 0, {0, 0}},
         {T::Int, S::None, 0, "", "", 0, {0, 1}}},
        {T::Int,
         "12a × 3",
         "12a×3",
         {T::Int, S::Mul, Mul, "12a", "3", 0, {0, 3}},
         {T::Int, S::None, 0, "", "", 0, {0, 1}}},
    });
}

// Results are split into whole and reduced fraction: 3/4+2/4 = 5/4 gives 1 and 1/4. A result
// without a fraction changes the answer's type to Int and puts the number into Value1 and
// IntValue1 alike, as 1/2+1/2 shows. For 1/6-1/3 the minus sign ends up in the denominator, as 1
// over -6.
TEST(MakeAnswerText, Fractions) {
    RunCases({
        {T::Vf,
         "1/2 + 1/3",
         "1/2+1/3",
         {T::Vf, S::Add, u'+', "1/2", "1/3", 0, {1, 2}, 0, {1, 3}},
         {T::Vf, S::None, 0, "", "", 0, {5, 6}}},
        {T::Vf,
         "3/4+2/4",
         "3/4+2/4",
         {T::Vf, S::Add, u'+', "3/4", "2/4", 0, {3, 4}, 0, {2, 4}},
         {T::Vf, S::None, 0, "", "", 1, {1, 4}}},
        {T::Vf,
         "1/2+1/2",
         "1/2+1/2",
         {T::Vf, S::Add, u'+', "1/2", "1/2", 0, {1, 2}, 0, {1, 2}},
         {T::Int, S::None, 0, "", "", 1, {1, 1}}},
        {T::Vf,
         "1/2-1/2",
         "1/2-1/2",
         {T::Vf, S::Min, u'-', "1/2", "1/2", 0, {1, 2}, 0, {1, 2}},
         {T::Int, S::None, 0, "", "", 0, {0, 1}}},
        {T::Vf,
         "(2)1/3 + 1/3",
         "(2)1/3+1/3",
         {T::Vf, S::Add, u'+', "(2)1/3", "1/3", 2, {1, 3}, 0, {1, 3}},
         {T::Vf, S::None, 0, "", "", 2, {2, 3}}},
        {T::Vf,
         "(2)1/3+(1)1/3",
         "(2)1/3+(1)1/3",
         {T::Vf, S::Add, u'+', "(2)1/3", "(1)1/3", 2, {1, 3}, 1, {1, 3}},
         {T::Vf, S::None, 0, "", "", 3, {2, 3}}},
        {T::Vf,
         "3/4 ÷ 2",
         "3/4÷2",
         {T::Vf, S::Div, Div, "3/4", "2", 0, {3, 4}, 0, {2, 1}},
         {T::Vf, S::None, 0, "", "", 0, {3, 8}}},
        {T::Vf,
         "3×4",
         "3×4",
         {T::Vf, S::Mul, Mul, "3", "4", 0, {3, 1}, 0, {4, 1}},
         {T::Int, S::None, 0, "", "", 12, {12, 1}}},
        {T::Vf,
         "/3+1/3",
         "/3+1/3",
         {T::Vf, S::Add, u'+', "/3", "1/3", 0, {0, 1}, 0, {1, 3}},
         {T::Vf, S::None, 0, "", "", 0, {1, 3}}},
        {T::Vf,
         "1/6-1/3",
         "1/6-1/3",
         {T::Vf, S::Min, u'-', "1/6", "1/3", 0, {1, 6}, 0, {1, 3}},
         {T::Vf, S::None, 0, "", "", 0, {1, -6}}},
    });
}

// The pair alone does not identify a decimal: 0.1×0.1 = 0.01 expects (0, 1), the same as the
// operand 0.1, and only the word "01" and the float tell them apart. Likewise -0.5 has its sign in
// "-0" and in the float. A whole result such as 1.25+0.75 = 2 becomes Int and has no words.
TEST(MakeAnswerText, Decimals) {
    RunCases({
        {T::Df,
         "0.5 + 0.25",
         "0.5+0.25",
         {T::Df, S::Add, u'+', "0.5", "0.25", 0, {0, 5}, 0, {0, 25}, {0.5f, 0.25f}},
         {T::Df, S::None, 0, "0", "75", 0, {0, 75}, 0, {0, 0}, {0.75f, 0.0f}}},
        {T::Df,
         "1.25+0.75",
         "1.25+0.75",
         {T::Df, S::Add, u'+', "1.25", "0.75", 0, {1, 25}, 0, {0, 75}, {1.25f, 0.75f}},
         {T::Int, S::None, 0, "", "", 0, {2, 0}, 0, {0, 0}, {2.0f, 0.0f}}},
        {T::Df,
         "0.1×0.1",
         "0.1×0.1",
         {T::Df, S::Mul, Mul, "0.1", "0.1", 0, {0, 1}, 0, {0, 1}, {0.1f, 0.1f}},
         {T::Df, S::None, 0, "0", "01", 0, {0, 1}, 0, {0, 0}, {0.01f, 0.0f}}},
        {T::Df,
         "0.1+0.2",
         "0.1+0.2",
         {T::Df, S::Add, u'+', "0.1", "0.2", 0, {0, 1}, 0, {0, 2}, {0.1f, 0.2f}},
         {T::Df, S::None, 0, "0", "3", 0, {0, 3}, 0, {0, 0}, {0.3f, 0.0f}}},
        {T::Df,
         "0.25-0.75",
         "0.25-0.75",
         {T::Df, S::Min, u'-', "0.25", "0.75", 0, {0, 25}, 0, {0, 75}, {0.25f, 0.75f}},
         {T::Df, S::None, 0, "-0", "5", 0, {0, 5}, 0, {0, 0}, {-0.5f, 0.0f}}},
        {T::Df,
         "3 × 0.05",
         "3×0.05",
         {T::Df, S::Mul, Mul, "3", "0.05", 0, {3, 0}, 0, {0, 5}, {3.0f, 0.05f}},
         {T::Df, S::None, 0, "0", "15", 0, {0, 15}, 0, {0, 0}, {0.15f, 0.0f}}},
        // 0.125 is exact in binary: the tie goes to the even 0.12.
        {T::Df,
         "0.5×0.25",
         "0.5×0.25",
         {T::Df, S::Mul, Mul, "0.5", "0.25", 0, {0, 5}, 0, {0, 25}, {0.5f, 0.25f}},
         {T::Df, S::None, 0, "0", "12", 0, {0, 12}, 0, {0, 0}, {0.12f, 0.0f}}},
        {T::Df,
         "1÷3",
         "1÷3",
         {T::Df, S::Div, Div, "1", "3", 0, {1, 0}, 0, {3, 0}, {1.0f, 3.0f}},
         {T::Df, S::None, 0, "0", "33", 0, {0, 33}, 0, {0, 0}, {0.33f, 0.0f}}},
        {T::Df,
         "12345.6+0.08",
         "12345.6+0.08",
         {T::Df, S::Add, u'+', "12345.6", "0.08", 0, {12345, 6}, 0, {0, 8}, {12345.6f, 0.08f}},
         {T::Df, S::None, 0, "12345", "68", 0, {12345, 68}, 0, {0, 0}, {12345.68f, 0.0f}}},
    });
}

// Seven digits are kept and the places after them filled with zeros, so 123456789 reads 123456800.
// Large and small values are written without an exponent, and minus zero loses its sign.
TEST(MakeAnswerText, DecimalTextIsPlainWithSevenSignificantDigits) {
    const std::pair<float, const char*> cases[] = {
        {0.75f, "0.75"},        {2.0f, "2"},
        {0.3f, "0.3"},          {0.01f, "0.01"},
        {-0.5f, "-0.5"},        {0.0f, "0"},
        {-0.0f, "0"},           {12345.68f, "12345.68"},
        {1e10f, "10000000000"}, {123456789.0f, "123456800"},
        {1.5e-5f, "0.000015"},  {0.1f + 0.2f, "0.3"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(YkUtil::DecimalText(value), text) << value;
    // 0.125 and 0.375 are exact in binary and so are true ties, which go to the even digit: 12.5
    // to 12 here, 37.5 to 38 on the next line.
    EXPECT_EQ(YkUtil::Round2(0.125f), 0.12f);
    EXPECT_EQ(YkUtil::Round2(0.375f), 0.38f);
    EXPECT_EQ(YkUtil::Round2(2.675f), 2.67f);  // the float lies just below 2.675
    EXPECT_EQ(YkUtil::Round2(0.615f), 0.62f);  // and this one just above 0.615
}

TEST(MakeAnswerText, TextWithoutOperatorLogsAndLeavesBlocksAlone) {
    yktest::LogCapture log;
    YkDataInfo_Question q = Make(T::Vf, "3 4");
    auto e = std::make_shared<YkBlockData>();
    // Both pointers start at the same existing block, so a pointer that is replaced or reset shows
    // up in the comparison with `before`.
    auto a = e;
    const auto before = e;
    q.MakeAnswerText(e, a, true);
    EXPECT_EQ(e, before);
    EXPECT_EQ(a, before);
    EXPECT_EQ(q.Question, "3 4");
    // ASSERT, because the next two lines read the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].first, engine::LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].second, "Data Error!! [5학년 2스테이지 Vf타입 3 4문제]");
}

TEST(MakeAnswerText, BadDecimalOperandLogsAndLeavesAnEmptyPair) {
    struct Bad {
        // `Named` is the operand the log must quote. Reading stops at the first bad one, so
        // "abc+1,5" names just "abc". In "-1.5+2" the leading minus is the operator and the
        // operand before it is empty. The braces in "{{1}}" must appear as they are and not be
        // taken for placeholders.
        std::string Text, Named;
    };
    for (const Bad& b : {Bad{"1,5+2", "1,5"}, Bad{"2+abc", "abc"}, Bad{"abc+1,5", "abc"}, Bad{"-1.5+2", ""},
                         Bad{"{{1}}+2", "{{1}}"}}) {
        SCOPED_TRACE(b.Text);
        yktest::LogCapture log;
        YkDataInfo_Question q = Make(T::Df, b.Text);
        // Declared inside the loop, so that blocks from the round before cannot pass for this
        // one's.
        std::shared_ptr<YkBlockData> e, a;
        q.MakeAnswerText(e, a, true);
        ASSERT_TRUE(e && a);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "QuestionType: Df [" + b.Named + "] Error!!"), 1u);
        // A single line in total: the second operand is not reported as well.
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(e->FloatValue, (std::pair<float, float>{0, 0}));
        EXPECT_EQ(e->IntValue1, (std::pair<int32_t, int32_t>{0, 0}));
        // The operator is already filled in when the operand is refused, so a caller cannot tell
        // the failure from this field.
        EXPECT_NE(e->SeparatorType, S::None);
        // The answer keeps the type of the question although it has no value.
        EXPECT_EQ(a->QuestionType, T::Df);
        EXPECT_EQ(a->FloatValue, (std::pair<float, float>{0, 0}));
        EXPECT_TRUE(a->LeftWord.empty());
    }
}

// The first call removes the spaces from Question, so the second starts from a different text and
// must still arrive at the same blocks.
TEST(MakeAnswerText, SecondCallGivesTheSameBlocks) {
    for (auto [type, text] :
         {std::pair{T::Int, "12 × 3"}, std::pair{T::Vf, " (2)1/3 + 1/3"}, std::pair{T::Df, "0.5 + 0.25"}}) {
        YkDataInfo_Question q = Make(type, text);
        std::shared_ptr<YkBlockData> e1, a1, e2, a2;
        q.MakeAnswerText(e1, a1, true);
        const std::string once = q.Question;
        q.MakeAnswerText(e2, a2, true);
        EXPECT_EQ(q.Question, once);
        // New objects are made on each call; blocks handed out earlier are not changed by a later
        // one.
        EXPECT_NE(e1, e2);
        // The first call's block serves as the expectation, listed in the order of the members of
        // Block.
        ExpectBlock(*e2,
                    {e1->QuestionType, e1->SeparatorType, e1->Separator, e1->LeftWord, e1->RightWord, e1->Value1,
                     e1->IntValue1, e1->Value2, e1->IntValue2, e1->FloatValue},
                    "expression");
        ExpectBlock(*a2,
                    {a1->QuestionType, a1->SeparatorType, a1->Separator, a1->LeftWord, a1->RightWord, a1->Value1,
                     a1->IntValue1, a1->Value2, a1->IntValue2, a1->FloatValue},
                    "answer");
    }
}

TEST(MakeAnswerText, NearMissShiftsTheAnswerByOneToNine) {
    // Each near miss draws k in [1, 9] from the shared source; replay the draws to know k.
    engine::Random::InitState(1234);
    std::vector<int32_t> ks;
    // The upper bound is exclusive, so k runs from 1 to 9. Bounds and number of draws must match
    // those in MakeAnswerText, or the replay gets out of step.
    for (int i = 0; i < 60; ++i) ks.push_back(engine::Random::Range(1, 10));
    engine::Random::InitState(1234);
    // A round makes three questions and uses up three draws, so the 60 last for 20 rounds. A
    // further draw anywhere in between would make the comparisons after it fail.
    for (int i = 0; i < 60; i += 3) {
        std::shared_ptr<YkBlockData> e, a;
        YkDataInfo_Question whole = Make(T::Int, "12×3");
        whole.MakeAnswerText(e, a, false);
        EXPECT_EQ(a->IntValue1, (std::pair<int32_t, int32_t>{36 + ks[i], 1}));

        YkDataInfo_Question frac = Make(T::Vf, "1/4+1/4");  // (1 + k)/4 + 1/4
        frac.MakeAnswerText(e, a, false);
        // (1 + k)/4 + 1/4 equals (2 + k)/4, here calculated directly. For a whole result the block
        // holds whole plus numerator in IntValue1.first, so Value1 is taken off again: k = 2 gives
        // 4/4, the block holds 1 and 1, and 1 - 1 = 0 is the numerator that CalculateFraction
        // returns.
        EXPECT_EQ(YkUtil::CalculateFraction(0, {2 + ks[i + 1], 4}, 0, {0, 1}, u'+'),
                  (YkUtil::FractionResult{a->Value1, a->IntValue1.first - (a->IntValue1.second == 1 ? a->Value1 : 0),
                                          a->IntValue1.second}));

        YkDataInfo_Question dec = Make(T::Df, "0.5+0.25");
        dec.MakeAnswerText(e, a, false);
        // Uses the same float steps as the code under test, so both sides carry the same rounding:
        // k = 3 gives 1.05.
        EXPECT_EQ(a->FloatValue.first, YkUtil::Round2(static_cast<float>(ks[i + 2]) * 0.1f + 0.75f));
        EXPECT_NE(a->FloatValue.first, 0.75f);
    }
    // A correct answer draws nothing.
    engine::Random::InitState(99);
    // Notes the first number after the seed. With the same seed set again, the check at the end
    // gets that number only if the correct answer in between drew none.
    const uint32_t expected = engine::Random::NextUInt();
    engine::Random::InitState(99);
    std::shared_ptr<YkBlockData> e, a;
    Make(T::Int, "1+1").MakeAnswerText(e, a, true);
    EXPECT_EQ(engine::Random::NextUInt(), expected);
}

}  // namespace
}  // namespace K7v::Yolkara
