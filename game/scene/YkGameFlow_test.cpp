// The whole visit of a guest, driven headless through the buttons a pupil taps: the splash fades
// into the lobby, the guest picks grade 4, stage 2 and sub-stage 1, wins the round, leaves it to
// the sub-stage popup with the stars and the next lock opened, and replays from the rank screen.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkGameSceneBuilder.h"
#include "game/scene/YkLobbyBot.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageBot.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/screens/YkScene_Rank.h"
#include "game/screens/YkScene_Result.h"
#include "game/screens/YkSubStageInfo.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageItem.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Runs the splash and the game scene tick by tick in a headless world, with two bots doing the
// tapping. SetUp registers both scenes and loads the splash; the game scene's function runs later,
// when the splash hands over, and it is there that scene, stageBot and lobbyBot get their values.
// A test must therefore wait for the splash to end before it touches those three. The lobby bot
// chooses the round and holds a reference to the stage bot, which tells it that a round has been
// played.
class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        questions = scenetest::ShippedQuestions();
        // A fatal failure here also keeps the test body from running, so a missing cache shows up
        // as this one message and not as a string of later failures.
        ASSERT_FALSE(questions->Bytes.empty()) << "the build's question cache";
        // Fixed seeds here, in the world and in the stage bot make a run repeatable.
        KUtil::SeedRandom(5);
        // The quizzes are static and outlive a test, so what one test left there would otherwise
        // be seen by the next.
        YkNetDataCenter::Quizzes.clear();
        auto& engine = world.Engine();
        engine.RegisterScene(YkGameSceneBuilder::SplashSceneName, YkGameSceneBuilder::BuildSplash);
        engine.RegisterScene(YkGameSceneBuilder::GameSceneName, [this] {
            scene = YkGameSceneBuilder::Build(questions);
            stageBot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
            stageBot->Seed(5);
            for (size_t i = 0; i < scene.Stage.Items.size(); ++i) stageBot->Items[i] = scene.Stage.Items[i];
            stageBot->Then = YkStageBot::eResultButton::Exit;
            lobbyBot = engine::CreateObject("YkLobbyBot")->AddComponent<YkLobbyBot>();
            lobbyBot->Grade = 4;
            lobbyBot->Stage = 2;
            lobbyBot->SubStage = 1;
            lobbyBot->StageBot = stageBot;
        });
        engine.LoadScene(YkGameSceneBuilder::SplashSceneName);
    }

    // Ticks until `done` holds, at most `seconds` of game time; false when it never did.
    template <class F>
    bool RunUntil(F done, double seconds) {
        // A tick counts as a sixtieth of a second, so 5.0 seconds allow 300 ticks. The condition
        // is tested before a tick and once more after the last one, so a state reached on tick 300
        // still counts.
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (done()) return true;
            world.Tick();
        }
        return done();
    }

    // Declared first, so the engine exists before the members below and is destroyed after them.
    yktest::World world{5};
    engine::TextAssetPtr questions;
    YkGameScene scene;
    YkStageBot* stageBot = nullptr;
    YkLobbyBot* lobbyBot = nullptr;
};

TEST_F(GameFlowTest, AGuestWinsASubStageAndComesBackToItsPopupWithTheStarsAndTheNextOneOpen) {
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "splash");
    world.Advance(1.0);
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "splash") << "the picture holds a moment";
    ASSERT_TRUE(RunUntil([] { return YkLobbyBot::VisibleScreen() != "splash"; }, 5.0));
    // The splash is gone as soon as its fader is; one more tick lets the new scene open its first
    // screen.
    world.Tick();
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "login") << "a pupil arrives signed out";
    ASSERT_NE(scene.Lobby, nullptr);
    EXPECT_EQ(KScene::Current(), scene.Lobby);

    ASSERT_TRUE(RunUntil([] { return YkLobbyBot::VisibleScreen() == "game"; }, 10.0));
    EXPECT_TRUE(YkNetDataCenter::IsGuest);
    EXPECT_EQ(YkNetDataCenter::Grade, eGrade::Es4);
    EXPECT_EQ(YkNetDataCenter::Stage, 2);
    EXPECT_EQ(YkNetDataCenter::SubStage, 1);

    ASSERT_TRUE(RunUntil([this] { return lobbyBot->Done(); }, 400.0));
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "substage");
    EXPECT_TRUE(scene.Stage.MainGame->RunRecord().Success);
    EXPECT_EQ(KScene::Current(), scene.Lobby);
    // The grade is the index as it stands, while stage and sub-stage count from zero: [4][1] is
    // grade 4, stage 2, and row[0] is its sub-stage 1.
    const auto& row = YkNetDataCenter::StageInfos[4][1];
    EXPECT_EQ(row[0]->StarCount, 3);
    EXPECT_FALSE(row[1]->IsLock);
    EXPECT_TRUE(row[2]->IsLock);
    // The buttons show the refilled catalogue.
    YkSubStageInfo* first = scene.Lobby->SubStage.StageInfos[0].Get();
    YkSubStageInfo* second = scene.Lobby->SubStage.StageInfos[1].Get();
    YkSubStageInfo* third = scene.Lobby->SubStage.StageInfos[2].Get();
    for (const auto& star : first->StarImages) EXPECT_EQ(star->Color().g, 1.0f);
    EXPECT_TRUE(second->Button->IsInteractable());
    EXPECT_FALSE(third->Button->IsInteractable());

    // Again, to the result panel this time, and from its rank screen the round is played anew.
    engine::DestroyImmediate(&stageBot->Owner());
    // A fresh bot has seen no result yet. The lobby bot still refers to the destroyed one, which
    // does no harm because it is done and its Update returns at once.
    stageBot = engine::CreateObject("YkStageBot2")->AddComponent<YkStageBot>();
    for (size_t i = 0; i < scene.Stage.Items.size(); ++i) stageBot->Items[i] = scene.Stage.Items[i];
    stageBot->Then = YkStageBot::eResultButton::Rank;
    ASSERT_TRUE(YkLobbyBot::Press(scene.Lobby->Owner().Find("Popup_SubStageSelect/Panel/SubStage1")));
    ASSERT_TRUE(RunUntil([] { return YkLobbyBot::VisibleScreen() == "rank"; }, 400.0));
    auto* rank = dynamic_cast<YkScene_Rank*>(scene.Stage.Root->Scene_Rank());
    ASSERT_NE(rank, nullptr);
    ASSERT_TRUE(rank->Setting.Replay && rank->Setting.Replay->Owner().ActiveSelf()) << "offered from the result";
    // No tick runs between these two calls and the checks, so the new round's timer still stands
    // at its initial value.
    rank->Setting.Replay->OnClick.Invoke();
    rank->OnClick_Back();
    EXPECT_EQ(scene.Stage.MainGame->State.CorrectCount, 0);
    EXPECT_EQ(scene.Stage.MainGame->State.Timer, YkScene_MainGame::NState::InitTimer);
}

TEST_F(GameFlowTest, TheLobbyButtonOfTheStageReturnsToTheFirstPage) {
    ASSERT_TRUE(RunUntil([] { return YkLobbyBot::VisibleScreen() == "game"; }, 20.0));
    // With both bots asleep, nobody answers or taps while the test itself leaves the round.
    lobbyBot->Owner().SetActive(false);
    stageBot->Owner().SetActive(false);
    world.Advance(4.0);
    scene.Stage.MainGame->OnClick_Lobby();
    world.Tick();
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "lobby");
    EXPECT_EQ(YkNetDataCenter::Stage, 0);
    EXPECT_FALSE(scene.Lobby->IsSelect()) << "the lobby takes taps again";
}

}  // namespace
}  // namespace K7v::Yolkara
