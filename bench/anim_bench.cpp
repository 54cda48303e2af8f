// The animation pass in steady state: 200 tweens (moves, colours, shakes), 20 animators and
// 5 particle systems stepped once per frame: time and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/ParticleSystem.h"

namespace {

void BM_AnimationFrame(benchmark::State& state) {
    engine::Engine engine(engine::EngineOptions{1, true});
    std::vector<engine::SceneObject*> objects;
    for (int i = 0; i < 100; ++i) objects.push_back(engine.CreateObject("o"));
    // Long tweens, so that none ends (and frees its slot) while measuring.
    for (int i = 0; i < 100; ++i) {
        engine::Tweens::LocalMove(objects[static_cast<size_t>(i)]->GetTransform(), {100, 0, 0}, 1e6f);
        if (i % 2 == 0)
            engine::Tweens::ShakePosition(objects[static_cast<size_t>(i)]->GetTransform(), 1e4f, 5.0f, 1);
        else
            engine::Tweens::To(
                objects[static_cast<size_t>(i)], [] { return engine::Color::White(); }, [](engine::Color) {},
                engine::Color::Clear(), 1e6f);
    }
    for (int i = 0; i < 20; ++i) {
        auto* animator = objects[static_cast<size_t>(i)]->AddComponent<engine::Animator>();
        animator->AddState("Idle", 1.0f, true);
    }
    for (int i = 0; i < 5; ++i) {
        auto* ps = objects[static_cast<size_t>(i)]->AddComponent<engine::ParticleSystem>();
        ps->EmissionRate = 50.0f;
        ps->MaxParticles = 100;
    }
    engine.Advance(240);  // warm up: every particle system at its maximum
    const long long before = ykbench::Allocations();
    for (auto _ : state) engine.Tick(1.0 / 60.0);
    const long long allocations = ykbench::Allocations() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["tweens"] = engine::Tweens::ActiveCount();
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
