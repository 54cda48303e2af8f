// A whole sub-stage played by the bot, headless at 60 frames per second of game time: wall time
// of the round, time per frame, and heap allocations per frame once the countdown is over.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/support/AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkStageBot.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkScene_MainGame.h"

namespace {

using namespace K7v::Yolkara;

constexpr double Step = 1.0 / 60.0;
// Past the opening fade and the countdown (about 7 s) and the first board turn.
constexpr int64_t SteadyFrom = 10 * 60;
constexpr int64_t MaxFrames = 320 * 60;

std::string QuestionBytes() {
    std::ifstream in(YK_BENCH_QUESTION_CACHE, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_StageRoundPlayedByTheBot(benchmark::State& state) {
    const std::string bytes = QuestionBytes();
    if (bytes.empty()) {
        state.SkipWithError("no question cache at " YK_BENCH_QUESTION_CACHE);
        return;
    }
    double frames = 0.0;
    double steadyFrames = 0.0;
    double steadyAllocations = 0.0;
    double roundNs = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        engine::Engine engine(engine::EngineOptions{7, true});
        K7v::KUtil::SeedRandom(7);
        auto asset = std::make_shared<engine::TextAsset>();
        asset->Name = "QuestionTable.bytes";
        asset->Bytes.assign(bytes.begin(), bytes.end());
        // The session keeps its catalogue between rounds; each round starts from an empty one.
        YkNetDataCenter::Quizzes.clear();
        YkStageSceneBuilder::Build({4, 3, 5}, std::move(asset));
        auto* bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        bot->Seed(7);
        YkScene_MainGame* game = nullptr;

        const auto start = std::chrono::steady_clock::now();
        long long allocationsAtSteady = 0;
        int64_t frame = 0;
        for (; frame < MaxFrames; ++frame) {
            if (frame == SteadyFrom) allocationsAtSteady = ykbench::Allocations();
            engine.Tick(Step);
            if (!game) game = engine::FindObjectOfType<YkScene_MainGame>();
            if (game && game->IsResultShown()) break;
        }
        const long long allocations = ykbench::Allocations() - allocationsAtSteady;
        roundNs += static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
        frames += static_cast<double>(frame);
        if (frame > SteadyFrom) {
            steadyFrames += static_cast<double>(frame - SteadyFrom);
            steadyAllocations += static_cast<double>(allocations);
        }
        ++rounds;
    }
    state.counters["frames"] = frames / static_cast<double>(rounds);
    state.counters["ns_per_frame"] = roundNs / frames;
    state.counters["round_ms"] = roundNs / 1e6 / static_cast<double>(rounds);
    state.counters["allocs_per_frame"] = steadyFrames > 0 ? steadyAllocations / steadyFrames : 0.0;
}
BENCHMARK(BM_StageRoundPlayedByTheBot)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
