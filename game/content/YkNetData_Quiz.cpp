// The question queue of a stage: refilled and shuffled before each board.
#include "game/content/YkNetData_Quiz.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/ProcessReset.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfoManager.h"

namespace K7v::Yolkara {

namespace {

// The questions a board is built from: the grade's list, taken by the record's stage.
bool InPool(const YkQuestionPtr& q, int32_t stage) {
    // The grade is not compared, because callers pass records from the list already filed under
    // it. Refill and stock count share this test, so they agree on what the pool holds.
    return q && q->Stage == stage;
}

}  // namespace

// One queue serves all boards, so a refill for another stage discards whatever the previous one
// left.
std::deque<YkQuestionPtr> YkNetData_Quiz::s_CopyBlockDatas;

namespace {
const bool s_resetRegistered =
    engine::ProcessReset::Register("YkNetData_Quiz question queue", [] { YkNetData_Quiz::s_CopyBlockDatas.clear(); });
}  // namespace

void YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade grade, int32_t stage) {
    CopyAndShuffleBlockTexts(grade, stage, YkDataInfoManager::QuestionDatas());
}

void YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade grade, int32_t stage,
                                              const std::map<int32_t, std::vector<YkQuestionPtr>>& questionDatas) {
    // Cleared before the lookup, so that a grade missing from the table leaves an empty queue and
    // not the questions of the stage before.
    s_CopyBlockDatas.clear();
    const auto found = questionDatas.find(static_cast<int32_t>(grade));
    if (found == questionDatas.end()) return;
    std::vector<YkQuestionPtr> picked;
    for (const YkQuestionPtr& q : found->second) {
        if (InPool(q, stage)) picked.push_back(q);
    }
    // Only the picked pointers are shuffled; the table keeps its order.
    KUtil::Shuffle(picked);
    s_CopyBlockDatas.assign(picked.begin(), picked.end());
}

YkQuestionPtr YkNetData_Quiz::DequeueBlockData() {
    // front() and pop_front() on an empty deque are undefined, so the check must come first.
    if (s_CopyBlockDatas.empty()) throw YkQuestionQueueEmpty();
    YkQuestionPtr q = std::move(s_CopyBlockDatas.front());
    s_CopyBlockDatas.pop_front();
    return q;
}

}  // namespace K7v::Yolkara

namespace K7v::Yolkara {

// Half the cells, rounded up: 3 x 3 gives (9 + 1) / 2 = 5 and 4 x 4 gives 17 / 2 = 8. A negative
// side counts as 0. The product is taken in 64 bits and the result capped, so 65536 x 65536 gives
// INT32_MAX where a 32-bit product would overflow.
int32_t YkNetData_Quiz::QuestionsNeeded() const {
    const int64_t cells = int64_t{std::max(0, BlockCountX)} * std::max(0, BlockCountY);
    return static_cast<int32_t>(std::min<int64_t>((cells + 1) / 2, INT32_MAX));
}

// Counts with the same test as the refill, so the result equals the queue's length after refilling
// from this table; a grade without a list gives 0.
int32_t YkNetData_Quiz::QuestionStock(eGrade grade, int32_t stage,
                                      const std::map<int32_t, std::vector<YkQuestionPtr>>& questionDatas) {
    const auto found = questionDatas.find(static_cast<int32_t>(grade));
    if (found == questionDatas.end()) return 0;
    return static_cast<int32_t>(std::count_if(found->second.begin(), found->second.end(),
                                              [stage](const YkQuestionPtr& q) { return InPool(q, stage); }));
}

std::vector<std::string> YkNetData_Quiz::ShortStages(
    const std::vector<std::shared_ptr<YkNetData_Quiz>>& quizzes,
    const std::map<int32_t, std::vector<YkQuestionPtr>>& questionDatas) {
    // The largest board of each stage, in the order the stages come.
    std::vector<const YkNetData_Quiz*> largest;
    // The kept pointers are borrowed from `quizzes`, which outlives them here.
    for (const auto& quiz : quizzes) {
        if (!quiz) continue;
        const auto same = std::find_if(largest.begin(), largest.end(), [&](const YkNetData_Quiz* q) {
            return q->Grade == quiz->Grade && q->Stage == quiz->Stage;
        });
        // A larger board takes over its stage's place, which keeps the order of first appearance;
        // on a tie the earlier board stays.
        if (same == largest.end())
            largest.push_back(quiz.get());
        else if (quiz->QuestionsNeeded() > (*same)->QuestionsNeeded())
            *same = quiz.get();
    }
    std::vector<std::string> lines;
    for (const YkNetData_Quiz* quiz : largest) {
        const int32_t held = QuestionStock(quiz->Grade, quiz->Stage, questionDatas);
        const int32_t needed = quiz->QuestionsNeeded();
        // A pool that exactly covers the board is enough: 5 held for 5 needed gives no line.
        if (held >= needed) continue;
        lines.push_back("grade " + std::to_string(static_cast<int32_t>(quiz->Grade)) + " stage " +
                        std::to_string(quiz->Stage) + ": " + std::to_string(held) +
                        (held == 1 ? " question" : " questions") + ", its " + std::to_string(quiz->BlockCountX) +
                        " x " + std::to_string(quiz->BlockCountY) + " boards need " + std::to_string(needed));
    }
    return lines;
}

}  // namespace K7v::Yolkara
