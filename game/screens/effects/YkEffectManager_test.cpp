// The effect manager: copies and pool reuse, hand-out lists, DestroyAll, Remove of unknown
// effects, an idle effect of the wrong kind, parents, and the effects' clock.
#include "game/screens/effects/YkEffectManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/screens/effects/YkEffectMovingStar.h"
#include "tests/support/World.h"

namespace {

using K7v::Yolkara::YkEffectBase;
using K7v::Yolkara::YkEffectManager;

// Runs one manager on a simulated clock and checks where its effects end up: running, idle in the
// pool of their name, or destroyed. Templates mostly come from Plain, whose builder raises a
// counter, so the number of copies tells a newly built effect from a reused one. An effect goes
// back to its pool when its duration runs out during world.Advance, or through Destroy, Remove or
// DestroyAll, and the next Add under that name hands it out again.
class YkEffectManagerTest : public ::testing::Test {
protected:
    YkEffectManagerTest() {
        engine::BuildScope build;
        manager = engine::CreateObject("Effects")->AddComponent<YkEffectManager>();
        manager->GetTransform().SetPosition({100.0f, 0.0f, 0.0f});
    }

    // A plain effect that counts how often it was copied.
    std::shared_ptr<engine::Template> Plain(std::string name, float duration) {
        auto tmpl = std::make_shared<engine::Template>();
        tmpl->Name = std::move(name);
        // Runs once per copy and not on reuse. It holds the fixture by pointer, so the template
        // must not be built after the fixture is gone.
        tmpl->Build = [this, duration](engine::SceneObject& root) {
            ++copies;
            root.AddComponent<YkEffectBase>()->Duration = duration;
        };
        return tmpl;
    }

    yktest::World world;
    YkEffectManager* manager = nullptr;
    int copies = 0;
};

TEST_F(YkEffectManagerTest, EffectsRemovedWhileBothRanAreReusedWithoutCopyingAgain) {
    auto click = Plain("Click", 0.5f);
    YkEffectBase* first = manager->Add(click);
    YkEffectBase* second = manager->Add(click);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(first->GetSceneObject()->Name(), "Click");
    EXPECT_EQ(first->GetSceneObject()->Parent(), manager->GetSceneObject());

    // 0.6 s is past the 0.5 s duration, so both end by themselves.
    world.Advance(0.6);
    EXPECT_EQ(manager->PoolSize("Click"), 2u);
    EXPECT_FALSE(first->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(second->GetSceneObject()->ActiveSelf());

    YkEffectBase* again1 = manager->Add(click);
    YkEffectBase* again2 = manager->Add(click);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(again1, first);
    EXPECT_EQ(again2, second);
    EXPECT_TRUE(again1->GetSceneObject()->ActiveInHierarchy());
    EXPECT_FALSE(again1->IsDestroying());
    EXPECT_EQ(again1->Delay(), 0.0f);
    EXPECT_EQ(manager->PoolSize("Click"), 0u);
    // A running total of hand-outs, not of effects: two copies given out twice make 4.
    EXPECT_EQ(manager->HandedOutCount("Click"), 4u);

    // The pool is empty again, so a third one is a new copy.
    manager->Add(click);
    EXPECT_EQ(copies, 3);
}

TEST_F(YkEffectManagerTest, DestroyAllPoolsLoopingEffectsAtOnceAndEmptiesTheHandOuts) {
    auto loop = Plain("Loop", 0.0f);
    auto timed = Plain("Timed", 30.0f);
    YkEffectBase* looping = manager->Add(loop);
    manager->Add(timed);
    EXPECT_TRUE(looping->IsLoop());
    world.Advance(10.0);
    EXPECT_TRUE(looping->GetSceneObject()->ActiveSelf());

    manager->DestroyAll(true);
    EXPECT_FALSE(looping->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(manager->PoolSize("Loop"), 1u);
    EXPECT_EQ(manager->PoolSize("Timed"), 1u);
    // Unlike an effect that ends by itself, which stays in this total, DestroyAll sets it back to
    // 0.
    EXPECT_EQ(manager->HandedOutCount("Loop"), 0u);
    EXPECT_EQ(manager->HandedOutCount("Timed"), 0u);
}

TEST_F(YkEffectManagerTest, AnEffectHandedOutTwiceIsPooledOnceByDestroyAll) {
    auto loop = Plain("Loop", 0.0f);
    YkEffectBase* effect = manager->Add(loop);
    effect->Destroy(true);
    // The same effect now stands twice among the hand-outs, though it is only one object.
    EXPECT_EQ(manager->Add(loop), effect);
    EXPECT_EQ(manager->HandedOutCount("Loop"), 2u);

    manager->DestroyAll(true);
    EXPECT_EQ(manager->PoolSize("Loop"), 1u);
    // A Remove of an effect already idle changes nothing either.
    EXPECT_TRUE(manager->Remove(effect));
    EXPECT_EQ(manager->PoolSize("Loop"), 1u);
    // With a second pool entry for the same object, both of these calls would return it and two
    // callers would share one effect.
    EXPECT_EQ(manager->Add(loop), effect);
    EXPECT_NE(manager->Add(loop), effect);
}

TEST_F(YkEffectManagerTest, APoolHandsOutWhatItHoldsAndCopiesOnlyBeyondIt) {
    auto click = Plain("Click", 0.5f);
    manager->Reserve(click, 3);
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(manager->PoolSize("Click"), 3u);
    EXPECT_EQ(manager->HandedOutCount("Click"), 0u) << "reserving hands nothing out";
    std::vector<YkEffectBase*> out;
    for (int i = 0; i < 5; ++i) out.push_back(manager->Add(click));
    EXPECT_EQ(copies, 5) << "two beyond the three held";
    EXPECT_EQ(manager->PoolSize("Click"), 0u);
    // OutCount is what runs now and falls to 0 below, while HandedOutCount stays at 5.
    EXPECT_EQ(manager->OutCount("Click"), 5u);

    world.Advance(0.6);
    EXPECT_EQ(manager->PoolSize("Click"), 5u);
    EXPECT_EQ(manager->OutCount("Click"), 0u) << "an effect back in its pool is no longer out";
    EXPECT_EQ(manager->HandedOutCount("Click"), 5u);
    // A second reserve of what is held already makes nothing.
    manager->Reserve(click, 5);
    EXPECT_EQ(copies, 5);
}

TEST_F(YkEffectManagerTest, APoolKeepsAtMostItsCapAndDestroysWhatComesBackBeyondIt) {
    auto loop = Plain("Loop", 0.0f);
    // Four more than a pool may keep, all out at once, so each one is a copy of its own.
    const size_t beyond = YkEffectManager::MaxPoolSize + 4;
    std::vector<YkEffectBase*> out;
    for (size_t i = 0; i < beyond; ++i) out.push_back(manager->Add(loop));
    for (YkEffectBase* effect : out) effect->Destroy(true);
    EXPECT_EQ(manager->PoolSize("Loop"), YkEffectManager::MaxPoolSize);
    // A tick goes by before counting, so that destruction left for the end of the frame is done.
    world.Tick();
    size_t alive = 0;
    for (size_t i = 0; i < manager->GetSceneObject()->ChildCount(); ++i)
        alive += manager->GetSceneObject()->Child(i)->Name() == "Loop";
    EXPECT_EQ(alive, YkEffectManager::MaxPoolSize) << "the ones beyond the cap are gone";
    // What the pool holds is handed out again, every one of them alive.
    for (size_t i = 0; i < YkEffectManager::MaxPoolSize; ++i) ASSERT_NE(manager->Add(loop), nullptr);
    // The pool covered the whole second round: no copy was added to those first ones.
    EXPECT_EQ(copies, static_cast<int>(beyond));

    // Reserving past the cap stops at it.
    auto burst = Plain("Burst", 0.0f);
    manager->Reserve(burst, YkEffectManager::MaxPoolSize * 2);
    EXPECT_EQ(manager->PoolSize("Burst"), YkEffectManager::MaxPoolSize);
}

TEST_F(YkEffectManagerTest, RemoveOfAnEffectWhoseNameHasNoPoolReturnsFalseAndLeavesItRunning) {
    YkEffectBase* effect = manager->Add(Plain("Click", 0.0f));
    // Remove finds the pool by the object's current name, so renaming cuts the effect off from the
    // Click pool.
    effect->GetSceneObject()->SetName("Renamed");
    EXPECT_FALSE(manager->Remove(effect));
    EXPECT_TRUE(effect->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(manager->PoolSize("Renamed"), 0u);
    EXPECT_FALSE(manager->Remove(nullptr));
}

TEST_F(YkEffectManagerTest, AnIdleEffectOfAnotherKindThanAskedForIsAnError) {
    auto click = Plain("Click", 0.0f);
    YkEffectBase* effect = manager->Add(click);
    effect->Destroy(true);
    // The idle effect is a plain YkEffectBase and cannot be given as a star. The failed request
    // must leave it in the pool, where the next one finds it.
    EXPECT_THROW(manager->Add<K7v::Yolkara::YkEffectMovingStar>(click), K7v::Yolkara::YkEffectCastException);
    EXPECT_EQ(manager->PoolSize("Click"), 1u);
    EXPECT_EQ(manager->Add<YkEffectBase>(click), effect);
}

TEST_F(YkEffectManagerTest, ATemplateWithoutTheEffectKindIsLoggedAndGivesNone) {
    auto bare = std::make_shared<engine::Template>();
    bare->Name = "Bare";
    EXPECT_EQ(manager->Add(bare), nullptr);
    EXPECT_TRUE(world.Log().Contains("Bare"));
    EXPECT_EQ(manager->Add(engine::TemplatePtr{}), nullptr);
    EXPECT_EQ(manager->HandedOutCount("Bare"), 0u);
}

TEST_F(YkEffectManagerTest, AnEffectGoesUnderItsParentAndBackUnderTheManagerWhereItWas) {
    engine::SceneObject* board = engine::CreateObject("Board");
    board->GetTransform().SetPosition({-50.0f, 20.0f, 0.0f});
    YkEffectBase* effect = manager->Add(Plain("Ice", 0.0f), board);
    EXPECT_EQ(effect->GetSceneObject()->Parent(), board);
    effect->GetTransform().SetPosition({3.0f, 4.0f, 5.0f});

    EXPECT_TRUE(manager->Remove(effect));
    EXPECT_EQ(effect->GetSceneObject()->Parent(), manager->GetSceneObject());
    // The world position must survive the change of parent. Keeping the local one, (53, -16, 5)
    // under the board, would put the effect at (153, -16, 5) under the manager.
    const engine::Vector3 p = effect->GetTransform().Position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.y, 4.0f, 1e-4f);
    EXPECT_NEAR(p.z, 5.0f, 1e-4f);

    // Handed out again under the board, it keeps the world position it had in the pool.
    EXPECT_EQ(manager->Add(Plain("Ice", 0.0f), board), effect);
    // The second template is a new object named Ice, so the match above went by name.
    EXPECT_EQ(effect->GetSceneObject()->Parent(), board);
    EXPECT_NEAR(effect->GetTransform().Position().x, 3.0f, 1e-4f);
}

struct ClockCase {
    float engineScale;
    float effectScale;
    double seconds;  // unscaled
    bool expired;    // of an effect of 1 effect second
};

class YkEffectClockTest : public YkEffectManagerTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(YkEffectClockTest, EffectsAgeByTheEngineStepTimesTheirOwnScale) {
    const ClockCase& c = GetParam();
    world.Engine().SetTimeScale(c.engineScale);
    YkEffectManager::TimeScale = c.effectScale;
    YkEffectBase* effect = manager->Add(Plain("Click", 1.0f));
    // DeltaTime is set by a step, so one must pass before it is read. The effect also ages by it,
    // which the margins in the cases allow for.
    world.Tick();
    EXPECT_FLOAT_EQ(YkEffectManager::DeltaTime,
                    static_cast<float>(yktest::World::Step) * c.engineScale * c.effectScale);
    world.Advance(c.seconds);
    EXPECT_EQ(!effect->GetSceneObject()->ActiveSelf(), c.expired);
}

// The first three pairs lie just either side of expiry; 1.9 s at half speed is 0.95 effect
// seconds, 2.1 s is 1.05. With either scale at 0 the effect stays even after 30 s.
INSTANTIATE_TEST_SUITE_P(Cases, YkEffectClockTest,
                         ::testing::Values(ClockCase{1.0f, 1.0f, 0.9, false}, ClockCase{1.0f, 1.0f, 1.1, true},
                                           ClockCase{1.0f, 2.0f, 0.45, false}, ClockCase{1.0f, 2.0f, 0.55, true},
                                           ClockCase{0.5f, 1.0f, 1.9, false}, ClockCase{0.5f, 1.0f, 2.1, true},
                                           ClockCase{1.0f, 0.0f, 30.0, false}, ClockCase{0.0f, 1.0f, 30.0, false}));

TEST_F(YkEffectManagerTest, InstanceIsTheLiveManager) {
    EXPECT_EQ(YkEffectManager::Instance(), manager);
    // From here on the manager pointer dangles, so it is not used again.
    engine::DestroyImmediate(manager->GetSceneObject());
    EXPECT_EQ(YkEffectManager::Instance(), nullptr);
}

}  // namespace
