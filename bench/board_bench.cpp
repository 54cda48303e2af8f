// Boards of a 4 x 4 stage with traps and ice built from the shipped question bank: time per
// board; and the search of a board for a match still open, when one is found early and when
// none is left (the whole board is compared).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Engine.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/content/YkNetData_Quiz.h"
#include "game/stage/YkStageQuizData.h"

namespace {

using namespace K7v::Yolkara;

bool LoadBank(benchmark::State& state) {
    std::ifstream in(std::string(YK_BINARY_DIR) + "/assets/QuestionTable.bytes", std::ios::binary);
    if (!in) {
        state.SkipWithError("build the question_cache target first");
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    YkDataInfoManager::LoadAll(bytes, "QuestionTable.bytes");
    if (YkNetDataCenter::Quizzes.empty()) YkNetDataCenter::InitDatas();
    return true;
}

const YkNetData_Quiz& Record() {
    for (const auto& q : YkNetDataCenter::Quizzes)
        if (q->Grade == eGrade::Es6 && q->Stage == 6) return *q;
    return *YkNetDataCenter::Quizzes.front();
}

void BM_BuildFourByFourBoardWithTrapsAndIce(benchmark::State& state) {
    engine::Engine engine(engine::EngineOptions{1, true});
    if (!LoadBank(state)) return;
    K7v::KUtil::SeedRandom(1);
    const NStageSetting rule{false, true, true};
    const YkNetData_Quiz& record = Record();
    for (auto _ : state) {
        YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es6, 6);
        YkStageQuizData board(record, rule);
        benchmark::DoNotOptimize(board.AnswerCount);
    }
    state.SetLabel("one board, including the refill of the question queue");
}
BENCHMARK(BM_BuildFourByFourBoardWithTrapsAndIce)->Unit(benchmark::kMicrosecond);

void BM_SearchOpenMatch(benchmark::State& state) {
    engine::Engine engine(engine::EngineOptions{1, true});
    if (!LoadBank(state)) return;
    K7v::KUtil::SeedRandom(2);
    YkNetData_Quiz::CopyAndShuffleBlockTexts(eGrade::Es6, 6);
    YkStageQuizData board(Record(), NStageSetting{false, true, true});
    // 0: a fresh board (a match is found early). 1: one block of every pair answered, the
    // expressions of some pairs and the answers of others left, so every pair of open cells is
    // compared and none matches.
    const bool exhausted = state.range(0) == 1;
    std::vector<bool> open(board.BlockDatas.size(), true);
    if (exhausted) {
        int pair = 0;
        for (size_t i = 0; i < board.BlockDatas.size(); ++i) {
            const int32_t partner = board.PartnerOf(static_cast<int32_t>(i));
            if (partner < 0 || !board.BlockDatas[i]->IsExpression()) continue;
            const bool keepExpression = pair++ % 2 == 0;
            open[i] = keepExpression;
            open[static_cast<size_t>(partner)] = !keepExpression;
        }
    }
    for (auto _ : state) {
        auto found = YkStageQuizData::FindMatch(board.BlockDatas, [&](int32_t i) {
            return open[static_cast<size_t>(i)] &&
                   board.BlockDatas[static_cast<size_t>(i)]->BlockType != eBlockType::Ice;
        });
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(exhausted ? "no open match left" : "fresh board");
}
BENCHMARK(BM_SearchOpenMatch)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
