// Waiting for the main thread and for scheduler time from task coroutines, and commands handed
// to the main thread from a worker.
#include "framework/runtime/KMainThreadAwaiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "framework/runtime/KScheduler.h"
#include "tests/support/World.h"

namespace K7v {
namespace {

engine::Task<int> WaitThenCount(std::vector<int>& steps, float seconds) {
    steps.push_back(1);
    co_await KScheduler::WaitMainThread();
    steps.push_back(2);
    co_await KScheduler::Wait(seconds);
    steps.push_back(3);
    co_return static_cast<int>(steps.size());
}

TEST(MainThreadAwaiter, WaitMainThreadGoesOnAtOnceAndWaitResumesInTheFrameStepAfterTheDelay) {
    yktest::World world;
    std::vector<int> steps;
    auto task = WaitThenCount(steps, 0.5f);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    world.Tick(0.25);
    EXPECT_FALSE(task.IsDone());
    world.Tick(0.25);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 3);
}

TEST(MainThreadAwaiter, ScaledWaitStandsStillAtTimeScaleZero) {
    yktest::World world;
    std::vector<int> steps;
    auto task = WaitThenCount(steps, 0.1f);
    engine::Time::SetTimeScale(0.0f);
    world.Frames(30);
    EXPECT_FALSE(task.IsDone());
    engine::Time::SetTimeScale(1.0f);
    world.Advance(0.2);
    EXPECT_TRUE(task.IsDone());
}

TEST(MainThreadAwaiter, OnCompletedRunsTheContinuationAndMarksTheAwaiterDone) {
    yktest::World world;
    KMainThreadAwaiter awaiter = KAwaitExtensions::GetAwaiter(KScheduler::Wait(0.2f));
    EXPECT_FALSE(awaiter.IsCompleted());
    int calls = 0;
    awaiter.OnCompleted([&] { ++calls; });
    world.Tick(0.1);
    EXPECT_EQ(calls, 0);
    world.Tick(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(awaiter.IsCompleted());
}

TEST(MainThreadAwaiter, AnAwaiterGoneBeforeTheDelayStillRunsTheContinuationOnce) {
    // An awaiter is a plain value: it may be a temporary, or moved, while its wait is pending.
    yktest::World world;
    int calls = 0;
    KAwaitExtensions::GetAwaiter(KScheduler::Wait(0.2f)).OnCompleted([&] { ++calls; });
    KMainThreadAwaiter moved = [&] {
        KMainThreadAwaiter local = KAwaitExtensions::GetAwaiter(KScheduler::Wait(0.1f));
        local.OnCompleted([&] { calls += 10; });
        return local;
    }();
    world.Tick(0.1);
    EXPECT_EQ(calls, 10);
    EXPECT_TRUE(moved.IsCompleted());
    world.Tick(0.1);
    EXPECT_EQ(calls, 11);
}

TEST(MainThreadAwaiter, CommandsFromAWorkerRunOnTheMainThreadAtTheNextFrame) {
    yktest::World world;
    KScheduler::Instance();
    ASSERT_TRUE(KMainContextUtil::IsInstalled());
    EXPECT_EQ(KMainContextUtil::MainThreadId(), std::this_thread::get_id());

    std::atomic<bool> ranAtOnce{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        KScheduler::AddMainThreadCommand([&] { ranOn = std::this_thread::get_id(); });
        ranAtOnce = ranOn != std::thread::id{};
    });
    worker.join();
    EXPECT_FALSE(ranAtOnce);
    world.Tick();
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    int direct = 0;
    KScheduler::RunOnMainScheduler([&] { ++direct; });
    EXPECT_EQ(direct, 1) << "on the main thread the action runs at once";
}

engine::Task<bool> ResumeOnMain(std::thread::id& resumedOn, std::atomic<bool>& done) {
    co_await KScheduler::WaitMainThread();
    resumedOn = std::this_thread::get_id();
    done = true;
    co_return true;
}

TEST(MainThreadAwaiter, AwaitingOnAWorkerResumesOnTheMainThread) {
    yktest::World world;
    KScheduler::Instance();
    std::atomic<bool> done{false};
    std::thread::id resumedOn;
    std::thread worker([&] {
        // A coroutine started on a worker hops to the main thread at its await.
        auto task = ResumeOnMain(resumedOn, done);
        (void)task;
    });
    worker.join();
    EXPECT_FALSE(done);
    world.Tick();
    EXPECT_TRUE(done);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

// Started on a worker: the first wait is awaited there, the second on the main thread.
engine::Task<void> HopToMain(std::atomic<int>& resumedOnMain, bool scheduledWaitFirst) {
    if (scheduledWaitFirst)
        co_await KScheduler::Wait(0.01f);
    else
        co_await KScheduler::WaitMainThread();
    if (KMainContextUtil::IsMainThread()) resumedOnMain.fetch_add(1);
    if (scheduledWaitFirst)
        co_await KScheduler::WaitMainThread();
    else
        co_await KScheduler::Wait(0.01f);
    if (KMainContextUtil::IsMainThread()) resumedOnMain.fetch_add(1);
}

TEST(MainThreadAwaiter, WorkersWaitWhileTheMainThreadIsBusyWithObjects) {
    // The main thread keeps creating and destroying objects, which grows and rewrites the
    // registry behind every Ref; workers awaiting the main thread or a scheduled wait must not
    // read it (ThreadSanitizer reports it when they do).
    yktest::World world;
    KScheduler::Instance();
    constexpr int Workers = 2;
    constexpr int WaitsEach = 50;
    std::atomic<int> resumedOnMain{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < WaitsEach; ++i) {
                auto task = HopToMain(resumedOnMain, (i + w) % 2 == 0);
                (void)task;
            }
        });
    std::vector<engine::SceneObject*> churn;
    while (resumedOnMain.load() < 2 * Workers * WaitsEach) {
        for (int i = 0; i < 64; ++i) churn.push_back(engine::CreateObject("Churn"));
        if (churn.size() > 4096) {
            for (engine::SceneObject* object : churn) engine::DestroyImmediate(object);
            churn.clear();
        }
        world.Tick();
        if (world.Engine().FrameCount() > 20000) break;  // a lost continuation fails below instead of hanging
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(resumedOnMain.load(), 2 * Workers * WaitsEach);
}

}  // namespace
}  // namespace K7v
