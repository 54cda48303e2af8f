// The frame driver: fixed steps and stop conditions, captures on the frame of their game time,
// real time clamped from an injected clock, quit requests and a closed window.
#include "engine/core/RunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace {

struct RunLoopTest : ::testing::Test {
    yktest::World world;

    // Every plan the loop handed to its hooks.
    std::vector<engine::FramePlan> Record(engine::RunLoop& loop) {
        std::vector<engine::FramePlan> plans;
        loop.BeforeFrame = [&plans, this](const engine::FramePlan& plan) {
            EXPECT_EQ(world.Engine().FrameCount(), plan.Index) << "BeforeFrame comes before its Tick";
            plans.push_back(plan);
        };
        loop.AfterFrame = [this](const engine::FramePlan& plan) {
            EXPECT_EQ(world.Engine().FrameCount(), plan.Index + 1) << "AfterFrame follows its Tick";
        };
        loop.Run();
        return plans;
    }
};

TEST_F(RunLoopTest, FixedStepsStopAtTheFrameLimitWithoutDrawing) {
    engine::RunLoopOptions options;
    options.MaxFrames = 5;
    engine::RunLoop loop(world.Engine(), options);
    const auto plans = Record(loop);
    ASSERT_EQ(plans.size(), 5u);
    for (const auto& plan : plans) {
        EXPECT_DOUBLE_EQ(plan.Step, 1.0 / 60.0);
        EXPECT_FALSE(plan.Draw) << "a headless frame without a capture is not drawn";
    }
    EXPECT_EQ(world.Engine().FrameCount(), 5);
    EXPECT_NEAR(world.Engine().UnscaledTimeSinceStart(), 5.0 / 60.0, 1e-12);
}

struct TimeLimitCase {
    double Seconds;
    int64_t Frames;
};

class RunLoopTimeLimit : public RunLoopTest, public ::testing::WithParamInterface<TimeLimitCase> {};

// A frame counts when more than half of it falls inside the limit, so summed steps that round
// a little below or above a whole number of frames give the same count.
TEST_P(RunLoopTimeLimit, StopsAfterTheWholeFramesOfTheTime) {
    engine::RunLoopOptions options;
    options.MaxSeconds = GetParam().Seconds;
    engine::RunLoop loop(world.Engine(), options);
    const engine::RunResult result = loop.Run();
    EXPECT_EQ(result.Reason, engine::eRunStop::TimeLimit);
    EXPECT_EQ(result.Frames, GetParam().Frames);
    EXPECT_EQ(world.Engine().FrameCount(), GetParam().Frames);
}

INSTANTIATE_TEST_SUITE_P(Table, RunLoopTimeLimit,
                         ::testing::Values(TimeLimitCase{0.0, 0}, TimeLimitCase{0.005, 0}, TimeLimitCase{0.01, 1},
                                           TimeLimitCase{1.0, 60}, TimeLimitCase{60.0, 3600},
                                           TimeLimitCase{300.0, 18000}));

TEST_F(RunLoopTest, CapturesLandOnTheFrameOfTheirGameTimeAndThoseFramesAreDrawn) {
    engine::RunLoopOptions options;
    options.MaxFrames = 200;
    engine::RunLoop loop(world.Engine(), options);
    loop.CaptureAt("late.png", 0.5);
    loop.CaptureAt("first.png", 0.0);
    loop.CaptureAt("late-too.png", 0.5);
    loop.CaptureAt("slow.png", 1.0);
    // From half a second on, game time runs at half speed.
    struct HalfSpeed : engine::Component {
        void Update() override {
            if (engine::Engine::Current().FrameCount() == 30) engine::Engine::Current().SetTimeScale(0.5f);
        }
    };
    engine::CreateObject("clock")->AddComponent<HalfSpeed>();
    const auto plans = Record(loop);
    std::vector<std::pair<int64_t, std::string>> taken;
    for (const auto& plan : plans) {
        EXPECT_EQ(plan.Draw, !plan.Captures.empty()) << "frame " << plan.Index;
        for (const auto& c : plan.Captures) taken.emplace_back(plan.Index, c.Name);
    }
    // Frame index 29 ends at 30/60 s = 0.5 s; the next half second of game time takes 60 frames
    // at half speed, so 1.0 s is reached at the end of frame index 89.
    EXPECT_EQ(taken, (std::vector<std::pair<int64_t, std::string>>{
                         {0, "first.png"}, {29, "late.png"}, {29, "late-too.png"}, {89, "slow.png"}}));
    EXPECT_EQ(loop.PendingCaptures(), 0u);
}

TEST_F(RunLoopTest, ACaptureWaitsForScaledGameTimeAndCanEndTheRun) {
    world.Engine().SetTimeScale(0.5f);
    engine::RunLoopOptions options;
    options.StopAfterLastCapture = true;
    engine::RunLoop loop(world.Engine(), options);
    loop.CaptureAt("half.png", 0.5);
    const auto plans = Record(loop);
    ASSERT_FALSE(plans.empty());
    EXPECT_EQ(plans.back().Index, 59) << "0.5 s of game time at half speed is 60 frames";
    ASSERT_EQ(plans.back().Captures.size(), 1u);
    EXPECT_EQ(plans.size(), 60u) << "the run ends with its last capture";
}

TEST_F(RunLoopTest, CapturesLeftWhenTheRunEndsArePending) {
    engine::RunLoopOptions options;
    options.MaxFrames = 10;
    engine::RunLoop loop(world.Engine(), options);
    loop.CaptureAt("never.png", 5.0);
    loop.CaptureAt("now.png", 0.0);
    EXPECT_EQ(loop.Run().Reason, engine::eRunStop::FrameLimit);
    EXPECT_EQ(loop.PendingCaptures(), 1u);
}

TEST_F(RunLoopTest, AQuitRequestEndsTheRunAfterItsFrame) {
    struct Quitter : engine::Component {
        void Update() override {
            if (engine::Engine::Current().FrameCount() == 3) engine::Engine::Current().RequestQuit();
        }
    };
    engine::CreateObject("quitter")->AddComponent<Quitter>();
    engine::RunLoop loop(world.Engine());
    const engine::RunResult result = loop.Run();
    EXPECT_EQ(result.Reason, engine::eRunStop::Quit);
    EXPECT_EQ(result.Frames, 3);
}

// A scripted steady clock: each frame's pump moves it on by the next of the given gaps.
struct ScriptedClock {
    double Now = 100.0;
    std::vector<double> Gaps;
    size_t Next = 0;
    std::vector<double> Slept;
};

TEST_F(RunLoopTest, RealTimeIsMeasuredClampedAndPacedFromTheInjectedClock) {
    engine::RunLoopOptions options;
    options.Clock = engine::eRunClock::Real;
    options.FrameSleep = 0.002;
    ScriptedClock clock;
    clock.Gaps = {0.016, 0.5, 0.0, 0.033, 7.0};
    engine::RunLoop loop(world.Engine(), options);
    loop.Now = [&clock] { return clock.Now; };
    loop.Sleep = [&clock](double s) {
        clock.Slept.push_back(s);
        clock.Now += s;
    };
    loop.PumpEvents = [&clock] {
        if (clock.Next == clock.Gaps.size()) return false;  // the window was closed
        clock.Now += clock.Gaps[clock.Next++];
        return true;
    };
    std::vector<double> steps;
    std::vector<float> unscaled;
    loop.BeforeFrame = [&steps](const engine::FramePlan& plan) {
        EXPECT_TRUE(plan.Draw) << "a window draws every frame";
        steps.push_back(plan.Step);
    };
    loop.AfterFrame = [&unscaled, this](const engine::FramePlan&) {
        unscaled.push_back(world.Engine().UnscaledDeltaTime());
    };
    const engine::RunResult result = loop.Run();
    EXPECT_EQ(result.Reason, engine::eRunStop::Closed);
    EXPECT_EQ(result.Frames, 5);
    // The sleep after a frame counts towards the next one; a stall is clamped to 0.1 s.
    const std::vector<double> expected = {0.016, 0.1, 0.002, 0.035, 0.1};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i], expected[i], 1e-9) << "frame " << i;
        EXPECT_NEAR(unscaled[i], expected[i], 1e-6) << "the engine got the same step";
    }
    EXPECT_EQ(clock.Slept, std::vector<double>(5, 0.002));
}

TEST_F(RunLoopTest, ACappedRateSleepsOutTheRestOfEachFrame) {
    engine::RunLoopOptions options;
    options.Clock = engine::eRunClock::Real;
    options.FrameSleep = 0.001;
    options.MaxFrameRate = 50.0;  // 20 ms a frame
    options.MaxFrames = 4;
    ScriptedClock clock;
    engine::RunLoop loop(world.Engine(), options);
    loop.Now = [&clock] { return clock.Now; };
    loop.Sleep = [&clock](double s) {
        clock.Slept.push_back(s);
        clock.Now += s;
    };
    // Frames of 5, 12, 30 and 19.5 ms of work: the quick ones sleep to 20 ms, the slow one the least.
    const std::vector<double> work = {0.005, 0.012, 0.030, 0.0195};
    std::vector<double> steps;
    loop.AfterFrame = [&](const engine::FramePlan& plan) {
        steps.push_back(plan.Step);
        clock.Now += work[static_cast<size_t>(plan.Index)];
    };
    const engine::RunResult result = loop.Run();
    EXPECT_EQ(result.SlowFrames, 1) << "only the frame of 30 ms overran its 20";
    const std::vector<double> slept = {0.015, 0.008, 0.001, 0.001};
    ASSERT_EQ(clock.Slept.size(), slept.size());
    for (size_t i = 0; i < slept.size(); ++i) EXPECT_NEAR(clock.Slept[i], slept[i], 1e-9) << "frame " << i;
    EXPECT_NEAR(steps[1], 0.020, 1e-9) << "a capped frame is one share long";
    EXPECT_NEAR(steps[3], 0.031, 1e-9);
}

// A sleep that wakes late (as every sleep does, by a little) is made up by the next one: a
// second at 60 frames a second is 60 frames, not 57.
TEST_F(RunLoopTest, ACappedRateHoldsWhenSleepsRunLong) {
    engine::RunLoopOptions options;
    options.Clock = engine::eRunClock::Real;
    options.FrameSleep = 0.0;
    options.MaxFrameRate = 60.0;
    options.MaxFrames = 60;
    ScriptedClock clock;
    engine::RunLoop loop(world.Engine(), options);
    loop.Now = [&clock] { return clock.Now; };
    loop.Sleep = [&clock](double s) { clock.Now += s + 0.001; };
    loop.AfterFrame = [&](const engine::FramePlan&) { clock.Now += 0.004; };
    const double start = clock.Now;
    loop.Run();
    EXPECT_NEAR(clock.Now - start, 1.0, 0.002);
}

TEST_F(RunLoopTest, RealTimeStopsAtTheTimeLimitAndFixedStepsNeverSleep) {
    engine::RunLoopOptions options;
    options.Clock = engine::eRunClock::Real;
    options.MaxSeconds = 0.5;
    options.FrameSleep = 0.0;
    double now = 0.0;
    engine::RunLoop loop(world.Engine(), options);
    loop.Now = [&now] { return now += 0.1; };
    int slept = 0;
    loop.Sleep = [&slept](double) { ++slept; };
    const engine::RunResult result = loop.Run();
    EXPECT_EQ(result.Reason, engine::eRunStop::TimeLimit);
    EXPECT_EQ(result.Frames, 5);
    EXPECT_NEAR(result.Seconds, 0.5, 1e-9);
    EXPECT_EQ(slept, 0) << "no sleep was asked for";

    engine::RunLoopOptions fixed;
    fixed.MaxFrames = 3;
    engine::RunLoop headless(world.Engine(), fixed);
    headless.Sleep = [&slept](double) { ++slept; };
    headless.Run();
    EXPECT_EQ(slept, 0) << "a fixed-step run goes as fast as it can";
}

}  // namespace
