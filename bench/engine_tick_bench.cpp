// One frame of a scene of 1,000 objects with three behaviours each: time and heap allocations
// per Tick in the steady state.
#include <benchmark/benchmark.h>

#include "bench/support/AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

// The step scales with the frame time: a DeltaTime of 1/60 adds 1.5 to the angle.
struct Spinner : engine::Component {
    float Angle = 0.0f;
    void Update() override { Angle += engine::Engine::Current().DeltaTime() * 90.0f; }
};

// Writes the transform in every Update, so no frame measured here leaves the positions unchanged.
struct Mover : engine::Component {
    void Update() override {
        auto& t = GetTransform();
        t.SetLocalPosition(t.LocalPosition() + engine::Vector3{0.01f, 0, 0});
    }
};

// Reads back in LateUpdate the position that Mover writes in Update; storing it in a field gives
// the read a visible result.
struct Follower : engine::Component {
    float Seen = 0.0f;
    void LateUpdate() override { Seen = GetTransform().LocalPosition().x; }
};

void BM_TickThousandObjects(benchmark::State& state) {
    engine::Engine engine(engine::EngineOptions{1, true});
    engine::SceneObject* root = engine::CreateObject("root");
    for (int i = 0; i < 1000; ++i) {
        // Objects 0, 10, 20 and so on get no parent, which leaves 100 outside the root and 900 as
        // its children.
        auto* obj = engine::CreateObject("o", i % 10 == 0 ? nullptr : root);
        obj->AddComponent<Spinner>();
        obj->AddComponent<Mover>();
        obj->AddComponent<Follower>();
    }
    engine.Advance(3);  // Start and first frames done: the steady state
    // Taken after the setup and the first frames, so their allocations stay out of the average.
    const long long before = ykbench::Allocations();
    for (auto _ : state) engine.Tick(1.0 / 60.0);
    const long long allocations = ykbench::Allocations() - before;
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["components"] = static_cast<double>(engine.ComponentCount());
}
BENCHMARK(BM_TickThousandObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
