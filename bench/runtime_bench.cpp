// The runtime framework's hot paths: one scheduler frame step with 1,000 repeating events and 100
// updatables, and one event firing to 10 handlers of two arguments; time and heap allocations
// per step or firing in the steady state.
#include <benchmark/benchmark.h>

#include "bench/support/AllocCounter.h"
#include "engine/core/Engine.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KScheduler.h"

namespace {

struct SchedulerScene {
    engine::Engine engine{engine::EngineOptions{1, true}};
    K7v::KScheduler& scheduler = K7v::KScheduler::Instance();
    std::vector<K7v::KScheduledEventPtr> events;
    long long fired = 0;
    long long updated = 0;

    SchedulerScene() {
        // Animation-like intervals: every event fires about once a frame at 60 frames a second.
        for (int i = 0; i < 1000; ++i)
            events.push_back(scheduler.Repeat(0.01f + 0.00001f * static_cast<float>(i), [this] { ++fired; }));
        for (int i = 0; i < 100; ++i) scheduler.AddUpdatable([this] { ++updated; });
        engine.Advance(3);  // started, lists at their working size
    }
};

void ReportAllocations(benchmark::State& state, long long before) {
    const long long allocations = ykbench::Allocations() - before;
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_SchedulerFrameStep(benchmark::State& state) {
    SchedulerScene scene;
    const long long before = ykbench::Allocations();
    for (auto _ : state) scene.scheduler.FrameStep();
    ReportAllocations(state, before);
    state.counters["events"] = static_cast<double>(scene.scheduler.ActiveEvents().size());
    state.counters["updatables"] = static_cast<double>(scene.scheduler.UpdatableCount());
    benchmark::DoNotOptimize(scene.fired);
}
BENCHMARK(BM_SchedulerFrameStep)->Unit(benchmark::kMicrosecond);

// The same step while ten events a frame are stopped and restarted, as the board's animations
// are: the queued-removal path.
void BM_SchedulerFrameStepWithRestarts(benchmark::State& state) {
    SchedulerScene scene;
    size_t next = 0;
    const long long before = ykbench::Allocations();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            auto& event = scene.events[next];
            next = (next + 97) % scene.events.size();
            event->Stop();
            event->Repeat();
        }
        scene.scheduler.FrameStep();
    }
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(scene.fired);
}
BENCHMARK(BM_SchedulerFrameStepWithRestarts)->Unit(benchmark::kMicrosecond);

void BM_EventHandlerFire(benchmark::State& state) {
    engine::Engine engine{engine::EngineOptions{1, true}};
    long long sum = 0;
    for (int i = 0; i < 10; ++i)
        K7v::KEventHandler::RegisterEvent(
            "OnScore", [&sum](int points, float scale) { sum += points + static_cast<long long>(scale); });
    int points = 0;
    const long long before = ykbench::Allocations();
    for (auto _ : state) K7v::KEventHandler::ExecuteEvent("OnScore", ++points, 1.5f);
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventHandlerFire)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
