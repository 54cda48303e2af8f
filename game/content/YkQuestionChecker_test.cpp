// The content checker on single questions (exact arithmetic against the game's answer, spaces
// inside operands, 32-bit limits) and on workbooks saved by openpyxl (headers, sheet names, every
// bad row named), and the shipped bank passing whole.
#include "game/content/YkQuestionChecker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data/Workbook.h"
#include "game/content/KDataInfoManager.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {

// Feeds the checker from two sides: single questions go straight to CheckQuestion, and whole
// workbooks go through CheckWorkbook, after which the problems and stock counts are compared.
// Fixture loads a test workbook, Question builds a record around a text, and Where reduces the
// problems to their places. This printer makes a failed comparison show the line a user would read
// instead of raw bytes; GoogleTest finds it by argument type, so it has to stay in the namespace
// of YkQuestionChecker and outside the unnamed one.
void PrintTo(const YkQuestionChecker::Problem& p, std::ostream* out) {
    *out << '"' << p.ToString() << '"';
}

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Problem = YkQuestionChecker::Problem;

engine::Workbook Fixture(const std::string& name) {
    return KDataInfoManager::LoadExcel(
        (std::filesystem::path(YK_SOURCE_DIR) / "game/content/testdata" / name).string());
}

// Grade 4 and stage 1 are more than fillers: both numbers appear in the data error expected for
// the question "12" below.
YkDataInfo_Question Question(eQuestionType type, std::string text) {
    YkDataInfo_Question q;
    q.Grade = 4;
    q.Stage = 1;
    q.QuestionType = type;
    q.Question = std::move(text);
    return q;
}

// The problems whose text holds `text`, as "sheet row" strings.
std::vector<std::string> Where(const YkQuestionChecker& checker, const std::string& text) {
    // A problem of the workbook as a whole has no sheet name and row 0, so it comes out as " 0",
    // with the leading space.
    std::vector<std::string> at;
    for (const auto& p : checker.Problems())
        if (p.Text.find(text) != std::string::npos) at.push_back(p.Sheet + " " + std::to_string(p.Row));
    return at;
}

struct GoodCase {
    eQuestionType Type;
    const char* Text;
};

TEST(YkQuestionCheckerTest, QuestionsAsTheBankWritesThemPass) {
    // Several cases sit on an edge: 99999 has the most digits allowed, 46340 × 2 = 92680 just
    // keeps to five, and 8410 ÷ 58 is exactly 145. "  12×3  " shows that outer spaces and missing
    // inner ones are both fine, and 2 ÷ 5 that whole numbers may stand in a fraction question.
    const GoodCase cases[] = {
        {eQuestionType::Int, "3 + 4"},       {eQuestionType::Int, "  12×3  "},  {eQuestionType::Int, "8410 ÷ 58"},
        {eQuestionType::Int, "99999 - 1"},   {eQuestionType::Int, "46340 × 2"}, {eQuestionType::Vf, "(2)4/5 ÷ 1/4"},
        {eQuestionType::Vf, "1/2 + 1/2"},    {eQuestionType::Vf, "2 ÷ 5"},      {eQuestionType::Vf, "(5)1/7 - (3)2/3"},
        {eQuestionType::Vf, "5 × (3)1/6"},   {eQuestionType::Df, "0.5 + 0.25"}, {eQuestionType::Df, "1.35 ÷ 0.5"},
        {eQuestionType::Df, "64.54 - 24.8"},
    };
    for (const auto& c : cases) {
        const YkDataInfo_Question q = Question(c.Type, c.Text);
        EXPECT_THAT(YkQuestionChecker::CheckQuestion(q), IsEmpty()) << c.Text;
        EXPECT_EQ(q.Question, c.Text) << "the record is checked, not changed";
    }
}

struct BadCase {
    eQuestionType Type;
    const char* Text;
    const char* Problem;  // a part of one of the problems
};

TEST(YkQuestionCheckerTest, EachFaultIsNamed) {
    // The wrapped answers can be worked out by hand: 65536 × 65537 = 4295032832, and less 2^32
    // that is 65536. In 99999/2 × 99998/99999 the true answer is only 49999, but the numerators
    // multiply to 9999700002, past 32 bits. In "7--2" the split is at the first minus, and a
    // second sign is not a digit.
    const BadCase cases[] = {
        // A mixed number as written on paper: the game would drop the space and read 24/5.
        {eQuestionType::Vf, "2 4/5 ÷ 1/4",
         "operand \"2 4/5\" holds a space, and the game drops spaces (it would read 24/5); write the mixed number as "
         "(2)4/5"},
        {eQuestionType::Vf, "1/4 + 12  3/8", "write the mixed number as (12)3/8"},
        {eQuestionType::Vf, "(2) 4/5 + 1/5", "write a number without spaces, a mixed number as (2)4/5"},
        {eQuestionType::Int, "1 000 + 5", "operand \"1 000\" holds a space"},
        {eQuestionType::Df, "0.5 + 1 .25", "operand \"1 .25\" holds a space"},
        // The true value does not fit 32 bits: the game would show a wrapped answer.
        {eQuestionType::Int, "65536 × 65537",
         "the answer 4295032832 does not fit the game's 32-bit whole numbers (the game would show 65536)"},
        {eQuestionType::Int, "46341 × 46341", "the answer 2147488281 does not fit"},
        {eQuestionType::Int, "2147483647 + 1", "(the game would show -2147483648)"},
        {eQuestionType::Int, "99999999999 × 2", "the number 99999999999 does not fit the game's 32-bit"},
        {eQuestionType::Vf, "1/4 + 3/99999999999", "the number 99999999999 does not fit"},
        {eQuestionType::Df, "0.12345678901 + 1", "the number 12345678901 does not fit"},
        // Small true answers whose making wraps in the game's 32-bit steps.
        {eQuestionType::Vf, "99999/2 × 99998/99999", "differs from the exact value 49999/1"},
        {eQuestionType::Vf, "(999999999)999999999/999999998 × (999999999)999999999/999999997",
         "differs from the exact value 999999997000000002999999999/999999997"},
        // Beyond even 128 bits: refused, never wrapped.
        {eQuestionType::Df, "2147483647.2147483647 × 2147483647.2147483647", "too large to check exactly"},
        {eQuestionType::Int, "7 ÷ 2", "does not divide exactly"},
        {eQuestionType::Int, "5 ÷ 0", "divides by zero"},
        {eQuestionType::Int, "3 - 5", "the answer -2 is negative"},
        {eQuestionType::Vf, "1/2 ÷ 0/3", "divides by zero"},
        {eQuestionType::Vf, "1/0 + 1/2", "a fraction has the denominator 0"},
        {eQuestionType::Vf, "1/6 - 1/3", "the answer is negative"},
        {eQuestionType::Vf, "(123456)1/2 + 1/2", "a number of operand (123456)1/2 has 6 digits (at most 5)"},
        {eQuestionType::Df, "1 ÷ 3", "does not end within 2 decimal places"},
        {eQuestionType::Df, "1,5 + 2", "data error: QuestionType: Df [1,5] Error!!"},
        {eQuestionType::Int, "12", "data error: Data Error!! [4학년 1스테이지 Int타입 12문제]"},
        {eQuestionType::Int, "7--2", "an operand is not a whole number"},
    };
    yktest::LogCapture log;
    for (const auto& c : cases) {
        // Only one of the problems has to match, because a case may have more: 99999999999 × 2 is
        // also reported for its number of digits.
        EXPECT_THAT(YkQuestionChecker::CheckQuestion(Question(c.Type, c.Text)), testing::Contains(HasSubstr(c.Problem)))
            << c.Text;
    }
}

TEST(YkQuestionCheckerTest, EveryBadRowIsNamedAndTheRowsAfterAreStillChecked) {
    yktest::LogCapture log;
    YkQuestionChecker checker;
    checker.CheckWorkbook(Fixture("checker_rows.xlsx"));

    std::vector<int32_t> badRows;
    for (const auto& p : checker.Problems()) {
        // A problem without a sheet would mean a missing sheet or a short stage, and this workbook
        // is meant to have faults in its rows only.
        ASSERT_FALSE(p.Sheet.empty()) << p.Text;
        // Problems of one row are added one after another, so comparing with the last entry is
        // enough to list each row once.
        if (p.Sheet == "Grade4" && (badRows.empty() || badRows.back() != p.Row)) badRows.push_back(p.Row);
    }
    std::vector<int32_t> expected;
    for (int32_t row = 50; row <= 66; ++row) expected.push_back(row);
    EXPECT_EQ(badRows, expected) << "each of rows 50 to 66 is bad, row 67 is good";
    // The repeat is reported at the later row and names the earlier one; row 2 itself is not
    // blamed.
    EXPECT_THAT(Where(checker, "repeats Grade4 row 2"), ElementsAre("Grade4 53"));
    EXPECT_THAT(Where(checker, "65536 × 65537: the answer 4295032832 does not fit"), ElementsAre("Grade4 62"));
    EXPECT_THAT(Where(checker, "does not fit the game's 32-bit"), ElementsAre("Grade4 62", "Grade4 65"));
    EXPECT_THAT(Where(checker, "too large to check"), ElementsAre("Grade4 64"));
    EXPECT_THAT(Where(checker, "2 4/5 ÷ 1/4: operand \"2 4/5\" holds a space"), ElementsAre("Grade4 61"));
    // A sheet after the one with the overflowing rows is checked as well.
    EXPECT_THAT(Where(checker, "1 000 + 5: operand \"1 000\" holds a space"), ElementsAre("Grade6 50"));
    // The last problem belongs to a row of the last sheet, which also shows that the stock check
    // added nothing after it.
    EXPECT_EQ(checker.Problems().back().ToString("checker_rows.xlsx"),
              "checker_rows.xlsx Grade6 row 50: 1 000 + 5: operand \"1 000\" holds a space, and the game drops spaces "
              "(it would read 1000); write a number without spaces");

    // Only the rows that pass are stock: the eight good ones and the mixed number written right.
    EXPECT_EQ(checker.StockOf(4, 1).Total, 9);
    EXPECT_EQ(checker.StockOf(4, 1).ByType[static_cast<int32_t>(eQuestionType::Vf)], 1);
    EXPECT_EQ(checker.StockOf(6, 6).Total, 8);
    // 24 stages with 8 good questions each, plus the mixed number in grade 4 stage 1, make 193.
    EXPECT_EQ(checker.QuestionCount(), 24 * 8 + 1);
}

TEST(YkQuestionCheckerTest, SheetsAndHeadersTheGameWouldMisreadAreNamed) {
    struct Case {
        const char* Workbook;
        std::vector<Problem> Expected;  // the problems of the sheets themselves, in order
    };
    // Written out by hand instead of taken from HeaderNames(), so a change to the record's columns
    // shows up as a failure here.
    const std::string header = "Grade | Stage | QuestionType | Question";
    const std::string namedLikeAGrade =
        "a sheet named like a grade, but the game reads only the sheets Grade3, Grade4, Grade5 and Grade6; its "
        "questions would never reach a pupil";
    // The order is part of the expectation: the four grade sheets come first, in their fixed
    // order, and other sheets follow, which is why the missing "Grade6" stands before the misnamed
    // "grade6". In the second workbook the header has slipped to row 2 of Grade4, where it is read
    // as a question with the grade "Grade". Grade5 there has the right names in the wrong order.
    const Case cases[] = {
        {"checker_sheets.xlsx",
         {{"Grade4", 1,
           "holds a question where the header belongs; the import skips the first row, so this question would be "
           "lost: insert the header " +
               header + " above it"},
          {"Grade5", 1, "the header reads Grade | Stage | Type | Question; it must read " + header},
          {"", 0, "the sheet \"Grade6\" is missing"},
          {"grade6", 0, namedLikeAGrade},
          {"Grade7", 0, namedLikeAGrade}}},
        {"checker_headers.xlsx",
         {{"Grade3", 0, "the sheet is empty; its first row must be the header " + header},
          {"Grade4", 1, "the first row is empty; it must be the header " + header},
          {"Grade4", 2, "grade \"Grade\" is not 3 to 6; the row would be dropped"},
          {"Grade5", 1, "the header reads Stage | Grade | QuestionType | Question; it must read " + header}}},
    };
    yktest::LogCapture log;
    for (const auto& c : cases) {
        YkQuestionChecker checker;
        checker.CheckWorkbook(Fixture(c.Workbook));
        std::vector<Problem> ofSheets;
        // Lost sheets and rows leave stages short of questions, so the stock problems are filtered
        // out by their wording; a change to the text in CheckStock has to be made here too.
        for (const auto& p : checker.Problems())
            if (p.Text.find("its 4 x 4 boards need") == std::string::npos) ofSheets.push_back(p);
        EXPECT_EQ(ofSheets, c.Expected) << c.Workbook;
    }

    // The question in place of the header is lost to the game, and the stock shows it.
    YkQuestionChecker checker;
    checker.CheckWorkbook(Fixture("checker_sheets.xlsx"));
    EXPECT_EQ(checker.StockOf(4, 1).Total, 7);
    EXPECT_EQ(checker.StockOf(5, 1).Total, 8) << "a wrong header does not cost a question";
    // Seven questions are one short of the eight pairs on a board. The place is " 0" because a
    // stock problem belongs to no sheet.
    EXPECT_THAT(Where(checker, "grade 4 stage 1 holds 7 questions; its 4 x 4 boards need 8"), ElementsAre(" 0"));
    EXPECT_THAT(Where(checker, "Notes"), IsEmpty());
}

TEST(YkQuestionCheckerTest, TheShippedBankPassesWholeAndAgainOnASecondCheck) {
    yktest::LogCapture log;
    const engine::Workbook book =
        KDataInfoManager::LoadExcel((std::filesystem::path(YK_SOURCE_DIR) / "content/questions.xlsx").string());
    YkQuestionChecker checker;
    checker.CheckWorkbook(book);
    // GoogleTest evaluates the streamed message only when the expectation fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(checker.IsClean()) << checker.Problems().front().ToString();
    EXPECT_EQ(checker.WellStockedStages(), YkQuestionChecker::StageCount);
    const int32_t count = checker.QuestionCount();
    // 24 stages of at least 60 questions make 1440.
    EXPECT_GE(count, YkQuestionChecker::StageCount * YkQuestionChecker::ShippedMinimum);

    // The same checker is used again on purpose. Leftover seen questions would turn up as repeats,
    // and leftover stock would double the count.
    checker.CheckWorkbook(book);
    EXPECT_TRUE(checker.IsClean()) << "no question repeats its own first check";
    EXPECT_EQ(checker.QuestionCount(), count);
}

}  // namespace
}  // namespace K7v::Yolkara
