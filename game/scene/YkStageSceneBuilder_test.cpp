// The built stage scene with the shipped questions: the main game opens with its countdown, a
// bot plays it to the result panel, and the panel's replay and rank buttons lead on.
#include "game/scene/YkStageSceneBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "engine/assets/ContentFolders.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KScene.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkNetDataCenter.h"
#include "game/content/YkNetData_StageInfo.h"
#include "game/scene/YkStageBot.h"
#include "game/screens/YkScene_Result.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

engine::TextAssetPtr Questions() {
    std::ifstream in(std::string(YK_BINARY_DIR) + "/assets/QuestionTable.bytes", std::ios::binary);
    auto asset = std::make_shared<engine::TextAsset>();
    asset->Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return asset;
}

class StageSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        KUtil::SeedRandom(5);
        auto questions = Questions();
        ASSERT_FALSE(questions->Bytes.empty()) << "the build's question cache";
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build(Choice(), questions);
        bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        bot->Mode = YkStageBot::eMode::Idle;
        bot->Seed(5);
        for (size_t i = 0; i < scene.Items.size(); ++i) bot->Items[i] = scene.Items[i];
        world.Tick();
    }
    virtual YkStageChoice Choice() const { return {4, 2, 3}; }
    YkScene_Result* Result() const {
        return dynamic_cast<YkScene_Result*>(scene.MainGame->GuiSetting.YkScene_Result.Get());
    }
    // Plays until the result panel shows, at most `seconds` of game time.
    bool PlayToResult(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !scene.MainGame->IsResultShown(); ++i) world.Tick();
        return scene.MainGame->IsResultShown();
    }

    yktest::World world{5};
    YkStageScene scene;
    YkStageBot* bot = nullptr;
};

TEST_F(StageSceneTest, MainGameOpensWithItsCountdown) {
    EXPECT_TRUE(scene.MainGame->IsActiveAndEnabled());
    EXPECT_EQ(YkNetDataCenter::Grade, eGrade::Es4);
    EXPECT_TRUE(YkNetDataCenter::IsGuest);
    EXPECT_NE(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
    EXPECT_FALSE(YkStageQuizBlock::s_canClick);
    EXPECT_TRUE(scene.MainGame->GuiSetting.IgnoreInputPanel->ActiveSelf());
    ASSERT_GT(scene.Board->Blocks().size(), 0u);
    world.Advance(10.0);
    EXPECT_EQ(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
    EXPECT_FALSE(scene.MainGame->GuiSetting.IgnoreInputPanel->ActiveSelf());
    EXPECT_LT(scene.MainGame->State.Timer, 300.0f);
    EXPECT_EQ(scene.MainGame->GuiSetting.Timer->GetText(), YkScene_MainGame::TimerText(scene.MainGame->State.Timer));
}

TEST_F(StageSceneTest, BotWinsAndTheResultPanelKeepsTheStarsAndUnlocks) {
    bot->Mode = YkStageBot::eMode::Win;
    ASSERT_TRUE(PlayToResult(200.0));
    const YkScene_MainGame& game = *scene.MainGame;
    EXPECT_TRUE(game.RunRecord().Success);
    EXPECT_EQ(game.State.CorrectCount, 20);
    EXPECT_GT(YkStageItem::UseItemCount, 0);
    EXPECT_EQ(game.GuiSetting.ResultScore->GetText(), std::to_string(game.State.Score));
    EXPECT_EQ(game.GuiSetting.ResultUseItemCount->GetText(), std::to_string(YkStageItem::UseItemCount));
    const auto& row = YkNetDataCenter::StageInfos[4][1];
    EXPECT_EQ(row[2]->StarCount, 3);
    EXPECT_FALSE(row[3]->IsLock);
}

TEST_F(StageSceneTest, ReplayFromTheResultStartsAgainWithACountdown) {
    bot->Mode = YkStageBot::eMode::Miss;
    scene.MainGame->State.Timer = 20.0f;
    ASSERT_TRUE(PlayToResult(60.0));
    EXPECT_FALSE(scene.MainGame->RunRecord().Success);
    EXPECT_EQ(scene.MainGame->State.Score, 0);
    EXPECT_EQ(YkNetDataCenter::StageInfos[4][1][2]->StarCount, 0);
    Result()->OnClick_Replay();
    world.Tick();
    EXPECT_FALSE(scene.MainGame->IsResultShown());
    EXPECT_FLOAT_EQ(scene.MainGame->State.Timer, 300.0f);
    EXPECT_NE(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
}

TEST_F(StageSceneTest, RankFromTheResultOpensTheRankScreen) {
    scene.MainGame->State.Timer = 12.0f;
    ASSERT_TRUE(PlayToResult(60.0));
    Result()->OnClick_Rank();
    world.Tick();
    KScene* rank = scene.Root->Scene_Rank();
    ASSERT_NE(rank, nullptr);
    EXPECT_TRUE(rank->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(Result()->IsSelectButton()) << "the panel's buttons answer again";
}

// With the rasterised art mounted, the screen finds every picture it names, and every control
// it offers is large enough for a child's finger.
TEST(StageSceneArt, EveryPictureLoadsAndEveryButtonIsAFingerWide) {
    yktest::World world{5};
    ASSERT_GT(engine::MountContent(), 0u);
    ASSERT_TRUE(engine::Resources::Exists("Art/stage/background")) << "the art is rasterised by yk_art";
    KUtil::SeedRandom(5);
    YkNetDataCenter::Quizzes.clear();
    YkStageScene scene = YkStageSceneBuilder::Build({5, 3, 4}, Questions());
    world.Tick();
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "is missing"), 0u);
    const std::vector<engine::Button*> buttons = engine::FindObjectsOfType<engine::Button>(true);
    ASSERT_FALSE(buttons.empty());
    for (const engine::Button* b : buttons) {
        const engine::Rect r = b->GetSceneObject()->GetRectTransform()->GetRect();
        EXPECT_GE(r.width, 96.0f) << b->GetSceneObject()->Name();
        EXPECT_GE(r.height, 96.0f) << b->GetSceneObject()->Name();
    }
    for (const YkStageItem* item : scene.Items) {
        ASSERT_NE(item, nullptr);
        EXPECT_NE(item->ItemDurationImage.Get()->GetSprite(), nullptr) << "the cool-down cover is drawn";
    }
    EXPECT_EQ(scene.MainGame->GuiSetting.FeverVignetting.size(), 4u) << "one glow per screen edge";
    EXPECT_NE(scene.MainGame->GuiSetting.FeverFever.Get()->GetTexture(), nullptr) << "the fever strip scrolls a picture";
}

// Sub-stage 7 freezes blocks with ice: the bot wins without ever selecting a frozen one.
class IceStageSceneTest : public StageSceneTest {
protected:
    YkStageChoice Choice() const override { return {5, 2, 7}; }
};

TEST_F(IceStageSceneTest, BotNeverSelectsAFrozenBlock) {
    bot->Mode = YkStageBot::eMode::Win;
    int frozenSeen = 0;
    for (int i = 0; i < 200 * 60 && !scene.MainGame->IsResultShown(); ++i) {
        world.Tick();
        for (const auto& ref : scene.Board->Blocks()) {
            const YkStageQuizBlock* b = ref.Get();
            if (!b || !b->BlockData() || b->BlockData()->BlockType != eBlockType::Ice) continue;
            ++frozenSeen;
            ASSERT_FALSE(b->IsSelected()) << "frame " << i;
        }
    }
    EXPECT_GT(frozenSeen, 0) << "the boards held ice";
    EXPECT_TRUE(scene.MainGame->RunRecord().Success);
}

}  // namespace
}  // namespace K7v::Yolkara
