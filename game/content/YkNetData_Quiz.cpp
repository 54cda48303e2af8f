// The question queue of a stage: refilled and shuffled before each board.
#include "game/content/YkNetData_Quiz.h"

#include "engine/core/ProcessReset.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfoManager.h"

namespace K7v::Yolkara {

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
    s_CopyBlockDatas.clear();
    const auto found = questionDatas.find(static_cast<int32_t>(grade));
    if (found == questionDatas.end()) return;
    std::vector<YkQuestionPtr> picked;
    for (const YkQuestionPtr& q : found->second) {
        if (q && q->Stage == stage) picked.push_back(q);
    }
    KUtil::Shuffle(picked);
    s_CopyBlockDatas.assign(picked.begin(), picked.end());
}

YkQuestionPtr YkNetData_Quiz::DequeueBlockData() {
    if (s_CopyBlockDatas.empty()) throw YkQuestionQueueEmpty();
    YkQuestionPtr q = std::move(s_CopyBlockDatas.front());
    s_CopyBlockDatas.pop_front();
    return q;
}

}  // namespace K7v::Yolkara
