// What callers of the scheduler observe: delays in whole frame steps, catch-up firings, the
// order of a step, starts and stops, cancelling and updatables.
#include "framework/runtime/KScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "tests/support/World.h"

namespace K7v {
namespace {

// Steps a simulated world by chosen deltas and checks what callbacks, event state and the
// scheduler's lists show afterwards. The world is declared before the scheduler reference because
// members are built in order and the instance has to be found or created inside a running world.
// Most tests schedule something, tick, then compare counters that the callbacks change through
// captured references. Several tests look at the active list only after a further tick, since a
// removal is queued first and applied at the start of a later step.
class SchedulerTest : public ::testing::Test {
protected:
    yktest::World world;
    KScheduler& scheduler = KScheduler::Instance();

    size_t ActiveCount(const KScheduledEventPtr& event) const {
        const auto& list = scheduler.ActiveEvents();
        return static_cast<size_t>(std::count(list.begin(), list.end(), event));
    }
};

// Schedule already calls Play, so the event counts as playing before any frame has run, while its
// callback still waits for the step's walk.
TEST_F(SchedulerTest, ZeroDelayRunsOnceAtTheNextFrameStepNotAtOnce) {
    int calls = 0;
    auto event = scheduler.Schedule(0.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(event->IsPlay());
    world.Tick();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event->IsPause());
    // Firing only queues the one-shot's removal, so the active list is sure to be empty only after
    // another step has begun.
    world.Frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(scheduler.ActiveEvents().empty());
}

TEST_F(SchedulerTest, DelayIsRoundedUpToWholeFrameSteps) {
    int calls = 0;
    scheduler.Schedule(0.25f, [&] { ++calls; });
    world.Tick(0.125);
    EXPECT_EQ(calls, 0);
    // The sum is 0.225 here, still short of 0.25. The next tick brings it to 0.325 and the event
    // fires, 0.075 late.
    world.Tick(0.1);
    EXPECT_EQ(calls, 0);
    world.Tick(0.1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, RepeatWithoutAPositiveDelayWarnsCallsOnceAtOnceAndReturnsNoEvent) {
    for (float delay : {0.0f, -1.0f}) {
        SCOPED_TRACE(delay);
        world.Log().Clear();
        std::vector<std::string> seen;
        // The extra arguments must reach the immediate call too: 7 and "x" are joined to "7x".
        auto event = scheduler.Repeat(
            delay, [&](int a, const std::string& b) { seen.push_back(std::to_string(a) + b); }, 7, std::string("x"));
        EXPECT_EQ(event, nullptr);
        EXPECT_EQ(seen, std::vector<std::string>{"7x"});
        EXPECT_EQ(
            world.Log().Count(engine::LogLevel::Warning, "[Warning] Repeat Delay is Zero. Function Call Just Once."),
            1u);
        // No event was created on this path, so later frames have nothing to fire.
        world.Frames(3);
        EXPECT_EQ(seen.size(), 1u);
    }
}

TEST_F(SchedulerTest, RepeatFiresFirstAfterOneIntervalAndCatchesUpInALongFrame) {
    int calls = 0;
    auto event = scheduler.Repeat(0.015f, [&] { ++calls; });
    world.Tick(0.01);
    EXPECT_EQ(calls, 0);
    // Drops the 0.01 already summed, so the long frame starts from zero: 0.033 holds two intervals
    // of 0.015 and leaves 0.003.
    event->ResetTime();
    world.Tick(0.033);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(event->CurrentTime(), 0.003f, 1e-5f);
    // The 0.003 carried over plus 0.012 completes the third interval, which shows that the surplus
    // is not lost.
    world.Tick(0.012);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(event->IsPlay());
}

TEST_F(SchedulerTest, PausingDuringCatchUpKeepsTheFrameFiringsButStoppingEndsThem) {
    int paused = 0;
    // Declared before the assignment so the callback can capture the variable by reference. It is
    // filled by the time the callback runs, because Repeat with a positive delay fires only in a
    // frame step.
    KScheduledEventPtr pausing;
    pausing = scheduler.Repeat(0.1f, [&] {
        ++paused;
        pausing->Pause();
    });
    int stopped = 0;
    KScheduledEventPtr stopping;
    stopping = scheduler.Repeat(0.1f, [&] {
        ++stopped;
        stopping->Stop();
    });
    // 0.35 holds three intervals of 0.1. All three were due when the frame began, so Pause lets
    // them finish, while Stop cuts the catch-up off after the first.
    world.Tick(0.35);
    EXPECT_EQ(paused, 3);
    EXPECT_EQ(stopped, 1);
    // Both removals are applied before this step's walk, so neither counter moves.
    world.Tick(0.35);
    EXPECT_EQ(paused, 3);
    EXPECT_EQ(stopped, 1);
    pausing.reset();
    stopping.reset();
}

TEST_F(SchedulerTest, EventTimeScaleAndEngineTimeScale) {
    int calls = 0;
    auto event = scheduler.Schedule(1.0f, [&] { ++calls; });
    event->SetPlaySpeed(2.0f);
    // At speed 2 each 0.125 counts as 0.25, giving 0.75 after three ticks and 1.0 after the
    // fourth. These values are exact in binary, so the comparison with the delay has no rounding
    // error.
    for (int i = 0; i < 3; ++i) world.Tick(0.125);
    EXPECT_EQ(calls, 0);
    world.Tick(0.125);
    EXPECT_EQ(calls, 1);

    int frozen = 0;
    scheduler.Repeat(0.01f, [&] { ++frozen; });
    scheduler.Schedule(0.005f, [&] { ++frozen; });
    engine::Time::SetTimeScale(0.0f);
    // The scaled delta is 0 in these frames, so even the 0.005 delay is never reached.
    world.Frames(10);
    EXPECT_EQ(frozen, 0);
    engine::Time::SetTimeScale(1.0f);
    // The repeating event fires once and keeps 0.005, and the one-shot fires once, which makes two
    // calls in total.
    world.Tick(0.015);
    EXPECT_EQ(frozen, 2);
}

TEST_F(SchedulerTest, PauseKeepsTheTimeStopClearsItAndPauseResumeLeavesOneEntry) {
    int calls = 0;
    auto event = scheduler.Schedule(1.0f, [&] { ++calls; });
    world.Tick(0.5);
    event->Pause();
    // Remaining time reads 0 while the event is paused, although the elapsed 0.5 is kept. The
    // ticks below prove it, as half a second more is enough to fire.
    EXPECT_FLOAT_EQ(event->RemainingTime(), 0.0f);
    world.Tick(5.0);
    EXPECT_EQ(calls, 0);
    event->Play();
    world.Tick(0.5);
    EXPECT_EQ(calls, 1);

    // Second run: Stop throws away the 0.5 gathered here, so after Play one half-second tick is
    // not enough and the next one fires.
    event->Play();
    world.Tick(0.5);
    event->Stop();
    event->Play();
    world.Tick(0.5);
    EXPECT_EQ(calls, 1);
    world.Tick(0.5);
    EXPECT_EQ(calls, 2);

    event->Play();
    world.Tick(0.1);
    // Pause queues a removal and Resume must withdraw it before any step runs. Otherwise the next
    // step would drop a playing event, or a second entry would advance it twice per frame.
    event->Pause();
    event->Resume();
    EXPECT_EQ(ActiveCount(event), 1u);
    EXPECT_TRUE(scheduler.RemoveEvents().empty());
    world.Tick(0.1);
    EXPECT_EQ(ActiveCount(event), 1u);
    // Two ticks of 0.1 against a delay of 1.0 leave 0.8. A duplicate entry would have counted the
    // second tick twice and left 0.7.
    EXPECT_NEAR(event->RemainingTime(), 0.8f, 1e-5f);
}

TEST_F(SchedulerTest, ResumeKeepsTheModeAndPlayMakesAOneShot) {
    int calls = 0;
    auto event = scheduler.Repeat(0.1f, [&] { ++calls; });
    event->Pause();
    event->Resume();
    // Two firings at 0.1 show that Resume kept the repeating mode, and 0.05 is left over.
    world.Tick(0.25);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(event->IsPlay());
    event->Pause();
    // Play switches the same event to one-shot: with the 0.05 kept, the next 0.25 would cover
    // about three intervals, yet only one call follows.
    event->Play();
    world.Tick(0.25);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(event->IsPause());
}

TEST_F(SchedulerTest, FinishFiresAtOnceAndLeavesTheEventStopped) {
    int calls = 0;
    auto event = scheduler.Repeat(10.0f, [&] { ++calls; });
    world.Tick(1.0);
    event->Finish();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event->IsPause());
    EXPECT_FLOAT_EQ(event->CurrentTime(), 0.0f);
    // Twice the interval passes without a call, so Finish ended the repetition as well as the
    // current wait.
    world.Tick(20.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(scheduler.ActiveEvents().empty());
    // A time beyond the delay is cut to the delay, here from 50 to 10.
    event->SetTime(50.0f);
    EXPECT_FLOAT_EQ(event->CurrentTime(), 10.0f);
}

TEST_F(SchedulerTest, ResetMarksPausedButStaysInTheActiveListUntilRestarted) {
    int calls = 0;
    auto event = scheduler.Repeat(0.1f, [&] { ++calls; });
    world.Tick(0.05);
    // Reset takes the new delay and clears the time and the repeating mode, but queues no removal.
    // The entry stays in the list and the walk does not advance it.
    event->Reset(0.2f);
    world.Frames(3);
    EXPECT_EQ(ActiveCount(event), 1u);
    EXPECT_FALSE(event->IsRepeating());
    EXPECT_FLOAT_EQ(event->CurrentTime(), 0.0f);
    // Starting again must reuse the entry that is still listed. A second one would advance the
    // event twice per step.
    event->Repeat();
    EXPECT_EQ(ActiveCount(event), 1u);
    // 0.45 holds two intervals of the new 0.2. The old delay of 0.1 would have given four calls.
    world.Tick(0.45);
    EXPECT_EQ(calls, 2);
}

TEST_F(SchedulerTest, NewestEventRunsFirstAndEventsStartedInACallbackWaitForTheNextStep) {
    std::vector<std::string> order;
    scheduler.Schedule(0.0f, [&] {
        order.push_back("first");
        // This event is appended beyond the index where the running walk began, so its zero delay
        // is served only in the next step.
        scheduler.Schedule(0.0f, [&] { order.push_back("started in a callback"); });
    });
    scheduler.Schedule(0.0f, [&] { order.push_back("second"); });
    world.Tick();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    world.Tick();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "started in a callback"}));
}

TEST_F(SchedulerTest, AOneShotMayRestartItselfFromItsCallback) {
    int calls = 0;
    KScheduledEventPtr event;
    event = scheduler.Schedule(0.1f, [&] {
        // The restart happens inside the firing, so the removal that belongs to that firing must
        // not take the restarted event out. Calls 1 and 2 restart it and call 3 does not.
        if (++calls < 3) event->Play();
    });
    // Ten steps are far more than three firings need, so an unwanted fourth would show up.
    for (int i = 0; i < 10; ++i) world.Tick(0.1);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(scheduler.ActiveEvents().empty());
    event.reset();
}

TEST_F(SchedulerTest, CancelClearsTheVariableAndTakesEffectAtTheNextStep) {
    int older = 0;
    KScheduledEventPtr olderEvent = scheduler.Repeat(0.1f, [&] { ++older; });
    // Cancel empties the variable it is given, so a second handle is needed to inspect the event
    // afterwards.
    KScheduledEventPtr alias = olderEvent;
    // The newer event runs first in the walk; cancelling the older one from there still lets it
    // be advanced once in this step.
    auto newer = scheduler.Repeat(0.1f, [&] { KScheduler::Cancel(olderEvent); });
    world.Tick(0.1);
    EXPECT_EQ(olderEvent, nullptr);
    EXPECT_EQ(older, 1);
    // The newer event fires again and cancels a variable that is already null, which must do
    // nothing. The older event's removal is applied before the walk, so its count stays at 1.
    world.Tick(0.1);
    EXPECT_EQ(older, 1);
    EXPECT_EQ(ActiveCount(alias), 0u);
    EXPECT_TRUE(alias->IsPlay()) << "Cancel leaves the paused flag as it was";

    KScheduledEventPtr none;
    KScheduler::Cancel(none);
    EXPECT_EQ(none, nullptr);
}

TEST_F(SchedulerTest, ACancelledEventStartsAgain) {
    // Cancel takes the event out without marking it stopped; a later start must still put it
    // back in the walk, whether the removal has taken effect yet or not.
    struct Case {
        const char* what;
        bool stepBeforeStart;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*start)(KScheduledEvent&);
    };
    const Case cases[] = {
        {"Play after the removal", true, [](KScheduledEvent& e) { e.Play(); }},
        {"Repeat after the removal", true, [](KScheduledEvent& e) { e.Repeat(); }},
        {"Resume after the removal", true, [](KScheduledEvent& e) { e.Resume(); }},
        {"Play before the removal", false, [](KScheduledEvent& e) { e.Play(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        KScheduledEventPtr event = scheduler.Schedule(0.1f, [&] { ++calls; });
        KScheduledEventPtr alias = event;
        KScheduler::Cancel(event);
        // With a step in between, the start has to add the event again. Without one, the event is
        // still listed with its removal pending, and the start has to withdraw that removal.
        if (c.stepBeforeStart) {
            world.Tick(0.05);
            ASSERT_EQ(ActiveCount(alias), 0u);
        }
        c.start(*alias);
        EXPECT_TRUE(alias->IsPlay());
        EXPECT_EQ(ActiveCount(alias), 1u);
        world.Tick(0.1);
        EXPECT_EQ(calls, 1);
        // The Repeat case would go on firing. The cases share one scheduler, so each has to leave
        // the list empty for the next.
        alias->Stop();
        world.Tick();
        EXPECT_TRUE(scheduler.ActiveEvents().empty());
    }
}

TEST_F(SchedulerTest, AHugePlaySpeedFiresABoundedNumberOfTimesPerFrameAndWarnsOnce) {
    // At this speed one frame adds about 1.7e6 s: subtracting 0.015 s no longer changes a float
    // that large, so an unbounded catch-up would never end.
    int calls = 0;
    KScheduledEventPtr event;
    event = scheduler.Repeat(0.015f, [&] {
        if (++calls > 100000) event->Stop();  // keeps a broken catch-up from hanging the test
    });
    event->SetPlaySpeed(1e8f);
    world.Tick();
    EXPECT_EQ(calls, KScheduledEvent::MaxCatchUpFirings);
    EXPECT_TRUE(event->IsPlay());
    EXPECT_GE(event->CurrentTime(), 0.0f);
    EXPECT_LT(event->CurrentTime(), 0.015f) << "the dropped intervals leave only the remainder";
    const char* warning = "intervals behind in one frame";
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Warning, warning), 1u);
    world.Frames(3);
    // The limit applies to each frame separately: one step above and three here give four times
    // the maximum.
    EXPECT_EQ(calls, 4 * KScheduledEvent::MaxCatchUpFirings);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Warning, warning), 1u) << "warned once per event";

    event->SetPlaySpeed(1.0f);
    // Clears the remainder left by the fast frames, so that normal speed can be checked from zero:
    // 0.033 gives two firings and 0.003 over.
    event->ResetTime();
    calls = 0;
    world.Tick(0.033);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(event->CurrentTime(), 0.003f, 1e-5f);
    event.reset();
}

TEST_F(SchedulerTest, EventsHoldTheirArgumentsForEveryFiring) {
    std::vector<std::string> seen;
    auto event = scheduler.Repeat(
        0.1f, [&](int n, std::string s, float f) { seen.push_back(s + std::to_string(n) + std::to_string(f > 1.0f)); },
        3, std::string("a"), 1.5f);
    // The event type is built from the decayed argument types, so the cast succeeds only if the
    // arguments are stored as exactly int, std::string and float.
    auto* typed = dynamic_cast<KScheduledEventInst<int, std::string, float>*>(event.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Arg1(), 3);
    EXPECT_EQ(typed->Arg2(), "a");
    EXPECT_FLOAT_EQ(typed->Arg3(), 1.5f);
    world.Tick(0.25);
    // "a31" is "a", then 3, then 1 because 1.5 > 1. The callback takes the string by value, and
    // the second firing still sees "a", so the first must not have moved it out.
    EXPECT_EQ(seen, (std::vector<std::string>{"a31", "a31"}));

    // Made without the scheduler's factory functions, yet Play alone has to bring it into the
    // walk.
    auto bare = std::make_shared<KScheduledEventInst<>>();
    bare->Play();
    world.Tick();
    EXPECT_TRUE(bare->IsPause()) << "an event without an action fires and does nothing";
}

TEST_F(SchedulerTest, UpdatablesRunNewestFirstTwiceWhenAddedTwiceAndLeaveAtTheNextStep) {
    std::vector<std::string> order;
    auto tick = [&] { order.push_back("a"); };
    KUpdatableId first = scheduler.AddUpdatable(tick);
    scheduler.AddUpdatable(tick);
    scheduler.AddUpdatable([&] { order.push_back("b"); });
    world.Tick();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "a"}));
    order.clear();
    // Both registrations of the same callable have their own id, so cancelling the first leaves
    // the second running.
    scheduler.CancelUpdatable(first);
    world.Tick();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

TEST_F(SchedulerTest, UpdatablesAddedOrCancelledWhileRunningChangeOnlyLaterSteps) {
    std::vector<std::string> order;
    KUpdatableId self;
    // The id is assigned only after the callback has been created, so it is captured by reference
    // and read when the callback runs.
    self = scheduler.AddUpdatable([&] {
        order.push_back("self");
        scheduler.CancelUpdatable(self);
        // A hundred additions make the list grow while this callback is still running. Its
        // captures must stay readable throughout, which relies on each updatable being boxed.
        for (int i = 0; i < 100; ++i) scheduler.AddUpdatable([&] { order.push_back("added"); });
    });
    world.Tick();
    EXPECT_EQ(order, std::vector<std::string>{"self"});
    order.clear();
    // The queued cancellation is applied before the updatables run, leaving just the hundred added
    // ones.
    world.Tick();
    EXPECT_EQ(order.size(), 100u);
    EXPECT_EQ(std::count(order.begin(), order.end(), "self"), 0);
}

TEST_F(SchedulerTest, AFailingCallbackEndsTheStepAndTheRestRunsNextFrame) {
    int older = 0;
    auto olderEvent = scheduler.Repeat(0.1f, [&] { ++older; });
    auto failing = scheduler.Schedule(0.1f, [] { throw std::runtime_error("boom"); });
    // The failing event is newer and runs first. Its exception ends the walk before the older
    // event is advanced, so that event loses this 0.1 altogether.
    world.Tick(0.1);
    EXPECT_EQ(older, 0);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "boom"), 1u);
    // The one-shot counts as fired even though its callback threw, so it is not tried again in the
    // next frame.
    EXPECT_TRUE(failing->IsPause());
    world.Tick(0.05);
    EXPECT_EQ(older, 0) << "the skipped event is advanced by the next frame's delta only";
    EXPECT_NEAR(olderEvent->CurrentTime(), 0.05f, 1e-5f);
    world.Tick(0.05);
    EXPECT_EQ(older, 1);
}

TEST_F(SchedulerTest, TheInstanceIsFoundAgainAndSurvivesASceneChange) {
    EXPECT_EQ(&KScheduler::Instance(), &scheduler);
    EXPECT_EQ(scheduler.Name(), "KScheduler");
    EXPECT_EQ(scheduler.GetSceneObject()->GetScene(), &world.Engine().PersistentScene());

    int calls = 0;
    world.Engine().RegisterScene("Next", [] { engine::CreateObject("level"); });
    // Due only after the scene change below, so the call proves that both the scheduler and its
    // pending event outlive the old scene.
    scheduler.Schedule(0.5f, [&] { ++calls; });
    world.Engine().LoadScene("Next");
    world.Advance(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine::FindObjectsOfType<KScheduler>().size(), 1u);
}

// Uses a bare world instead of the fixture, which would already have created a scheduler. The
// object is named "Clock" to show that the look-up goes by component and not by object name.
TEST(SchedulerInstance, AnExistingSchedulerComponentIsAdopted) {
    yktest::World world;
    engine::SceneObject* object = engine::CreateObject("Clock");
    auto* placed = object->AddComponent<KScheduler>();
    EXPECT_EQ(&KScheduler::Instance(), placed);
}

}  // namespace
}  // namespace K7v
