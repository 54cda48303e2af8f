// The session store: the catalogue of boards per stage, the progress grid and the choice reset.
#include "game/content/YkNetDataCenter.h"

#include <gtest/gtest.h>

namespace K7v::Yolkara {
namespace {

// Fills the process-wide session store with InitDatas and reads its static members back: the order
// and shapes of the catalogue, the progress grid, and what a second fill or a choice reset leaves
// behind. Each test calls InitDatas itself, and those that count boards rely on Quizzes being
// empty beforehand, since InitDatas appends; a catalogue left over from another test would double
// the counts.
TEST(YkNetDataCenter, CatalogueHoldsFifteenBoardsPerStageInOrder) {
    YkNetDataCenter::InitDatas();
    const auto& quizzes = YkNetDataCenter::Quizzes;
    // 4 grades x 6 stages x 15 boards.
    ASSERT_EQ(quizzes.size(), 360u);
    for (size_t i = 0; i < quizzes.size(); ++i) {
        const YkNetData_Quiz& q = *quizzes[i];
        // Boards lie grade by grade, then stage by stage, so the position alone gives both: i =
        // 200 has stageIndex 13, hence grade 3 + 13 / 6 = 5 and stage 1 + 13 % 6 = 2.
        const int32_t stageIndex = static_cast<int32_t>(i / 15);
        EXPECT_EQ(q.Grade, static_cast<eGrade>(3 + stageIndex / 6)) << i;
        EXPECT_EQ(q.Stage, 1 + stageIndex % 6) << i;
        EXPECT_EQ(q.QuizType, eQuizType::Type1);
        EXPECT_EQ(q.Question, "식과 답을 연결하세요.");
    }
}

TEST(YkNetDataCenter, BoardShapesByGradeAndStage) {
    YkNetDataCenter::InitDatas();
    struct Case {
        eGrade Grade;
        int32_t Stage, X, Y, Answers, Traps, Ice;
    };
    // The stages sit on both sides of each change inside a grade: 3 and 4 in grade 3, 2 and 3 in
    // grade 5, 5 and 6 in grade 6.
    const Case cases[] = {
        {eGrade::Es3, 1, 3, 3, 2, 1, 1}, {eGrade::Es3, 3, 3, 3, 2, 1, 1}, {eGrade::Es3, 4, 3, 3, 3, 1, 1},
        {eGrade::Es3, 6, 3, 3, 3, 1, 1}, {eGrade::Es4, 1, 3, 3, 3, 1, 1}, {eGrade::Es4, 6, 3, 3, 3, 1, 1},
        {eGrade::Es5, 2, 4, 4, 5, 1, 1}, {eGrade::Es5, 3, 4, 4, 5, 2, 1}, {eGrade::Es5, 6, 4, 4, 5, 2, 1},
        {eGrade::Es6, 1, 4, 4, 7, 2, 2}, {eGrade::Es6, 5, 4, 4, 7, 2, 2}, {eGrade::Es6, 6, 4, 4, 7, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumToString(c.Grade) + " stage " + std::to_string(c.Stage));
        std::vector<const YkNetData_Quiz*> boards;
        for (const auto& q : YkNetDataCenter::Quizzes) {
            if (q->Grade == c.Grade && q->Stage == c.Stage) boards.push_back(q.get());
        }
        // Without this count the loop below would pass on a stage that has no boards.
        ASSERT_EQ(boards.size(), 15u);
        for (const YkNetData_Quiz* q : boards) {
            EXPECT_EQ(q->BlockCountX, c.X);
            EXPECT_EQ(q->BlockCountY, c.Y);
            EXPECT_EQ(q->AnswerCount, c.Answers);
            EXPECT_EQ(q->TrapBlockCount, c.Traps);
            EXPECT_EQ(q->IceBlockCount, c.Ice);
        }
    }
}

TEST(YkNetDataCenter, ProgressGridCoversGradesThreeToSix) {
    YkNetDataCenter::InitDatas();
    const auto& grid = YkNetDataCenter::StageInfos;
    for (int32_t g = 0; g < 7; ++g) {
        for (int32_t m = 0; m < 6; ++m) {
            for (int32_t s = 0; s < 9; ++s) {
                const auto& info = grid[g][m][s];
                // InitDatas starts at grade 3, so the lower slots stay null and must not be
                // dereferenced below.
                if (g < 3) {
                    EXPECT_EQ(info, nullptr) << g << m << s;
                    continue;
                }
                ASSERT_NE(info, nullptr) << g << m << s;
                EXPECT_FALSE(info->IsLock);
                // The records keep zero-based indices, unlike the catalogue's Stage, which starts
                // at 1.
                EXPECT_EQ(info->MainStage, m);
                EXPECT_EQ(info->SubStage, s);
                EXPECT_EQ(info->StarCount, 0);
            }
        }
    }
}

TEST(YkNetDataCenter, SecondInitAppendsAnotherCatalogue) {
    YkNetDataCenter::InitDatas();
    // InitDatas puts a new record in every filled slot, so these stars are lost while the
    // catalogue grows.
    YkNetDataCenter::StageInfos[4][2][3]->StarCount = 3;
    YkNetDataCenter::InitDatas();
    EXPECT_EQ(YkNetDataCenter::Quizzes.size(), 720u);
    EXPECT_EQ(YkNetDataCenter::StageInfos[4][2][3]->StarCount, 0);
}

TEST(YkNetDataCenter, ResetStageInfoClearsOnlyTheChoice) {
    YkNetDataCenter::InitDatas();
    YkNetDataCenter::Grade = eGrade::Es5;
    YkNetDataCenter::Stage = 3;
    YkNetDataCenter::SubStage = 7;
    YkNetDataCenter::IsGuest = true;
    YkNetDataCenter::User.UserID = "pupil01";
    // The record of the choice made above: grade 5, stage 3 - 1, sub-stage 7 - 1.
    YkNetDataCenter::StageInfos[5][2][6]->StarCount = 2;
    YkNetDataCenter::ResetStageInfo();
    EXPECT_EQ(YkNetDataCenter::Grade, eGrade::None);
    EXPECT_EQ(YkNetDataCenter::Stage, 0);
    EXPECT_EQ(YkNetDataCenter::SubStage, 0);
    EXPECT_TRUE(YkNetDataCenter::IsGuest);
    EXPECT_EQ(YkNetDataCenter::User.UserID, "pupil01");
    EXPECT_EQ(YkNetDataCenter::StageInfos[5][2][6]->StarCount, 2);
}

}  // namespace
}  // namespace K7v::Yolkara
