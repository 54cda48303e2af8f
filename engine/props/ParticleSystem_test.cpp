// Particle systems: live counts through play, stop emitting, pause and restart, children,
// simulation speed, the global time scale, and what a seed of the system's own replays.
#include "engine/props/ParticleSystem.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "tests/support/World.h"

namespace {

using engine::ParticleSystem;

// Checks particle systems by their live counts, emission state and drawn corners while a test
// world steps them. The fixture builds a parent and a child system, each with one burst of ten,
// one-second lives and no steady rate, so an untouched system holds ten particles or none. Tests
// then change single settings or call playback on the parent to see whether the child follows. The
// seed suite reuses the fixture and compares what is drawn after three kinds of start.
class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystemTest() {
        engine::BuildScope build;
        auto* root = engine::CreateObject("burst");
        system = Configure(root->AddComponent<ParticleSystem>());
        child = Configure(engine::CreateObject("sparks", root)->AddComponent<ParticleSystem>());
    }

    static ParticleSystem* Configure(ParticleSystem* ps) {
        ps->Looping = false;
        ps->Duration = 0.5f;
        ps->BurstCount = 10;
        ps->EmissionRate = 0.0f;
        ps->StartLifetime = {1.0f, 1.0f};
        return ps;
    }

    // As a member it is constructed before the constructor's body creates any object. The two
    // pointers below own nothing.
    yktest::World world;
    ParticleSystem* system = nullptr;
    ParticleSystem* child = nullptr;
};

TEST_F(ParticleSystemTest, StoppingEmissionLetsLiveParticlesFinishTheirLives) {
    world.Tick();
    EXPECT_EQ(system->ParticleCount(), 10);
    EXPECT_TRUE(system->IsEmitting());
    // Still inside the 0.5 second Duration, so it is Stop that ends the emission.
    world.Advance(0.2);
    system->Stop(true, ParticleSystem::eStopBehavior::StopEmitting);
    EXPECT_FALSE(system->IsEmitting());
    EXPECT_FALSE(child->IsEmitting());
    EXPECT_TRUE(system->IsAlive());
    // The particles are now about 0.7 seconds old, short of their one-second life; the 0.4 that
    // follows takes them past it.
    world.Advance(0.5);
    EXPECT_EQ(system->ParticleCount(), 10);
    EXPECT_EQ(child->ParticleCount(), 10);
    world.Advance(0.4);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_EQ(child->ParticleCount(), 0);
    EXPECT_TRUE(system->IsStopped());
    EXPECT_FALSE(system->IsAlive());
}

TEST_F(ParticleSystemTest, StopAndClearEndsAtOnceAndOnlyForTheSystemWithoutChildren) {
    world.Tick();
    system->Stop(false, ParticleSystem::eStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_EQ(child->ParticleCount(), 10);
    EXPECT_TRUE(child->IsEmitting());
}

TEST_F(ParticleSystemTest, PauseFreezesAndPlayResumes) {
    world.Tick();
    system->Pause();
    // Twice a particle's lifetime: any ageing during the pause would empty the system.
    world.Advance(2.0);
    EXPECT_EQ(system->ParticleCount(), 10);
    EXPECT_TRUE(system->IsPaused());
    system->Play();
    EXPECT_TRUE(system->IsPlaying());
    world.Advance(1.1);
    EXPECT_EQ(system->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, SimulationSpeedAndTimeScaleScaleTheLives) {
    system->SimulationSpeed = 2.0f;
    world.Tick();
    // At double speed 0.55 seconds count as 1.1 and end the parent's particles, while the child's
    // have aged 0.55.
    world.Advance(0.55);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_EQ(child->ParticleCount(), 10);
    world.Engine().SetTimeScale(0.0f);
    world.Advance(5.0);
    EXPECT_EQ(child->ParticleCount(), 10);
}

TEST_F(ParticleSystemTest, RestartBurstsAgainFromTimeZero) {
    world.Tick();
    // Emission ends at 0.5 and the lives at about 1.0, so both systems have run out before the
    // restart.
    world.Advance(1.5);
    EXPECT_TRUE(system->IsStopped());
    system->Restart();
    world.Tick();
    EXPECT_EQ(system->ParticleCount(), 10);
    EXPECT_EQ(child->ParticleCount(), 10);
    EXPECT_LT(system->Time(), 0.1f);
}

TEST_F(ParticleSystemTest, ASteadyRateEmitsForTheDurationAndThenStops) {
    system->BurstCount = 0;
    system->EmissionRate = 30.0f;
    system->Duration = 1.0f;
    // Lives longer than the whole test keep deaths out of the count: 30 a second for one second
    // gives 30. The tolerance of one allows for the carried fraction, and the second wait must add
    // nothing.
    system->StartLifetime = {5.0f, 5.0f};
    system->Restart(false);
    world.Advance(1.0);
    EXPECT_NEAR(system->ParticleCount(), 30, 1);
    world.Advance(1.0);
    EXPECT_NEAR(system->ParticleCount(), 30, 1);
    EXPECT_FALSE(system->IsEmitting());
}

TEST_F(ParticleSystemTest, AMaximumCapsTheLiveCount) {
    // Below the burst of ten, so six particles are dropped.
    system->MaxParticles = 4;
    system->Restart(false);
    world.Tick();
    EXPECT_EQ(system->ParticleCount(), 4);
}

TEST_F(ParticleSystemTest, DisablingClearsAndEnablingPlaysAgain) {
    world.Tick();
    system->Owner().SetActive(false);
    EXPECT_EQ(system->ParticleCount(), 0);
    // PlayOnAwake is left on, so enabling starts a new cycle with its burst.
    system->Owner().SetActive(true);
    world.Tick();
    EXPECT_EQ(system->ParticleCount(), 10);
}

// The particles drawn after a few frames from a start, as corner points seen by a camera.
std::vector<engine::Vector2> DrawnAfterAStart(ParticleSystem& ps, const engine::Camera& camera, yktest::World& world) {
    world.Frames(6);
    std::vector<engine::PropQuad> quads;
    ps.CollectQuads(camera, quads);
    std::vector<engine::Vector2> corners;
    // Four corners per quad in collection order. The lists are compared with ==, so runs match
    // only if position, size and order agree exactly.
    for (const engine::PropQuad& q : quads) corners.insert(corners.end(), std::begin(q.Corners), std::end(q.Corners));
    return corners;
}

struct SeedCase {
    uint32_t seed;
    bool sameAtEveryStart;
};

class ParticleSeedTest : public ParticleSystemTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(ParticleSeedTest, ASeedOfTheSystemsOwnReplaysTheSameParticlesAtEveryStart) {
    engine::Camera* camera = nullptr;
    {
        engine::BuildScope build;
        camera = engine::CreateObject("Camera")->AddComponent<engine::Camera>();
        camera->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    }
    system->RandomSeed = GetParam().seed;
    // Real ranges, so that the random draws for speed and size also show in the corners.
    system->StartSpeed = {1.0f, 4.0f};
    system->StartSize = {0.2f, 0.6f};
    system->Restart(false);
    const auto first = DrawnAfterAStart(*system, *camera, world);
    // Two empty lists would compare equal and prove nothing about the seed.
    ASSERT_FALSE(first.empty());

    // Started again from its end, and from being shown again, as a pooled effect is.
    system->Stop(false, ParticleSystem::eStopBehavior::StopEmittingAndClear);
    // Stop has cleared the playing flag, so Play goes through BeginPlaying, which seeds again when
    // RandomSeed is not 0.
    system->Play(false);
    const auto replayed = DrawnAfterAStart(*system, *camera, world);
    system->Owner().SetActive(false);
    system->Owner().SetActive(true);
    const auto shownAgain = DrawnAfterAStart(*system, *camera, world);
    // With seed 0 the random sequence runs on from the previous start, so the corners are expected
    // to differ.
    EXPECT_EQ(first == replayed, GetParam().sameAtEveryStart);
    EXPECT_EQ(first == shownAgain, GetParam().sameAtEveryStart);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ParticleSeedTest,
                         ::testing::Values(SeedCase{0, false}, SeedCase{1, true}, SeedCase{12345, true}));

}  // namespace
