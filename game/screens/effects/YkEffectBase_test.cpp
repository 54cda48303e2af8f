// The effect life cycle: removal waiting for live particles, a second Destroy, play, pause,
// continue and stop over particles, animators, renderers and lights, and a restart on reuse.
#include "game/screens/effects/YkEffectBase.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/async/Routine.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/props/Light.h"
#include "engine/props/ParticleSystem.h"
#include "engine/props/PropRenderer.h"
#include "engine/props/TrailRenderer.h"
#include "game/screens/effects/YkEffectManager.h"
#include "tests/support/World.h"

namespace {

using engine::ParticleSystem;
using K7v::Yolkara::YkEffectBase;
using K7v::Yolkara::YkEffectManager;

// An effect whose root burst lives 2.5 s and whose child burst (at double speed) 0.5 s, with an animator,
// a mesh renderer, a trail and a light below it.
class YkEffectBaseTest : public ::testing::Test {
protected:
    // Checks the effect life cycle against a real manager and a template built in code, so
    // hand-out, ageing and pooling take the same path as in play. The fixture creates both; each
    // test then hands out a copy, moves the world's time on by chosen amounts and reads the parts
    // directly. AddBurst fills the pointers to those parts, so a test must call it before using
    // them. The template's Duration is 0, so an effect stays until a test destroys it, unless the
    // test wraps the builder to set another.
    YkEffectBaseTest() {
        {
            engine::BuildScope build;
            manager = engine::CreateObject("Effects")->AddComponent<YkEffectManager>();
        }
        burst = std::make_shared<engine::Template>();
        burst->Name = "Burst";
        burst->Build = [](engine::SceneObject& root) {
            root.AddComponent<YkEffectBase>()->Duration = 0.0f;
            Configure(root.AddComponent<ParticleSystem>(), 2.5f, 1.0f);
            engine::SceneObject* child = engine::CreateObject("Sparks", &root);
            // A lifetime of 1.0 at double speed lasts 0.5 s, so the root's 2.5 s burst decides
            // when removal can end.
            Configure(child->AddComponent<ParticleSystem>(), 1.0f, 2.0f);
            child->AddComponent<engine::Animator>()->SetSpeed(1.5f);
            child->AddComponent<engine::MeshRenderer>();
            child->AddComponent<engine::TrailRenderer>();
            child->AddComponent<engine::Light>();
        };
    }

    // One burst of five particles, no steady emission and equal lifetime bounds make the particle
    // count at a given moment exact.
    static void Configure(ParticleSystem* ps, float lifetime, float speed) {
        ps->Looping = false;
        ps->Duration = 0.2f;
        ps->BurstCount = 5;
        ps->EmissionRate = 0.0f;
        ps->StartLifetime = {lifetime, lifetime};
        ps->SimulationSpeed = speed;
    }

    // The cached pointers stay good after pooling and a second Add, because the pool hands the
    // same object out again.
    YkEffectBase* AddBurst() {
        effect = manager->Add(burst);
        root = effect->GetComponent<ParticleSystem>();
        engine::SceneObject* child = effect->GetSceneObject()->Find("Sparks");
        sparks = child->GetComponent<ParticleSystem>();
        animator = child->GetComponent<engine::Animator>();
        mesh = child->GetComponent<engine::MeshRenderer>();
        trail = child->GetComponent<engine::TrailRenderer>();
        light = child->GetComponent<engine::Light>();
        return effect;
    }

    // Asks for exactly one idle entry as well as a disabled object, so an effect pooled twice
    // would fail here too.
    bool Pooled() const { return !effect->GetSceneObject()->ActiveSelf() && manager->PoolSize("Burst") == 1; }

    // Declared first, so it is built before the other members and destroyed after them, the
    // template included.
    yktest::World world;
    YkEffectManager* manager = nullptr;
    std::shared_ptr<engine::Template> burst;
    YkEffectBase* effect = nullptr;
    ParticleSystem* root = nullptr;
    ParticleSystem* sparks = nullptr;
    engine::Animator* animator = nullptr;
    engine::MeshRenderer* mesh = nullptr;
    engine::TrailRenderer* trail = nullptr;
    engine::Light* light = nullptr;
};

// Removal looks at the particles at 0, 1, 2 and 3 s after Destroy, and the particles die at about
// 2.5 s, so the effect outlasts them by roughly half a second.
TEST_F(YkEffectBaseTest, RemovalWaitsInOneSecondChecksUntilNoParticleIsAlive) {
    AddBurst();
    world.Tick();
    ASSERT_EQ(root->ParticleCount(), 5);

    effect->Destroy(false);
    EXPECT_TRUE(effect->IsDestroying());
    EXPECT_FALSE(root->IsEmitting());
    EXPECT_EQ(root->CullingMode, ParticleSystem::eCullingMode::AlwaysSimulate);
    EXPECT_EQ(manager->PoolSize("Burst"), 0u);

    // The root's particles die 2.5 s after they were born; the checks come a second apart.
    world.Advance(2.0);
    EXPECT_GT(root->ParticleCount(), 0);
    EXPECT_FALSE(Pooled());
    // Now 2.6 s after Destroy: the particles are gone, but the 3 s check has not come yet.
    world.Advance(0.6);
    EXPECT_EQ(root->ParticleCount(), 0);
    EXPECT_FALSE(Pooled()) << "removed before the next check";
    // At 3.1 s the check at 3 s has run, found nothing alive and pooled the effect.
    world.Advance(0.5);
    EXPECT_TRUE(Pooled());
    EXPECT_EQ(engine::RunningRoutineCount(), 0u);
}

TEST_F(YkEffectBaseTest, AnEffectWithoutLiveParticlesIsRemovedAtOnce) {
    AddBurst();
    world.Tick();
    // With no particle left and none to come, the routine's first check fails and it pools the
    // effect inside the Destroy call, so no time needs to pass before the expectation.
    root->Clear(true);
    root->Stop(true);
    effect->Destroy(false);
    EXPECT_TRUE(Pooled());
}

TEST_F(YkEffectBaseTest, ASecondDestroyWhileRemovalRunsDoesNothing) {
    AddBurst();
    world.Tick();
    effect->Destroy(false);
    EXPECT_EQ(engine::RunningRoutineCount(), 1u);
    effect->Destroy(false);
    // Even an immediate call is ignored once removal runs; it neither shortens the wait nor starts
    // a second routine.
    effect->Destroy(true);
    EXPECT_EQ(engine::RunningRoutineCount(), 1u);
    EXPECT_FALSE(Pooled());
    world.Advance(3.5);
    EXPECT_TRUE(Pooled());
}

TEST_F(YkEffectBaseTest, AnInactiveEffectIsPooledAtOnceWithoutARoutine) {
    engine::SceneObject* screen = engine::CreateObject("Screen");
    effect = manager->Add(burst, screen);
    world.Tick();
    // Only the parent is switched off. The effect's own flag stays on, but it is no longer active
    // in the scene, so Destroy(false) takes the immediate branch.
    screen->SetActive(false);
    effect->Destroy(false);
    EXPECT_EQ(manager->PoolSize("Burst"), 1u);
    EXPECT_FALSE(world.Log().Contains("couldn't be started"));
}

TEST_F(YkEffectBaseTest, PlayScalesByTheEffectTimeScaleAndContinueRestoresTheTemplateSpeeds) {
    // Set before the hand-out because Play reads it as the effect is enabled. The template speeds
    // 1.0, 2.0 and 1.5 then become 0.5, 1.0 and 0.75.
    YkEffectManager::TimeScale = 0.5f;
    AddBurst();
    EXPECT_FLOAT_EQ(root->SimulationSpeed, 0.5f);
    EXPECT_FLOAT_EQ(sparks->SimulationSpeed, 1.0f);
    EXPECT_FLOAT_EQ(animator->Speed(), 0.75f);

    effect->Pause();
    EXPECT_TRUE(effect->IsPaused());
    EXPECT_TRUE(root->IsPaused());
    EXPECT_TRUE(sparks->IsPaused());
    EXPECT_EQ(animator->Speed(), 0.0f);

    effect->Continue();
    EXPECT_FALSE(effect->IsPaused());
    EXPECT_TRUE(root->IsPlaying());
    EXPECT_FLOAT_EQ(animator->Speed(), 1.5f);

    // The value replaces the speeds instead of scaling them, so root and sparks both end at 3.0
    // although the template gave them 1.0 and 2.0.
    effect->OnChangeTimeScale(3.0f);
    EXPECT_FLOAT_EQ(root->SimulationSpeed, 3.0f);
    EXPECT_FLOAT_EQ(sparks->SimulationSpeed, 3.0f);
}

TEST_F(YkEffectBaseTest, StopHidesRenderersAndLightsAndAReusedEffectShowsThemAndPlaysFromTheStart) {
    AddBurst();
    world.Advance(0.5);
    effect->Stop();
    EXPECT_TRUE(effect->IsPaused());
    EXPECT_FALSE(mesh->Enabled());
    EXPECT_FALSE(light->Enabled());
    EXPECT_FALSE(trail->Emitting());
    EXPECT_EQ(animator->Speed(), 0.0f);
    EXPECT_FALSE(sparks->IsEmitting());

    // Immediate, because the root's particles would otherwise hold the effect back until they die.
    effect->Destroy(true);
    ASSERT_TRUE(Pooled());
    // The pool's one idle effect comes back, and enabling it undoes what Stop did.
    EXPECT_EQ(manager->Add(burst), effect);
    EXPECT_FALSE(effect->IsPaused());
    EXPECT_TRUE(mesh->Enabled());
    EXPECT_TRUE(light->Enabled());
    // What the removal changed is the template's again, as in a fresh copy.
    EXPECT_TRUE(trail->Emitting());
    EXPECT_EQ(root->CullingMode, ParticleSystem::eCullingMode::Automatic);
    EXPECT_EQ(sparks->CullingMode, ParticleSystem::eCullingMode::Automatic);
    EXPECT_TRUE(root->IsEmitting());
    // Zero shows a restart; a resumed system would carry on from about 0.5 s.
    EXPECT_EQ(root->Time(), 0.0f);
    world.Tick();
    EXPECT_EQ(root->ParticleCount(), 5);
}

TEST_F(YkEffectBaseTest, ATimedEffectStartsRemovalWhenItsDurationHasPassed) {
    // The init capture copies the old builder before the assignment replaces it. Captured by
    // reference, the new builder would call itself without end.
    burst->Build = [inner = burst->Build](engine::SceneObject& root) {
        inner(root);
        root.GetComponent<YkEffectBase>()->Duration = 0.5f;
    };
    AddBurst();
    world.Advance(0.45);
    EXPECT_FALSE(effect->IsDestroying());
    // The age passes from about 0.45 to 0.55 s, across the Duration of 0.5.
    world.Advance(0.1);
    EXPECT_TRUE(effect->IsDestroying());
    EXPECT_FALSE(Pooled()) << "its particles are still alive";
    world.Advance(3.0);
    EXPECT_TRUE(Pooled());
}

}  // namespace
