// Tasks: eager start, awaiting results, completion from worker threads, faults.
#include "engine/async/Task.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Engine.h"
#include "tests/support/World.h"

namespace {

// Runs small coroutines against a test world and checks when they suspend, which thread resumes
// them, what they return or throw and when their frames are freed. Calling a coroutine runs it up
// to its first real suspension; after that the tests move it on by advancing the world or by
// completing a TaskSource, from the test thread or from a worker. The helper coroutines report
// through references to the test's locals, so those locals have to stay alive while the coroutine
// can still run.
class TaskTest : public ::testing::Test {
protected:
    yktest::World world;
};

engine::Task<int> AddAfterFrames(int a, int b) {
    co_await engine::NextFrame{};
    co_await engine::WaitSeconds{0.1};
    co_return a + b;
}

// Takes the inner task by value, so the handle lives in this coroutine's frame across the
// suspension. For inputs 2 and 3 the inner task yields 5 and this one returns 50.
engine::Task<int> Chain(engine::Task<int> inner, std::thread::id& resumedOn) {
    const int v = co_await inner;
    resumedOn = std::this_thread::get_id();
    co_return v * 10;
}

TEST_F(TaskTest, AwaitingATaskResumesWhenItFinishes) {
    std::thread::id resumedOn;
    auto t = Chain(AddAfterFrames(2, 3), resumedOn);
    EXPECT_FALSE(t.IsDone());
    world.Advance(0.2);
    ASSERT_TRUE(t.IsDone());
    EXPECT_EQ(t.Result(), 50);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

// Coroutines take what they touch as parameters: a lambda's captures would die with the
// temporary lambda while the coroutine is suspended.
engine::Task<> Consume(engine::Task<std::string> input, std::thread::id& resumedOn, bool& resumed) {
    const std::string text = co_await input;
    resumedOn = std::this_thread::get_id();
    resumed = text == "from worker";
}

TEST_F(TaskTest, CompletedFromAWorkerThreadResumesOnTheMainThread) {
    engine::TaskSource<std::string> source;
    std::thread::id resumedOn;
    bool resumed = false;
    auto consumer = Consume(source.GetTask(), resumedOn, resumed);
    std::thread worker([&] { source.SetResult(std::string("from worker")); });
    // Joining first means SetResult has returned before the next check, so a false flag shows a
    // continuation held back, not a worker that was late.
    worker.join();
    EXPECT_FALSE(resumed) << "the continuation waits for the main thread";
    world.Tick();
    EXPECT_TRUE(resumed);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_TRUE(consumer.IsDone());
}

engine::Task<> Keep(engine::Task<std::string> input, std::string& into) {
    into = co_await input;
}

TEST_F(TaskTest, EveryAwaiterAndResultSeeTheSameValue) {
    // One answer shared by several screens: nobody's await may take it from the others.
    engine::TaskSource<std::string> source;
    const std::string answer(64, 'x');  // longer than any in-place string buffer
    std::string first, second, late;
    auto a = Keep(source.GetTask(), first);
    auto b = Keep(source.GetTask(), second);
    // No tick follows, so completing on the main thread has to resume both waiting coroutines
    // before the checks. An await that moved the string out would leave a later reader with an
    // empty one.
    source.SetResult(answer);
    auto c = Keep(source.GetTask(), late);  // awaits a task that has already ended
    EXPECT_EQ(first, answer);
    EXPECT_EQ(second, answer);
    EXPECT_EQ(late, answer);
    EXPECT_EQ(source.GetTask().Result(), answer);
}

// As a local of a coroutine it lives in the coroutine's frame, so the flag is set both when the
// body ends and when a suspended frame is destroyed.
struct SetOnExit {
    bool& Flag;
    ~SetOnExit() { Flag = true; }
};

engine::Task<> WaitOn(engine::Task<> gate, bool& freed) {
    SetOnExit exit{freed};
    co_await gate;
}

engine::Task<> WaitOnTask(engine::Task<> inner, bool& freed) {
    SetOnExit exit{freed};
    co_await inner;
}

TEST_F(TaskTest, CoroutinesWaitingOnASourceDroppedUnfinishedAreFreed) {
    bool innerFreed = false, outerFreed = false;
    // Declared outside the block so that the handle outlives the source: holding a task does not
    // keep its coroutine waiting once nothing can complete it.
    engine::Task<> outer;
    {
        engine::TaskSource<> source;
        outer = WaitOnTask(WaitOn(source.GetTask(), innerFreed), outerFreed);
        world.Tick();
        EXPECT_FALSE(innerFreed);
    }
    EXPECT_TRUE(innerFreed);
    EXPECT_TRUE(outerFreed) << "the task waiting on the freed one is freed in turn";
    // The freed coroutine never reached its end, so its task does not count as done.
    EXPECT_FALSE(outer.IsDone());
}

TEST_F(TaskTest, AFinishedSourceGoingAwayLeavesItsTaskDone) {
    bool freed = false;
    engine::Task<> waiting;
    {
        engine::TaskSource<> source;
        waiting = WaitOn(source.GetTask(), freed);
        // The waiter runs to its end before the source goes away, so here the flag comes from a
        // normal exit and the task is done, unlike in the test above.
        source.SetResult();
    }
    EXPECT_TRUE(freed);
    EXPECT_TRUE(waiting.IsDone());
}

engine::Task<int> Fails() {
    // Suspending first makes the throw happen after the caller has its task, so the exception must
    // travel through the task.
    co_await engine::NextFrame{};
    throw std::runtime_error("no network");
}

engine::Task<> Catch(bool& caught) {
    try {
        co_await Fails();
    } catch (const std::runtime_error& e) {
        caught = std::string(e.what()) == "no network";
    }
}

TEST_F(TaskTest, FaultReachesTheAwaiter) {
    bool caught = false;
    auto t = Catch(caught);
    world.Tick();
    EXPECT_TRUE(caught);
    // Catch handled the exception inside its own body, so its own task ends normally.
    EXPECT_FALSE(t.IsFaulted());
}

TEST_F(TaskTest, ForgottenTaskLogsItsFault) {
    engine::Forget(Fails(), "Loading the lobby");
    world.Tick();
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "Loading the lobby failed: no network"), 1u);
}

engine::Task<> AwaitCompleted(int& seen) {
    seen = co_await engine::Task<int>::FromResult(4);
    co_await engine::Task<>::Completed();
    seen += 1;
}

TEST_F(TaskTest, AlreadyCompleteTasksDoNotSuspend) {
    int seen = 0;
    auto t = AwaitCompleted(seen);
    // Nothing has ticked yet, so both awaits went straight through: 4 from the first, then 1 added
    // after the second.
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(seen, 5);
}

engine::Task<> Delay(double seconds) {
    co_await engine::WaitSeconds{seconds};
}

TEST_F(TaskTest, ScaledDelayStandsStillAtTimeScaleZero) {
    world.Engine().SetTimeScale(0.0f);
    auto t = Delay(0.5);
    // Six times the delay passes in unscaled time, yet none of it counts towards the wait.
    world.Advance(3.0);
    EXPECT_FALSE(t.IsDone());
    world.Engine().SetTimeScale(1.0f);
    world.Advance(0.5);
    EXPECT_TRUE(t.IsDone());
}

engine::Task<> AfterGate(engine::Task<> gate, std::thread::id& ranOn) {
    co_await gate;  // resumes on the main thread
    co_await engine::SwitchToMainThread{};
    ranOn = std::this_thread::get_id();
}

TEST_F(TaskTest, SwitchToMainThreadFromAWorker) {
    std::thread::id ranOn;
    engine::TaskSource<> gate;
    auto t = AfterGate(gate.GetTask(), ranOn);
    std::thread worker([&] { gate.SetResult(); });
    worker.join();
    // One tick has to cover both the resume after the gate and the switch that follows it.
    world.Tick();
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
