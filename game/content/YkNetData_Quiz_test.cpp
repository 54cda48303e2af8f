// The question queue: refilled with one grade and stage's questions, shuffled, shared records.
#include "game/content/YkNetData_Quiz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfoManager.h"

namespace K7v::Yolkara {
namespace {

// Exercises the shared question queue and the stock check with small hand-made tables and one
// imported workbook. Records made here go into a grade -> questions table, from which a refill
// puts pointers into the static queue and dequeuing takes them out again. As the queue outlives
// each test, the tests refill, clear or assign it before looking at it. The stock tests leave the
// queue alone and compare board sizes with the table directly.
YkQuestionPtr Q(int32_t grade, int32_t stage, std::string text) {
    auto q = std::make_shared<YkDataInfo_Question>();
    q->Grade = grade;
    q->Stage = stage;
    q->Question = std::move(text);
    return q;
}

// Grade 3 gets ten questions for each of stages 1 to 3, dealt in turn (i = 0, 3, ... 27 go to
// stage 1); grade 4 has a single one, for stage 1.
std::map<int32_t, std::vector<YkQuestionPtr>> Table() {
    std::map<int32_t, std::vector<YkQuestionPtr>> t;
    for (int i = 0; i < 30; ++i) t[3].push_back(Q(3, 1 + i % 3, std::to_string(i) + "+1"));
    t[4].push_back(Q(4, 1, "9+9"));
    return t;
}

// A copy, so that an order can still be compared after the next refill has replaced the queue.
std::vector<YkQuestionPtr> Queue() {
    return {YkNetData_Quiz::s_CopyBlockDatas.begin(), YkNetData_Quiz::s_CopyBlockDatas.end()};
}

TEST(YkNetData_Quiz, RefillHoldsEveryQuestionOfTheStageOnceInRandomOrder) {
    // A fixed seed makes the shuffles below repeatable.
    KUtil::SeedRandom(8);
    const auto table = Table();
    std::vector<YkQuestionPtr> stageOne;
    for (const auto& q : table.at(3)) {
        if (q->Stage == 1) stageOne.push_back(q);
    }
    YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es3, 1, table);
    const auto first = Queue();
    ASSERT_EQ(first.size(), 10u);
    // The very records of the table, each once.
    EXPECT_EQ(std::set<YkQuestionPtr>(first.begin(), first.end()),
              std::set<YkQuestionPtr>(stageOne.begin(), stageOne.end()));

    // Refilling replaces the queue (it does not grow), and the order changes between boards.
    bool orderChanged = false;
    // A shuffle may happen to give the same order again, so up to five refills are tried and the
    // first different order ends the loop.
    for (int i = 0; i < 5 && !orderChanged; ++i) {
        YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es3, 1, table);
        EXPECT_EQ(YkNetData_Quiz::s_CopyBlockDatas.size(), 10u);
        orderChanged = Queue() != first;
    }
    EXPECT_TRUE(orderChanged);
}

TEST(YkNetData_Quiz, GradeOrStageWithoutQuestionsLeavesTheQueueEmpty) {
    const auto table = Table();
    YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es3, 2, table);
    ASSERT_FALSE(YkNetData_Quiz::s_CopyBlockDatas.empty());
    // Two ways to find nothing: here the table has no list for the grade, while grade 4 below has
    // a list but no question for stage 6. The stage 2 refill before each gives the queue something
    // to lose.
    YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es1, 1, table);
    EXPECT_TRUE(YkNetData_Quiz::s_CopyBlockDatas.empty());
    YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es3, 2, table);
    YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es4, 6, table);
    EXPECT_TRUE(YkNetData_Quiz::s_CopyBlockDatas.empty());
}

TEST(YkNetData_Quiz, DefaultSourceIsTheDataTableManager) {
    // No manager yet: the question table is empty, and so is the queue.
    YkNetData_Quiz::s_CopyBlockDatas.push_back(Q(3, 1, "1+1"));
    // The record pushed above must go too, as the queue is cleared even when nothing replaces it.
    YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es3, 1);
    EXPECT_TRUE(YkNetData_Quiz::s_CopyBlockDatas.empty());
}

TEST(YkNetData_Quiz, QueueSharesTheRecordsOfAnImportedWorkbook) {
    YkDataInfoManager manager;
    manager.ImportExcelDatas(KDataInfoManager::LoadExcel(
        (std::filesystem::path(YK_SOURCE_DIR) / "game/content/testdata/import_fixture.xlsx").string()));
    // The grade-5 sheet's row with grade 4 serves grade 4 stage 2.
    YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es4, 2);
    // Must hold before the dequeue, which throws on an empty queue.
    ASSERT_EQ(YkNetData_Quiz::s_CopyBlockDatas.size(), 1u);
    const YkQuestionPtr q = YkNetData_Quiz::DequeueBlockData();
    // Compares pointers, not texts: the queue hands out the table's own record, which is why the
    // rewrite below shows in the table.
    EXPECT_EQ(q, YkDataInfoManager::QuestionDatas().at(4).back());

    // Making the blocks rewrites the shared record: the table sees the text without spaces.
    std::shared_ptr<YkBlockData> e, a;
    q->MakeAnswerText(e, a, true);
    EXPECT_EQ(YkDataInfoManager::QuestionDatas().at(4).back()->Question, "100-1");
    EXPECT_EQ(a->IntValue1.first, 99);
}

TEST(YkNetData_Quiz, DequeueTakesInOrderAndRefusesAnEmptyQueue) {
    YkNetData_Quiz::s_CopyBlockDatas.clear();
    auto a = Q(3, 1, "1+1");
    auto b = Q(3, 1, "2+2");
    // Assigned directly, without a shuffle, so the expected order is known.
    YkNetData_Quiz::s_CopyBlockDatas = {a, b};
    EXPECT_EQ(YkNetData_Quiz::DequeueBlockData(), a);
    EXPECT_EQ(YkNetData_Quiz::DequeueBlockData(), b);
    EXPECT_THROW(YkNetData_Quiz::DequeueBlockData(), YkQuestionQueueEmpty);
}

TEST(YkNetData_Quiz, ShortStagesWeighTheLargestBoardOfEachStageAgainstItsPool) {
    // Sets just the fields the stock check reads: grade, stage and the two sides.
    const auto board = [](eGrade grade, int32_t stage, int32_t x, int32_t y) {
        auto q = std::make_shared<YkNetData_Quiz>();
        q->Grade = grade;
        q->Stage = stage;
        q->BlockCountX = x;
        q->BlockCountY = y;
        return q;
    };
    std::map<int32_t, std::vector<YkQuestionPtr>> table;
    const auto add = [&table](int32_t grade, int32_t stage, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            auto q = std::make_shared<YkDataInfo_Question>();
            q->Grade = grade;
            q->Stage = stage;
            table[grade].push_back(std::move(q));
        }
    };
    // Stocks to set against the boards: 7 for grade 3 stage 1, 5 for stage 2, and 4 for grade 4
    // stage 1.
    add(3, 1, 7);
    add(3, 2, 5);
    add(4, 1, 4);
    table[3].push_back(nullptr);  // a hole in the list is no question

    // An odd cell takes a question of its own: 3 x 3 takes 5, 4 x 4 takes 8, 1 x 0 none.
    EXPECT_EQ(board(eGrade::Es3, 1, 3, 3)->QuestionsNeeded(), 5);
    EXPECT_EQ(board(eGrade::Es3, 1, 4, 4)->QuestionsNeeded(), 8);
    EXPECT_EQ(board(eGrade::Es3, 1, 1, 0)->QuestionsNeeded(), 0);
    // Still 7 with the null entry in the same list; stage 2's five are left out as well.
    EXPECT_EQ(YkNetData_Quiz::QuestionStock(eGrade::Es3, 1, table), 7);
    EXPECT_EQ(YkNetData_Quiz::QuestionStock(eGrade::Es6, 1, table), 0);

    // The larger board of grade 3 stage 1 stands between two smaller ones, so it has to replace
    // the first and then withstand the third.
    const std::vector<std::shared_ptr<YkNetData_Quiz>> quizzes = {
        board(eGrade::Es3, 1, 3, 3),
        board(eGrade::Es3, 1, 4, 4),
        board(eGrade::Es3, 1, 3, 3),  // needs 8
        board(eGrade::Es3, 2, 3, 3),  // 5 of 5
        nullptr,
        board(eGrade::Es4, 1, 3, 3),  // 4 of 5
        board(eGrade::Es5, 1, 1, 1),  // none at all
    };
    // Grade 3 stage 2 is absent because its 5 questions just cover a 3 x 3 board, and the null
    // entry adds no line. Grade 5 has no list in the table, yet it is reported with 0 questions.
    EXPECT_EQ(YkNetData_Quiz::ShortStages(quizzes, table),
              (std::vector<std::string>{"grade 3 stage 1: 7 questions, its 4 x 4 boards need 8",
                                        "grade 4 stage 1: 4 questions, its 3 x 3 boards need 5",
                                        "grade 5 stage 1: 0 questions, its 1 x 1 boards need 1"}));
}

}  // namespace
}  // namespace K7v::Yolkara
