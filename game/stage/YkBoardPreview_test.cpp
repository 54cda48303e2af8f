// Stage previews over the shipped question bank: every board of a stage, cell by cell.
#include "game/stage/YkBoardPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkNetDataCenter.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Loads the question cache that the build makes, previews whole stages and checks the shape,
// pairing and accepted matches of their boards. The fixture loads the table, then initialises the
// session store and then seeds the random numbers, before a test asks for boards. The face text
// test stands apart: it makes its blocks straight from question texts and needs no table.
class ShippedBank : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(std::string(YK_BINARY_DIR) + "/assets/QuestionTable.bytes", std::ios::binary);
        ASSERT_TRUE(in) << "the build makes the question cache";
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        YkDataInfoManager::LoadAll(bytes, "QuestionTable.bytes");
        YkNetDataCenter::InitDatas();
        // A fixed seed keeps KUtil's draws the same from run to run.
        KUtil::SeedRandom(11);
    }
    yktest::World world;
};

// The size is the side of a square board, so 3 means 9 cells.
struct StageCase {
    eGrade grade;
    int32_t stage;
    int32_t subStage;
    int32_t size;
};

class StagePreview : public ShippedBank, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StagePreview, EveryBoardIsFullAndPaired) {
    const auto& c = GetParam();
    const auto boards = PreviewBoards(c.grade, c.stage, c.subStage);
    // Records are chosen by grade and stage alone, so the sub-stage does not change this count.
    ASSERT_EQ(boards.size(), 15u);
    for (const auto& b : boards) {
        EXPECT_EQ(b.Columns, c.size);
        EXPECT_EQ(b.Rows, c.size);
        // Stops on a wrong count, because partners are used as indexes into Cells below.
        ASSERT_EQ(b.Cells.size(), static_cast<size_t>(c.size * c.size));
        int unpaired = 0;
        for (const auto& cell : b.Cells) {
            ASSERT_FALSE(cell.Empty) << "every shipped question makes its blocks";
            EXPECT_FALSE(cell.Face.empty());
            // Just an expression may be left without a partner, never an answer.
            if (cell.Partner < 0) {
                ++unpaired;
                EXPECT_TRUE(cell.IsExpression);
            } else {
                // A made pair joins one expression and one answer, so the two flags must differ.
                EXPECT_NE(b.Cells[static_cast<size_t>(cell.Partner)].IsExpression, cell.IsExpression);
                if (cell.IsExpression) {
                    // Accepts holds the expression cell first, so the pair is looked up from the
                    // expression's side.
                    const std::pair<int32_t, int32_t> made{cell.Cell, cell.Partner};
                    EXPECT_NE(std::find(b.Accepts.begin(), b.Accepts.end(), made), b.Accepts.end())
                        << "a made pair is always accepted";
                }
            }
            if (c.subStage == 1) {
                EXPECT_EQ(cell.Role, eBlockType::None);
            }
        }
        for (const auto& [expression, answer] : b.Accepts) {
            EXPECT_TRUE(b.Cells[static_cast<size_t>(expression)].IsExpression);
            EXPECT_FALSE(b.Cells[static_cast<size_t>(answer)].IsExpression);
        }
        // A 3 by 3 board has 9 cells and leaves one block over; a 4 by 4 board leaves none.
        EXPECT_EQ(unpaired, (c.size * c.size) % 2);
        // At least one match for each made pair: 4 on 9 cells, 8 on 16.
        EXPECT_GE(b.AnswerCount, (c.size * c.size) / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, StagePreview,
                         ::testing::Values(StageCase{eGrade::Es3, 1, 1, 3}, StageCase{eGrade::Es4, 6, 4, 3},
                                           StageCase{eGrade::Es5, 3, 2, 4}, StageCase{eGrade::Es6, 6, 9, 4}));

TEST(FaceTextOf, AnswersAndExpressionsReadAsAPupilWouldWriteThem) {
    yktest::World world;
    struct Case {
        eQuestionType type;
        const char* question;
        const char* expression;
        const char* answer;
    };
    // The questions have spaces around the sign, and the expected expression faces have none.
    for (const Case& c :
         {Case{eQuestionType::Int, "12 × 3", "12×3", "36"},
          Case{eQuestionType::Vf, "(1)1/3 + 1/3", "(1)1/3+1/3", "1 2/3"},
          Case{eQuestionType::Vf, "1/2 + 1/4", "1/2+1/4", "3/4"}, Case{eQuestionType::Vf, "1/2 + 1/2", "1/2+1/2", "1"},
          Case{eQuestionType::Df, "0.02 + 0.03", "0.02+0.03", "0.05"}}) {
        YkDataInfo_Question q;
        q.QuestionType = c.type;
        q.Question = c.question;
        std::shared_ptr<YkBlockData> e, a;
        q.MakeAnswerText(e, a, true);
        EXPECT_EQ(FaceText(*e), c.expression);
        EXPECT_EQ(FaceText(*a), c.answer);
    }
}

}  // namespace
}  // namespace K7v::Yolkara
