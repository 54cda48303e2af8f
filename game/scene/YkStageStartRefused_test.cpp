// A stage whose question pool is too small for its boards: the stage never starts, the pupil is
// told, and a bot that ends its run with the round ends it at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/ContentFolders.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkStageBot.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// A cache whose grade 3 stage 1 holds `count` questions: a 3 x 3 board takes 5.
engine::TextAssetPtr CacheWith(int32_t count) {
    std::string bytes;
    {
        YkDataInfoManager manager;
        for (int32_t i = 0; i < count; ++i) {
            auto q = std::make_shared<YkDataInfo_Question>();
            q->Grade = 3;
            q->Stage = 1;
            q->Question = std::to_string(i + 1) + " + 1";
            manager.Add(std::move(q));
        }
        bytes = manager.WriteAllBinaryDataInfos();
    }
    auto asset = std::make_shared<engine::TextAsset>();
    asset->Bytes.assign(bytes.begin(), bytes.end());
    return asset;
}

class StageStartRefused : public ::testing::Test {
protected:
    void Open(int32_t questions) {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        KUtil::SeedRandom(3);
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build({3, 1, 1}, CacheWith(questions));
        bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        bot->Mode = YkStageBot::eMode::Win;
        bot->QuitWhenFinished = true;
        bot->Seed(3);
        // Well past the countdown and the opening fade.
        for (int i = 0; i < 15 * 60 && !engine::Engine::Current().QuitRequested(); ++i) world.Tick();
    }
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }
    bool PopupShown() const {
        engine::SceneObject* popup = scene.MainGame->GuiSetting.LoadErrorPopup.Get();
        return popup && popup->ActiveInHierarchy();
    }

    yktest::World world{3};
    YkStageScene scene;
    YkStageBot* bot = nullptr;
};

TEST_F(StageStartRefused, TooFewQuestionsNeverStartsTheClockAndTellsThePupil) {
    // YK_SHOT_DIR keeps a picture of what the pupil sees.
    std::string error;
    auto renderer = engine::SdlRenderer::Offscreen(960, 540, error);
    ASSERT_TRUE(renderer) << error;
    engine::UiRenderSystem::Current().SetRenderer(renderer.get());
    Open(4);
    // Past the opening fade, which uncovers the message and starts nothing.
    world.Advance(3.0);
    if (const char* dir = std::getenv("YK_SHOT_DIR")) renderer->SavePng(std::string(dir) + "/stage_refused.png");
    EXPECT_EQ(scene.MainGame->StartError(), "grade 3 stage 1: 4 questions, its 3 x 3 boards need 5");
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(scene.Board->QuizCount(), 0);
    EXPECT_TRUE(scene.Board->Blocks().empty());
    EXPECT_EQ(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
    EXPECT_FALSE(YkStageQuizBlock::s_canClick);
    EXPECT_FLOAT_EQ(scene.MainGame->State.Timer, YkScene_MainGame::NState::InitTimer);
    EXPECT_FALSE(scene.MainGame->RunRecord().Finished);
    EXPECT_TRUE(engine::Engine::Current().QuitRequested());
}

TEST_F(StageStartRefused, EnoughQuestionsForOneBoardStartTheRound) {
    Open(5);
    EXPECT_EQ(scene.MainGame->StartError(), "");
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(scene.Board->QuizCount(), 15);
    EXPECT_LT(scene.MainGame->State.Timer, YkScene_MainGame::NState::InitTimer);
}

}  // namespace
}  // namespace K7v::Yolkara
