// The two singleton bases: finding, making and keeping the one instance across scene changes,
// duplicates, and the quit notification.
#include "framework/services/KSingleton.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "framework/services/SingletonDonDestoryMono.h"
#include "tests/support/World.h"

namespace K7v {
// Awakes shows how often a component was really set up, which tells a reused instance from one
// made again.
class KTestManager : public KSingleton<KTestManager> {
public:
    int32_t Awakes = 0;

protected:
    void Awake() override { ++Awakes; }
};
}  // namespace K7v
// KSingleton reads both names from here: the full one finds or names the holder object, the short
// one goes into the error about duplicates.
K7V_TYPE_NAME(K7v::KTestManager, "K7v.KTestManager")

class TestNetworkManager : public SingletonDonDestoryMono<TestNetworkManager> {
public:
    int32_t OwnAwakes = 0;

protected:
    // This override replaces the base's Awake, so the base's part runs only because it is called
    // here.
    void Awake() override {
        SingletonDonDestoryMono::Awake();
        ++OwnAwakes;
    }
};
K7V_TYPE_NAME(TestNetworkManager, "TestNetworkManager")

namespace {

using K7v::KTestManager;

class SingletonTest : public ::testing::Test {
protected:
    // The tick after the request lets the engine carry out the load before a test looks at the
    // result.
    void ChangeScene() {
        world.Engine().LoadScene("Next");
        world.Tick();
    }
    // Both scenes are walked, children included, because DontDestroyOnLoad keeps objects apart
    // from the active scene. Each match adds 1, since the comparison converts to 0 or 1.
    size_t CountObjectsNamed(std::string_view name) {
        size_t n = 0;
        for (auto* scene : {&world.Engine().ActiveScene(), &world.Engine().PersistentScene()})
            for (size_t i = 0; i < scene->RootCount(); ++i)
                scene->Root(i)->ForEachInTree([&](engine::SceneObject& o) { n += o.Name() == name; });
        return n;
    }

    yktest::World world;
    // The body runs once world is built. The new scene sets up nothing, so whatever is found after
    // a change either survived it or was made later.
    SingletonTest() {
        world.Engine().RegisterScene("Next", [] {});
    }
};

TEST_F(SingletonTest, WithNoneInTheSceneInstanceMakesOneOnAnObjectNamedAfterTheQualifiedType) {
    // No component and no object of that name exist, so Instance creates the holder and
    // AddComponent runs Awake once. The second read returns the stored reference.
    KTestManager* made = KTestManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner().Name(), "K7v.KTestManager");
    EXPECT_EQ(made->Awakes, 1);
    EXPECT_EQ(KTestManager::Instance(), made);
    EXPECT_EQ(CountObjectsNamed("K7v.KTestManager"), 1u);
    ChangeScene();
    EXPECT_EQ(KTestManager::Instance(), made) << "a made instance survives scene changes";
}

TEST_F(SingletonTest, AnObjectWithTheQualifiedNameIsReusedAndKeptAcrossScenes) {
    // The holder has the right name but no component. Instance finds it by full name, adds the
    // component there and marks it to be kept, so no second object appears.
    engine::SceneObject* holder = engine::CreateObject("K7v.KTestManager");
    KTestManager* made = KTestManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSceneObject(), holder);
    EXPECT_EQ(CountObjectsNamed("K7v.KTestManager"), 1u);
    ChangeScene();
    EXPECT_EQ(KTestManager::Instance(), made);
}

TEST_F(SingletonTest, TwoInTheSceneLogTheErrorOncePerLookUpAndTheFirstIsUsed) {
    auto* first = engine::CreateObject("a")->AddComponent<KTestManager>();
    auto* second = engine::CreateObject("b")->AddComponent<KTestManager>();
    EXPECT_EQ(KTestManager::Instance(), first);
    // The second read uses the stored reference and skips the search, so the error count stays at
    // 1.
    EXPECT_EQ(KTestManager::Instance(), first);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "There is more than one KTestManager in the scene."), 1u);

    // The stored reference now reads as empty and the search runs again. It finds one component,
    // so nothing more is logged.
    engine::DestroyImmediate(first->GetSceneObject());
    EXPECT_EQ(KTestManager::Instance(), second);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "There is more than one"), 1u);
}

TEST_F(SingletonTest, OneFoundInTheSceneGoesWithItsSceneAndIsThenMadeAnew) {
    // An instance found by search is only remembered, not marked to be kept, so it goes with its
    // scene. Only the branch that finds or creates a holder calls DontDestroyOnLoad.
    auto* placed = engine::CreateObject("managers")->AddComponent<KTestManager>();
    EXPECT_EQ(KTestManager::Instance(), placed);
    ChangeScene();
    KTestManager* next = KTestManager::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetSceneObject()->Name(), "managers");
    EXPECT_EQ(next->Owner().Name(), "K7v.KTestManager");
}

TEST_F(SingletonTest, AnInactiveOneIsNotFound) {
    auto* hidden = engine::CreateObject("hidden");
    auto* inactive = hidden->AddComponent<KTestManager>();
    // The search skips inactive objects, so Instance makes a second component on its own holder
    // although one already exists.
    hidden->SetActive(false);
    KTestManager* made = KTestManager::Instance();
    EXPECT_NE(made, inactive);
    EXPECT_EQ(made->Owner().Name(), "K7v.KTestManager");
}

TEST_F(SingletonTest, AfterTheQuitNotificationInstanceIsNoneAndMakesNothing) {
    KTestManager* made = KTestManager::Instance();
    // Quitting sets the closing flag, and Instance tests it before anything else. It therefore
    // returns null even while the old component is still alive.
    engine::Application::Quit();
    EXPECT_EQ(KTestManager::Instance(), nullptr);
    // With the instance gone, a search would normally make a new one. The count of 0 shows that
    // the flag also stops that.
    engine::DestroyImmediate(made->GetSceneObject());
    EXPECT_EQ(KTestManager::Instance(), nullptr);
    EXPECT_EQ(CountObjectsNamed("K7v.KTestManager"), 0u);
}

TEST_F(SingletonTest, PersistentInstanceReadFirstMakesAnObjectWithTheShortName) {
    // Asking HasInstance must not create one, or this check would be true.
    EXPECT_FALSE(TestNetworkManager::HasInstance());
    TestNetworkManager* made = TestNetworkManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(TestNetworkManager::HasInstance());
    EXPECT_EQ(made->Owner().Name(), "TestNetworkManager");
    EXPECT_EQ(made->OwnAwakes, 1);
    EXPECT_EQ(made->transform(), &made->GetTransform());
    ChangeScene();
    EXPECT_EQ(TestNetworkManager::Instance(), made);
}

TEST_F(SingletonTest, PersistentCopyInALaterSceneRemovesItsOwnObject) {
    // The component is adopted while it is being added, before Instance is read, so no extra
    // object is made.
    auto* first = engine::CreateObject("NetworkRoot")->AddComponent<TestNetworkManager>();
    EXPECT_EQ(TestNetworkManager::Instance(), first) << "a placed one is adopted when created";
    ChangeScene();
    ASSERT_EQ(TestNetworkManager::Instance(), first);

    engine::SceneObject* copyHolder = engine::CreateObject("NetworkRoot");
    engine::CreateObject("child", copyHolder);
    // The reference outlives the object and can still report that it was destroyed, which the raw
    // pointer could not.
    engine::Ref<engine::SceneObject> copy = copyHolder;
    copyHolder->AddComponent<TestNetworkManager>();
    // The copy's removal is checked only after a tick, so the test does not depend on it happening
    // inside AddComponent.
    world.Tick();
    EXPECT_TRUE(copy.IsDestroyed()) << "the copy's whole object goes";
    EXPECT_TRUE(TestNetworkManager::HasInstance());
    EXPECT_EQ(TestNetworkManager::Instance(), first);
}

TEST_F(SingletonTest, HasInstanceIsFalseOnceTheInstanceIsDestroyed) {
    TestNetworkManager* made = TestNetworkManager::Instance();
    // A destroyed instance counts as none, and the next read of Instance makes another.
    engine::DestroyImmediate(made->GetSceneObject());
    EXPECT_FALSE(TestNetworkManager::HasInstance());
    EXPECT_NE(TestNetworkManager::Instance(), nullptr);
}

}  // namespace
