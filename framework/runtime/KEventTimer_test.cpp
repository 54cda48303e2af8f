// The event timer component: its object event fires a duration after it is enabled, and
// disabling or re-enabling it stops or restarts the countdown.
#include "framework/runtime/KEventTimer.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "framework/runtime/KEventHandler.h"
#include "tests/support/World.h"

namespace K7v {
namespace {

// Counts how often a KEventTimer's object event arrives while world.Advance moves the time
// forward. Listen registers on whatever object points to at that moment, so a test that swaps the
// object has to do so first. The handler also notes the engine time, which lets a test check when
// the event came.
class EventTimerTest : public ::testing::Test {
protected:
    // Declared before object because members are initialised in order and the object is created
    // inside this world.
    yktest::World world;
    engine::SceneObject* object = engine::CreateObject("Timer");
    int fired = 0;
    double firedAt = 0.0;

    void Listen(std::string_view name = "OnEventTimerEnd") {
        KEventHandler::RegisterEvent(object, name, [this] {
            ++fired;
            firedAt = world.Engine().TimeSinceStart();
        });
    }
};

TEST_F(EventTimerTest, EnabledTimerFiresItsObjectEventAfterItsDuration) {
    Listen();
    auto* timer = object->AddComponent<KEventTimer>();
    EXPECT_TRUE(timer->IsPlay());
    world.Advance(0.95);
    EXPECT_EQ(fired, 0);
    world.Advance(0.1);
    EXPECT_EQ(fired, 1);
    // The event fires in a frame step, so it may come slightly late; the margin is 1.5 / 60 =
    // 0.025 seconds.
    EXPECT_NEAR(firedAt, 1.0, 1.5 / 60.0);
    EXPECT_FALSE(timer->IsPlay());
    world.Advance(3.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(EventTimerTest, DisablingCancelsAndEnablingRestartsTheFullDuration) {
    Listen();
    object->AddComponent<KEventTimer>();
    world.Advance(0.8);
    object->SetActive(false);
    world.Advance(2.0);
    EXPECT_EQ(fired, 0);
    const double restarted = world.Engine().TimeSinceStart();
    object->SetActive(true);
    // A countdown that merely continued would stand at 0.8 + 0.9 = 1.7 and have fired; after a
    // restart it fires between 0.9 and 1.1.
    world.Advance(0.9);
    EXPECT_EQ(fired, 0);
    world.Advance(0.2);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(firedAt - restarted, 1.0, 1.5 / 60.0);
}

TEST_F(EventTimerTest, ItsNameAndDurationAreSetInTheSceneAndPauseHoldsTheTime) {
    KEventTimer* timer = nullptr;
    {
        // Enabling waits for the end of this scope, so the timer starts with the duration of 0.5
        // set below instead of the default 1.
        engine::BuildScope build;
        engine::SceneObject* built = engine::CreateObject("Built");
        timer = built->AddComponent<KEventTimer>();
        timer->Duration = 0.5f;
        timer->EventName = "Hatch";
        object = built;
    }
    Listen("Hatch");
    world.Advance(0.25);
    timer->Pause();
    world.Advance(2.0);
    EXPECT_EQ(fired, 0);
    timer->Resume();
    // Without the paused time, 0.25 + 0.3 = 0.55 seconds have run, just past the duration.
    world.Advance(0.3);
    EXPECT_EQ(fired, 1);
}

TEST_F(EventTimerTest, PauseAndResumeBeforeTheFirstPlayDoNothing) {
    engine::SceneObject* idle = engine::CreateObject("Idle");
    // Deactivated before the component is added, so OnEnable does not run and no scheduled event
    // exists yet.
    idle->SetActive(false);
    auto* timer = idle->AddComponent<KEventTimer>();
    timer->Pause();
    timer->Resume();
    timer->Stop();
    EXPECT_FALSE(timer->IsPlay());
    world.Advance(2.0);
    EXPECT_FALSE(timer->IsPlay());
}

TEST_F(EventTimerTest, ADestroyedTimerFiresNothing) {
    Listen();
    object->AddComponent<KEventTimer>();
    world.Advance(0.5);
    engine::Destroy(object);
    world.Advance(1.0);
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace K7v
