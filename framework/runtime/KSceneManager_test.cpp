// Screens and the scene manager: which screens are shown after creation and after a change, the
// order of the hooks, the three ways to change and the named groups.
#include "framework/runtime/KSceneManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace {

// Builds small hierarchies of a manager and its screens, then checks which screen is shown, which
// is current and what was logged after each change. The screens append their enable and disable
// calls to this shared list, so a test comparing it has to clear it just before the change it
// looks at. Most tests call Build and step one frame first, which lets the manager's Start run
// before they ask for a change of their own.
std::vector<std::string> s_hooks;

class RecordingScene : public K7v::KScene {
protected:
    void OnEnable() override {
        // The base call makes this screen current before the hook is recorded.
        KScene::OnEnable();
        s_hooks.push_back(Name() + " enable");
    }
    void OnDisable() override { s_hooks.push_back(Name() + " disable"); }
};

class SceneLobby final : public RecordingScene {};
class SceneMainGame final : public RecordingScene {};
class SceneResult final : public RecordingScene {};

}  // namespace

// ChangeScene<T> takes its key from KTypeName, so each class used that way is named here. The
// lookup matches the bare class name: ChangeScene<SceneMainGame> finds the object called
// "SceneMainGame", without the prefix.
K7V_TYPE_NAME(SceneLobby, "K7v.Tests.SceneLobby")
K7V_TYPE_NAME(SceneMainGame, "K7v.Tests.SceneMainGame")
K7V_TYPE_NAME(SceneResult, "K7v.Tests.SceneResult")

namespace K7v {
namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    // The fixture, and so the world, is made anew for each test; the pointers below only observe
    // screens that belong to their scene objects.
    yktest::World world;
    KSceneManager* manager = nullptr;
    KScene* lobby = nullptr;
    KScene* mainGame = nullptr;
    KScene* result = nullptr;

    template <class T>
    T* AddScreen(engine::SceneObject* parent, const std::string& name) {
        return engine::CreateObject(name, parent)->AddComponent<T>();
    }

    // Three screens under the manager, built in one go like a scene, the lobby as start screen.
    void Build(bool withStart = true) {
        s_hooks.clear();
        // Holds back waking until the function returns. The manager is added first, yet its Awake
        // must find all three screens and the start screen set on the last line.
        engine::BuildScope build;
        engine::SceneObject* root = engine::CreateObject("KSceneManager");
        manager = root->AddComponent<KSceneManager>();
        lobby = AddScreen<SceneLobby>(root, "SceneLobby");
        // Two screens sit one level deeper, so collecting them has to reach past direct children.
        engine::SceneObject* holder = engine::CreateObject("Screens", root);
        mainGame = AddScreen<SceneMainGame>(holder, "SceneMainGame");
        result = AddScreen<SceneResult>(holder, "SceneResult");
        if (withStart) manager->SetStartScene(lobby);
    }

    static bool Shown(const KScene* scene) { return scene->GetSceneObject()->ActiveSelf(); }
};

// The lobby is already current before any frame, through its own enable hook. Asking for it
// therefore gives false and skips the callback, and the change that Start requests during the
// frames does the same.
TEST_F(SceneManagerTest, CreationLeavesOnlyTheStartScreenAndTheFirstFrameKeepsIt) {
    Build();
    EXPECT_EQ(KSceneManager::Instance(), manager);
    EXPECT_TRUE(Shown(lobby));
    EXPECT_FALSE(Shown(mainGame));
    EXPECT_FALSE(Shown(result));
    EXPECT_EQ(manager->Scenes().size(), 3u);
    EXPECT_EQ(manager->GetFirstScene(), lobby);

    int changed = 0;
    auto task = manager->ChangeScene(lobby, [&] { ++changed; });
    ASSERT_TRUE(task.IsDone());
    EXPECT_FALSE(task.Result());
    EXPECT_EQ(changed, 0);
    world.Frames(2);
    EXPECT_EQ(KScene::Current(), lobby);
    EXPECT_TRUE(Shown(lobby));
}

// With a null start screen no entry is spared in Awake, and Start requests nothing, so no screen
// ever becomes current.
TEST_F(SceneManagerTest, WithoutAStartScreenEveryScreenIsHidden) {
    Build(false);
    EXPECT_FALSE(Shown(lobby));
    EXPECT_FALSE(Shown(mainGame));
    EXPECT_FALSE(Shown(result));
    world.Tick();
    EXPECT_EQ(KScene::Current(), nullptr);
}

TEST_F(SceneManagerTest, ASwitchRunsTheOldDisableThenTheNewEnableThenTheCallback) {
    Build();
    world.Tick();
    // Drops what creation and the first frame recorded, leaving just the hooks of this change.
    s_hooks.clear();
    auto task = manager->ChangeScene<SceneMainGame>([&] { s_hooks.push_back("changed"); });
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.Result());
    EXPECT_EQ(s_hooks, (std::vector<std::string>{"SceneLobby disable", "SceneMainGame enable", "changed"}));
    EXPECT_EQ(manager->ActiveScene(), mainGame);
    EXPECT_FALSE(Shown(lobby));
    EXPECT_TRUE(Shown(mainGame));

    EXPECT_TRUE(manager->ChangeScene("SceneResult").Result());
    EXPECT_EQ(manager->ActiveScene(), result);
    EXPECT_FALSE(Shown(mainGame));
}

TEST_F(SceneManagerTest, AnUnknownNameOrNoScreenLogsNullSceneAndKeepsTheCurrentOne) {
    Build();
    world.Tick();
    int changed = 0;
    EXPECT_FALSE(manager->ChangeScene("NoSuchScreen", [&] { ++changed; }).Result());
    EXPECT_FALSE(manager->ChangeScene(static_cast<KScene*>(nullptr)).Result());
    // One error from each call: the unknown name turns into a null screen and meets the same check
    // as the explicit null.
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "NULL scene"), 2u);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(KScene::Current(), lobby);
    EXPECT_TRUE(Shown(lobby));
}

// The SceneResult component sits on an object called "Results". The generic form searches for
// "SceneResult", finds nothing and logs once, while the plain name "Results" reaches the same
// screen.
TEST_F(SceneManagerTest, TheGenericFormNeedsTheObjectToCarryTheClassName) {
    {
        engine::BuildScope build;
        engine::SceneObject* root = engine::CreateObject("KSceneManager");
        manager = root->AddComponent<KSceneManager>();
        lobby = AddScreen<SceneLobby>(root, "SceneLobby");
        result = AddScreen<SceneResult>(root, "Results");
    }
    EXPECT_TRUE(manager->ChangeScene<SceneLobby>().Result());
    EXPECT_FALSE(manager->ChangeScene<SceneResult>().Result());
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "NULL scene"), 1u);
    EXPECT_EQ(KScene::Current(), lobby);
    EXPECT_TRUE(manager->ChangeScene("Results").Result());
    EXPECT_EQ(KScene::Current(), result);
}

TEST_F(SceneManagerTest, ChangingToTheCurrentScreenShowsItAgainAfterOtherCodeHidIt) {
    Build();
    world.Tick();
    manager->ChangeScene<SceneMainGame>();
    mainGame->GetSceneObject()->SetActive(false);
    EXPECT_EQ(KScene::Current(), mainGame) << "hiding a screen by other means leaves it current";
    int changed = 0;
    // The screen is still current, so SwitchTo only activates it again and reports no change.
    EXPECT_FALSE(manager->ChangeScene<SceneMainGame>([&] { ++changed; }).Result());
    EXPECT_TRUE(Shown(mainGame));
    EXPECT_EQ(changed, 0);
}

// The callback runs last in SwitchTo, so its exception cannot undo the switch. ChangeScene catches
// it and hands back a faulted task; Result rethrows it, and Forget gets it logged.
TEST_F(SceneManagerTest, AFailingCallbackIsTheTasksErrorAfterTheSwitchHappened) {
    Build();
    world.Tick();
    auto task = manager->ChangeScene<SceneResult>([] { throw std::runtime_error("callback failed"); });
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), std::runtime_error);
    EXPECT_EQ(KScene::Current(), result);
    engine::Forget(task, "changing the screen");
    world.Tick();
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "callback failed"), 1u);
}

// Hierarchy order gives Twin, Twin, Other. The second Twin overwrites the first entry, leaving two
// entries with the second Twin in front. Awake hides only listed screens, so the one replaced
// stays visible.
TEST_F(SceneManagerTest, OfTwoScreensWithOneNameTheLaterInHierarchyOrderIsFound) {
    s_hooks.clear();
    KScene* first = nullptr;
    KScene* second = nullptr;
    {
        engine::BuildScope build;
        engine::SceneObject* root = engine::CreateObject("KSceneManager");
        manager = root->AddComponent<KSceneManager>();
        engine::SceneObject* group = engine::CreateObject("Group", root);
        first = AddScreen<SceneLobby>(group, "Twin");
        second = AddScreen<SceneMainGame>(root, "Twin");
        AddScreen<SceneResult>(root, "Other");
    }
    EXPECT_EQ(manager->FindScene("Twin"), second);
    EXPECT_EQ(manager->Scenes().size(), 2u);
    EXPECT_EQ(manager->GetFirstScene(), second) << "the replacement keeps the first entry's place";
    EXPECT_TRUE(Shown(first)) << "the replaced screen is no longer managed";
    EXPECT_FALSE(Shown(second));
}

TEST_F(SceneManagerTest, RemovingAScreenForgetsItAndDestroysItsObject) {
    Build();
    world.Tick();
    manager->RemoveScene(result);
    manager->RemoveScene(nullptr);
    // The objects are counted after a frame, so the check does not depend on Destroy taking effect
    // at once.
    world.Tick();
    EXPECT_EQ(manager->FindScene("SceneResult"), nullptr);
    EXPECT_EQ(engine::Engine::Current().FindObjectsOfType<SceneResult>(true).size(), 0u);
    EXPECT_FALSE(manager->ChangeScene<SceneResult>().Result());

    // This manager never woke, so its list is empty and GetFirstScene must return null without
    // reading a front entry.
    KSceneManager empty;
    EXPECT_EQ(empty.GetFirstScene(), nullptr);
}

TEST_F(SceneManagerTest, GroupsAreChildObjectsThatCanBeAttachedToAndCleared) {
    Build();
    world.Tick();
    engine::SceneObject* board = lobby->AddGroupObject("Board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Parent(), lobby->GetSceneObject());
    EXPECT_EQ(lobby->GetGroupObject("Board"), board);
    EXPECT_EQ(lobby->GetGroupObject("Nothing"), nullptr);

    engine::SceneObject* card = engine::CreateObject("Card");
    lobby->AttachToGroup("Board", card);
    EXPECT_EQ(card->Parent(), board);
    engine::SceneObject* loose = engine::CreateObject("Loose");
    lobby->AttachToGroup("Nothing", loose);
    // Attaching to a group that does not exist leaves the object without a parent.
    EXPECT_EQ(loose->Parent(), nullptr);

    // Taken before clearing, because a Ref can tell that its object is gone and a raw pointer
    // cannot. The card goes together with the board, being its child.
    engine::Ref<engine::SceneObject> boardRef(board);
    engine::Ref<engine::SceneObject> cardRef(card);
    lobby->ClearGroups();
    world.Tick();
    EXPECT_TRUE(boardRef.IsDestroyed());
    EXPECT_TRUE(cardRef.IsDestroyed());
    EXPECT_EQ(lobby->GetGroupObject("Board"), nullptr);
}

}  // namespace
}  // namespace K7v
