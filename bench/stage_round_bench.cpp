// A whole sub-stage played by the bot at 60 frames per second of game time, with the game's art
// mounted as the game mounts it: headless (the logic alone, won or left idle to the time-out) and drawn at 1920x1080 by
// the software renderer off screen, every frame or, as a window does, only the frames that changed. Reports time per
// frame (median, 99th percentile, worst) and heap allocations per frame once the countdown is over, C allocations
// included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "bench/support/AllocStacks.h"
#include "engine/assets/ContentFolders.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/UiRenderSystem.h"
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
// The hardest sub-stage: grade 6, stage 6, sub-stage 9.
constexpr YkStageChoice Choice{6, 6, 9};

std::string QuestionBytes() {
    std::ifstream in(YK_BENCH_QUESTION_CACHE, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The content is mounted once for the process, as the game does at start.
bool ContentMounted() {
    static const bool mounted = engine::MountContent({std::filesystem::path(YK_SOURCE_DIR) / "content/sounds",
                                                      std::filesystem::path(YK_BINARY_DIR) / "resources/Art"}) > 0;
    return mounted;
}

// Errors logged while a round plays: a missing picture would make the round cheaper than the game's.
class ErrorCount final : public engine::LogSink {
public:
    ErrorCount() {
        engine::Log::AddSink(this);
        engine::Log::SetTerminalEnabled(false);
    }
    ~ErrorCount() override {
        engine::Log::RemoveSink(this);
        engine::Log::SetTerminalEnabled(true);
    }
    void Write(engine::LogLevel level, std::string_view text) override {
        if (level != engine::LogLevel::Error) return;
        if (Errors++ == 0) First.assign(text);
    }
    int64_t Errors = 0;
    std::string First;
};

double Percentile(std::vector<double>& values, double q) {
    if (values.empty()) return 0.0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// `changedOnly`: frames that look as the last one shown are not drawn, as in a window.
// `idle`: the bot never taps, and the round runs until its time is out.
void PlayRounds(benchmark::State& state, bool drawn, bool changedOnly = false, bool idle = false) {
    const std::string bytes = QuestionBytes();
    if (bytes.empty()) {
        state.SkipWithError("no question cache at " YK_BENCH_QUESTION_CACHE);
        return;
    }
    if (!ContentMounted()) {
        state.SkipWithError("no content to mount (the art is built by the yk_art target)");
        return;
    }
    ErrorCount errors;
    // YK_BENCH_ALLOC_STACKS=N prints the N most frequent call stacks of the steady frames' allocations.
    const char* stacksEnv = std::getenv("YK_BENCH_ALLOC_STACKS");
    const int stacksWanted = stacksEnv ? std::atoi(stacksEnv) : 0;
    double frames = 0.0;
    double steadyFrames = 0.0;
    double steadyAllocations = 0.0;
    double roundNs = 0.0;
    double atlasBytes = 0.0;
    double atlasPages = 0.0;
    int64_t rounds = 0;
    std::vector<double> frameUs;
    frameUs.reserve(static_cast<size_t>(MaxFrames) * 8);
    // The frames drawn while a fever runs: its glow, its shakes and its scrolling strip.
    std::vector<double> feverUs;
    feverUs.reserve(static_cast<size_t>(MaxFrames));
    for (auto _ : state) {
        engine::Engine engine(engine::EngineOptions{7, true});
        std::unique_ptr<engine::SdlRenderer> renderer;
        if (drawn) {
            std::string error;
            renderer = engine::SdlRenderer::Offscreen(1920, 1080, error);
            if (!renderer) {
                state.SkipWithError(error.c_str());
                return;
            }
            engine::UiRenderSystem::Current().SetRenderer(renderer.get());
            engine::UiRenderSystem::Current().SkipUnchangedFrames = changedOnly;
        }
        K7v::KUtil::SeedRandom(7);
        auto asset = std::make_shared<engine::TextAsset>();
        asset->Name = "QuestionTable.bytes";
        asset->Bytes.assign(bytes.begin(), bytes.end());
        // The session keeps its catalogue between rounds; each round starts from an empty one.
        YkNetDataCenter::Quizzes.clear();
        YkStageSceneBuilder::Build(Choice, std::move(asset));
        auto* bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        bot->Seed(7);
        if (idle) bot->Mode = YkStageBot::eMode::Idle;
        YkScene_MainGame* game = nullptr;

        const auto start = std::chrono::steady_clock::now();
        long long allocationsAtSteady = 0;
        int64_t frame = 0;
        for (; frame < MaxFrames; ++frame) {
            if (frame == SteadyFrom) {
                allocationsAtSteady = ykbench::Allocations();
                if (stacksWanted > 0) ykbench::RecordStacks(true);
            }
            const auto before = std::chrono::steady_clock::now();
            engine.Tick(Step);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count();
            if (frame >= SteadyFrom) frameUs.push_back(us);
            if (game && game->Fever.IsFever) feverUs.push_back(us);
            if (!game) game = engine::FindObjectOfType<YkScene_MainGame>();
            if (game && game->IsResultShown()) break;
        }
        const long long allocations = ykbench::Allocations() - allocationsAtSteady;
        ykbench::RecordStacks(false);
        roundNs += static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
        frames += static_cast<double>(frame);
        if (frame > SteadyFrom) {
            steadyFrames += static_cast<double>(frame - SteadyFrom);
            steadyAllocations += static_cast<double>(allocations);
        }
        ++rounds;
        if (drawn) {
            // The glyph atlas as the round leaves it (the renderer keeps a converted copy of the
            // same size).
            atlasBytes = static_cast<double>(renderer->TextFonts().AtlasBytes());
            atlasPages = static_cast<double>(renderer->TextFonts().AtlasPages());
            engine::UiRenderSystem::Current().SetRenderer(nullptr);
        }
    }
    if (stacksWanted > 0) ykbench::PrintStacks(stacksWanted);
    if (errors.Errors > 0)
        std::fprintf(stderr, "%lld errors logged, the first: %s\n", static_cast<long long>(errors.Errors),
                     errors.First.c_str());
    state.counters["frames"] = frames / static_cast<double>(rounds);
    state.counters["round_ms"] = roundNs / 1e6 / static_cast<double>(rounds);
    state.counters["frame_us_p50"] = Percentile(frameUs, 0.50);
    state.counters["frame_us_p99"] = Percentile(frameUs, 0.99);
    state.counters["frame_us_max"] = frameUs.empty() ? 0.0 : *std::max_element(frameUs.begin(), frameUs.end());
    state.counters["fever_frames"] = static_cast<double>(feverUs.size()) / static_cast<double>(rounds);
    state.counters["fever_us_p50"] = Percentile(feverUs, 0.50);
    state.counters["fever_us_p99"] = Percentile(feverUs, 0.99);
    state.counters["allocs_per_frame"] = steadyFrames > 0 ? steadyAllocations / steadyFrames : 0.0;
    state.counters["errors"] = static_cast<double>(errors.Errors);
    if (drawn) {
        state.counters["atlas_kb"] = atlasBytes / 1024.0;
        state.counters["atlas_pages"] = atlasPages;
    }
}

void BM_StageRoundPlayedByTheBot(benchmark::State& state) {
    PlayRounds(state, false);
}
BENCHMARK(BM_StageRoundPlayedByTheBot)->Unit(benchmark::kMillisecond)->Iterations(5);

// A round left alone: the board, the clock and the egg with no taps, five minutes to the time-out.
void BM_StageRoundIdle(benchmark::State& state) {
    PlayRounds(state, false, false, true);
}
BENCHMARK(BM_StageRoundIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StageRoundDrawn1080p(benchmark::State& state) {
    PlayRounds(state, true);
}
BENCHMARK(BM_StageRoundDrawn1080p)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StageRoundDrawnWhenChanged1080p(benchmark::State& state) {
    PlayRounds(state, true, true);
}
BENCHMARK(BM_StageRoundDrawnWhenChanged1080p)->Unit(benchmark::kMillisecond)->Iterations(1);

// The round left alone to its time-out, drawn as a window draws it: five minutes of a still
// board, a blinking egg and the clock, then the result panel.
void BM_StageRoundIdleDrawnWhenChanged1080p(benchmark::State& state) {
    PlayRounds(state, true, true, true);
}
BENCHMARK(BM_StageRoundIdleDrawnWhenChanged1080p)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
