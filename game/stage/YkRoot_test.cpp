// The game root's start-up: the question table from the cache bytes, the instance, the window
// template path, the nine board rules and the switch to the start screen; the note pad buttons.
#include "game/stage/YkRoot.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "framework/runtime/KSceneManager.h"
#include "framework/services/KWindow_base.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/stage/YkStageQuizData.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Checks the root's start-up and note pad buttons in a small world built for each test. Build
// makes a scene manager, two screens and a root whose settings are filled in before its Awake
// runs; CacheOf supplies question bytes written by the real table writer. After Build the effects
// of Awake can be checked, and one Tick then brings up the start screen.
class RootTest : public ::testing::Test {
protected:
    // A scene manager with two screens, none shown, and the root after it.
    YkRoot* Build(engine::TextAssetPtr cache, std::string startScene = "YkScene_Lobby") {
        // Awake needs the settings assigned below, after AddComponent, so start-up is held back
        // while this scope is open.
        engine::BuildScope build;
        engine::SceneObject* managerObject = engine::CreateObject("KSceneManager");
        manager = managerObject->AddComponent<KSceneManager>();
        lobby = engine::CreateObject("YkScene_Lobby", managerObject)->AddComponent<KScene>();
        other = engine::CreateObject("YkScene_Rank", managerObject)->AddComponent<KScene>();
        root = engine::CreateObject("YkRoot")->AddComponent<YkRoot>();
        root->GameSetting.DataInfoJson = std::move(cache);
        root->GameSetting.StartScene = std::move(startScene);
        root->Manager.SceneManager = manager;
        // Whatever the scene says, the root fills in its own rules.
        for (auto& rule : root->StageSetting) rule = {true, true, true};
        return root;
    }

    // Every question gets grade 4, so the loaded table has a single grade key holding as many
    // entries as were asked for.
    static engine::TextAssetPtr CacheOf(int questions) {
        YkDataInfoManager source;
        for (int i = 0; i < questions; ++i) {
            auto q = std::make_shared<YkDataInfo_Question>();
            q->Grade = 4;
            q->Stage = 2;
            q->QuestionType = eQuestionType::Int;
            q->Question = std::to_string(i) + "+1";
            source.Add(std::move(q));
        }
        const std::string bytes = source.WriteAllBinaryDataInfos();
        auto asset = std::make_shared<engine::TextAsset>();
        asset->Bytes.assign(bytes.begin(), bytes.end());
        return asset;
    }

    yktest::World world;
    KSceneManager* manager = nullptr;
    KScene* lobby = nullptr;
    KScene* other = nullptr;
    YkRoot* root = nullptr;
};

TEST_F(RootTest, StartsUpAndOpensTheStartScreenBeforeTheFirstFrame) {
    Build(CacheOf(3));
    EXPECT_EQ(YkRoot::Instance(), root);
    EXPECT_EQ(KWindow_base::GuiPath, "Assets/Data/04. Yolkara/02. Gui/Prefabs/");
    ASSERT_EQ(YkDataInfoManager::QuestionDatas().count(4), 1u);
    EXPECT_EQ(YkDataInfoManager::QuestionDatas().at(4).size(), 3u);
    // The table and instance are there already, but no screen is: the switch belongs to Start,
    // which has not run yet.
    EXPECT_FALSE(lobby->Owner().ActiveSelf());

    world.Tick();
    EXPECT_TRUE(lobby->Owner().ActiveSelf());
    EXPECT_EQ(KScene::Current(), lobby);
    EXPECT_FALSE(other->Owner().ActiveSelf());
}

TEST_F(RootTest, StartScreenIsTheOneTheSettingsName) {
    // Names a screen other than the default, so a root that ignored the setting would open the
    // lobby and fail here.
    Build(CacheOf(1), "YkScene_Rank");
    world.Tick();
    EXPECT_EQ(KScene::Current(), other);
    EXPECT_FALSE(lobby->Owner().ActiveSelf());
}

TEST_F(RootTest, UnusableCacheIsLoggedAndStartUpGoesOn) {
    auto junk = std::make_shared<engine::TextAsset>();
    junk->Bytes = {'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 'c', 'h', 'e'};
    Build(junk);
    // The bytes are present but cannot be read as a table, so this is the error caught from the
    // loader, not a missing asset. The lines below show that the steps after the catch still ran.
    EXPECT_GT(world.Log().Count(engine::LogLevel::Error, "DataInfoJson"), 0u);
    EXPECT_EQ(YkRoot::Instance(), root);
    world.Tick();
    EXPECT_EQ(KScene::Current(), lobby);
}

TEST_F(RootTest, FillsTheNineBoardRules) {
    Build(CacheOf(1));
    for (int32_t subStage = 1; subStage <= 9; ++subStage) {
        // Sub-stages count from 1 and the table from 0. Expected are no extras on 1, trap blocks
        // alone on 2 and 3, and trap and ice blocks from 4 to 9. Build had set every flag to true,
        // so a false here proves that Awake overwrote the table.
        const NStageSetting& rule = root->StageSetting[static_cast<size_t>(subStage - 1)];
        EXPECT_FALSE(rule.UseBlockShuffle) << subStage;
        EXPECT_EQ(rule.UseTrapBlock, subStage >= 2) << subStage;
        EXPECT_EQ(rule.UseIceBlock, subStage >= 4) << subStage;
    }
    // Boards are built under the root's table from now on.
    root->StageSetting[0].UseIceBlock = true;
    // Selects the first entry, whose ice flag is false by default. Reading true back shows that
    // the rule lookup goes to the root's own table and not to a copy taken at start-up.
    YkNetDataCenter::SubStage = 1;
    EXPECT_TRUE(CurrentStageSetting().UseIceBlock);
}

TEST_F(RootTest, SeparatorsAreTheFourOperators) {
    // Fixes the order as well as the characters, since the operators are reached by index.
    EXPECT_EQ(YkRoot::Separator[0], u'+');
    EXPECT_EQ(YkRoot::Separator[1], u'-');
    EXPECT_EQ(YkRoot::Separator[2], u'\u00D7');
    EXPECT_EQ(YkRoot::Separator[3], u'\u00F7');
}

TEST_F(RootTest, NotePadHidesTheTutorialPointersWhileOpen) {
    Build(CacheOf(1));
    engine::SceneObject* paint = engine::CreateObject("Paint");
    paint->SetActive(false);
    engine::SceneObject* paintActing = engine::CreateObject("PaintActing");
    engine::SceneObject* brushActing = engine::CreateObject("BrushActing");
    root->Paint = paint;
    // The pointers are static members, not part of one root, so they are registered on the class.
    YkRoot::s_tutorialPaintActing = paintActing;
    YkRoot::s_tutorialBrushActing = brushActing;
    root->OnClick_OpenPaint();
    EXPECT_TRUE(paint->ActiveSelf());
    EXPECT_FALSE(paintActing->ActiveSelf());
    EXPECT_FALSE(brushActing->ActiveSelf());
    root->OnClick_ClosePaint();
    EXPECT_FALSE(paint->ActiveSelf());
    EXPECT_TRUE(paintActing->ActiveSelf());
    EXPECT_TRUE(brushActing->ActiveSelf());
}

}  // namespace
}  // namespace K7v::Yolkara
