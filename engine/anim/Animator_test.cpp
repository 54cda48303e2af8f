// Animators: normalised time of looping and one-shot states, speed, time scale and enabling.
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace {

// Drives an Animator through a test world and checks its clock and current state. The constructor
// builds one object with two states, and each test then plays states, advances the world by
// seconds and reads the normalised time back. Idle runs 2 seconds and loops, Broken runs 0.5 and
// does not, so expected values are the seconds advanced, times speed, over those lengths.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        engine::BuildScope build;
        animator = engine::CreateObject("egg")->AddComponent<engine::Animator>();
        // Added first, so this is the state the tests start in and return to on enabling.
        animator->AddState("Idle", 2.0f, true);
        animator->AddState("Broken", 0.5f, false);
    }

    // Members are built before the constructor's body runs, so the world is already there when the
    // body creates the object.
    yktest::World world;
    engine::Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ALoopingStateCountsItsLoopsInTheWholePart) {
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    world.Advance(1.0);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4f);
    world.Advance(2.0);
    const float n = animator->NormalizedTime();
    EXPECT_NEAR(n, 1.5f, 1e-4f);
    EXPECT_NEAR(n - std::floor(n), 0.5f, 1e-4f);
}

// 0.45 s of 0.5 gives 0.9, and 0.55 s gives 1.1; the state stays current after its end.
TEST_F(AnimatorTest, AOneShotStatePassesOneOnceItHasPlayedOut) {
    animator->Play("Broken");
    world.Advance(0.45);
    EXPECT_LT(animator->NormalizedTime(), 1.0f);
    world.Advance(0.1);
    EXPECT_GT(animator->NormalizedTime(), 1.0f);
    EXPECT_TRUE(animator->IsInState("Broken"));
}

TEST_F(AnimatorTest, SpeedAndTimeScaleScaleTheClock) {
    animator->SetSpeed(1.5f);
    world.Advance(1.0);
    EXPECT_NEAR(animator->NormalizedTime(), 0.75f, 1e-4f);
    world.Engine().SetTimeScale(0.0f);
    world.Advance(1.0);
    EXPECT_NEAR(animator->NormalizedTime(), 0.75f, 1e-4f);
    world.Engine().SetTimeScale(1.0f);
    animator->SetSpeed(0.0f);
    world.Advance(1.0);
    EXPECT_NEAR(animator->NormalizedTime(), 0.75f, 1e-4f);
}

TEST_F(AnimatorTest, PlayRestartsAndAnUnknownStateIsLoggedAndIgnored) {
    world.Advance(0.5);
    animator->Play("Idle");
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);
    animator->Play("Grow");
    EXPECT_TRUE(world.Log().Contains("'Grow'"));
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

// 0.25 s of 0.5 leaves the clock at 0.5, which the disabled second must not move.
TEST_F(AnimatorTest, ADisabledAnimatorStandsStillAndStartsOverWhenEnabled) {
    animator->Play("Broken");
    world.Advance(0.25);
    animator->SetEnabled(false);
    world.Advance(1.0);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4f);
    animator->SetEnabled(true);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, SamplesTheStateAfterEveryStep) {
    // Starts outside the sampled range, so a callback that did not run fails the check; 2.5 s of 2
    // is 1.25, sampled as 0.25.
    float sampled = -1.0f;
    animator->OnSample = [&](const engine::AnimatorState& state, float t) {
        EXPECT_EQ(state.Name, "Idle");
        sampled = t;
    };
    world.Advance(2.5);
    EXPECT_NEAR(sampled, 0.25f, 1e-4f);
}

}  // namespace
