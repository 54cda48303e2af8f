// Routines: waits in frames and in scaled or real seconds, nesting, and ending with their owner.
#include "engine/async/Routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace {

// Drives routines frame by frame through a test world and checks in which frame their bodies go
// on. Each test starts small coroutines on one owner component and lets them report through
// references to a log, counter or flag that belongs to the test, so these must outlive any step
// that can resume them. Two parameter tables cover the waits under different time scales and the
// ways a routine can be ended from outside.
struct Owner : engine::Component {};

class RoutineTest : public ::testing::Test {
protected:
    // Declared first, because members are initialised in order and creating the owner below needs
    // the engine.
    yktest::World world;
    Owner* owner = engine::CreateObject("owner")->AddComponent<Owner>();
    std::vector<std::string> log;
};

engine::Routine Steps(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await engine::NextFrame{};
    log.push_back("frame " + std::to_string(engine::Engine::Current().FrameCount()));
    co_await engine::WaitSeconds{0.5};
    log.push_back("half second at frame " + std::to_string(engine::Engine::Current().FrameCount()));
}

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenOncePerFrame) {
    world.Tick();  // frame 1
    auto id = engine::StartRoutine(*owner, Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(engine::IsRoutineRunning(id));
    world.Tick();  // frame 2
    EXPECT_EQ(log.back(), "frame 2");
    world.Frames(29);  // frames 3..31: 0.4833 s after the wait began
    EXPECT_EQ(log.size(), 2u);
    // The wait began in frame 2, and 30 steps of 1/60 s lead to frame 32. Their sum may fall a
    // hair short of 0.5, which the slack in Wait::Ready absorbs.
    world.Tick();  // frame 32: 0.5 s
    EXPECT_EQ(log.back(), "half second at frame 32");
    EXPECT_FALSE(engine::IsRoutineRunning(id));
}

engine::Routine WaitScaled(bool& done, double seconds) {
    co_await engine::WaitSeconds{seconds};
    done = true;
}

engine::Routine WaitReal(bool& done, double seconds) {
    co_await engine::WaitSecondsRealtime{seconds};
    done = true;
}

struct WaitCase {
    const char* name;
    bool realtime;
    float timeScale;
    double seconds;
    // Unscaled seconds to let pass; what a scaled wait sees is this times timeScale.
    double advance;
    bool expectDone;
};

class WaitTable : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTable, ScaledWaitsFollowTheTimeScale) {
    const WaitCase& c = GetParam();
    bool done = false;
    world.Engine().SetTimeScale(c.timeScale);
    // Only the chosen branch is evaluated, so a single coroutine is made.
    engine::StartRoutine(*owner, c.realtime ? WaitReal(done, c.seconds) : WaitScaled(done, c.seconds));
    world.Advance(c.advance);
    EXPECT_EQ(done, c.expectDone);
}

// At half scale, 1.9 s count as 0.95 s, short of the 1.0 asked for, while 2.0 s count as exactly
// 1.0. In the last case the end time is already reached, but Ready also demands a later frame.
INSTANTIATE_TEST_SUITE_P(Cases, WaitTable,
                         ::testing::Values(WaitCase{"ScaledAtZeroStandsStill", false, 0.0f, 0.1, 10.0, false},
                                           WaitCase{"ScaledAtHalfTakesTwiceAsLong", false, 0.5f, 1.0, 1.9, false},
                                           WaitCase{"ScaledAtHalfDone", false, 0.5f, 1.0, 2.0, true},
                                           WaitCase{"RealtimeIgnoresZeroScale", true, 0.0f, 1.0, 1.0, true},
                                           WaitCase{"ZeroSecondsStillWaitsAFrame", false, 1.0f, 0.0, 0.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

engine::Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await engine::NextFrame{};
    }
}

struct StopCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; they get all they need
    // as arguments.
    void (*stop)(engine::SceneObject*, Owner*);
};

class StopTable : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTable, RoutineEndsWithItsComponent) {
    int ticks = 0;
    auto id = engine::StartRoutine(*owner, Forever(ticks));
    world.Frames(3);
    // One tick comes from StartRoutine itself and three from the frames.
    EXPECT_EQ(ticks, 4);
    GetParam().stop(owner->GetSceneObject(), owner);
    world.Frames(3);
    EXPECT_EQ(ticks, 4);
    // Asked after the frames, since disabling a component only takes effect on its routines at
    // their next step.
    EXPECT_FALSE(engine::IsRoutineRunning(id));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopTable,
    ::testing::Values(StopCase{"ComponentDisabled", [](engine::SceneObject*, Owner* o) { o->SetEnabled(false); }},
                      StopCase{"ObjectDeactivated", [](engine::SceneObject* s, Owner*) { s->SetActive(false); }},
                      StopCase{"DisabledAndReenabledAtOnce",
                               [](engine::SceneObject*, Owner* o) {
                                   // By the next step the component is enabled again, so only the
                                   // changed DisableEpoch shows that the routine must end.
                                   o->SetEnabled(false);
                                   o->SetEnabled(true);
                               }},
                      StopCase{"ObjectDestroyed", [](engine::SceneObject* s, Owner*) { engine::DestroyImmediate(s); }},
                      StopCase{"StoppedByHand", [](engine::SceneObject*, Owner* o) { engine::StopAllRoutines(*o); }}),
    [](const auto& info) { return std::string(info.param.name); });

engine::Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner begin");
    co_await engine::NextFrame{};
    log.push_back("inner end");
}

engine::Routine Outer(std::vector<std::string>& log) {
    log.push_back("outer begin");
    // Inner is created suspended and begins only once Outer has suspended here; its frame passes
    // to the awaiter.
    co_await Inner(log);
    log.push_back("outer end");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    engine::StartRoutine(*owner, Outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer begin", "inner begin"}));
    world.Tick();
    // One frame is enough for both ends, because the runner goes on with the outer routine in the
    // step that finishes the inner one.
    EXPECT_EQ(log, (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer end"}));
}

TEST_F(RoutineTest, CannotStartOnAnInactiveComponent) {
    int ticks = 0;
    owner->SetEnabled(false);
    EXPECT_FALSE(engine::StartRoutine(*owner, Forever(ticks)));
    // A routine's body does not begin when its coroutine is called, so a refused start leaves no
    // trace of it.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "not active"), 1u);
}

engine::Routine Throws() {
    // Waiting first puts the throw in a later step of the runner rather than inside StartRoutine.
    co_await engine::NextFrame{};
    throw std::runtime_error("boom");
}

TEST_F(RoutineTest, FaultIsLoggedAndTheRoutineEnds) {
    auto id = engine::StartRoutine(*owner, Throws());
    world.Tick();
    EXPECT_FALSE(engine::IsRoutineRunning(id));
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "boom"), 1u);
}

engine::Routine UntilFlag(const bool& flag, bool& done) {
    // The lambda refers to the caller's flag itself, so a change made by the test between frames
    // is seen at the next check.
    co_await engine::WaitUntil{[&flag] { return flag; }};
    done = true;
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
    bool flag = false;
    bool done = false;
    engine::StartRoutine(*owner, UntilFlag(flag, done));
    world.Frames(5);
    EXPECT_FALSE(done);
    flag = true;
    world.Tick();
    EXPECT_TRUE(done);
}

}  // namespace
