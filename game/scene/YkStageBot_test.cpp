// The bot's chosen moments: an item pressed at a time waits until the item takes the press, and
// the result panel's button is pressed once the panel has been open a while.
#include "game/scene/YkStageBot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/Engine.h"
#include "framework/runtime/KScene.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Each test gets its own built stage and bot, and moves time by hand through the world. SetUp
// already runs one tick, so a test sets the bot's mode and planned moments on a round that has
// begun.
class BotMomentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::TextAssetPtr questions = scenetest::ShippedQuestions();
        // A fatal failure here ends SetUp and keeps the test body from running, so no test reaches
        // a null bot.
        ASSERT_FALSE(questions->Bytes.empty()) << "the build's question cache";
        KUtil::SeedRandom(9);
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build({3, 1, 1}, questions);
        bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        bot->Seed(9);
        // Both sides keep the same index, so the 2 in an item press and scene.Items[2] mean the
        // same item.
        for (size_t i = 0; i < scene.Items.size(); ++i) bot->Items[i] = scene.Items[i];
        world.Tick();
    }
    // The argument is a point on the engine's clock, not a length of time: a moment already past
    // runs no tick. There is no frame limit, so the clock must be advancing.
    void RunUntil(double seconds) {
        while (engine::Engine::Current().TimeSinceStart() < seconds) world.Tick();
    }

    // Declared first, so it is constructed before the scene and destroyed after it.
    yktest::World world{9};
    YkStageScene scene;
    YkStageBot* bot = nullptr;
};

TEST_F(BotMomentsTest, AnItemPressWaitsUntilTheItemTakesIt) {
    bot->Mode = YkStageBot::eMode::Idle;
    bot->UseOwnItems = false;
    // The first falls in the countdown, when taps are refused; the second comes while the
    // first one's cool-down runs.
    bot->ItemPresses = {{2, 1.0}, {2, 2.0}, {1, 3.0}};
    // All three planned times have passed by 3.5, so a count of zero shows the presses held back,
    // not merely not yet due.
    RunUntil(3.5);
    ASSERT_NE(engine::FindObjectOfType<YkStageCountDown>(), nullptr) << "still counting down";
    EXPECT_EQ(YkStageItem::UseItemCount, 0);
    for (int i = 0; i < 20 * 60 && !YkStageQuizBlock::s_canClick; ++i) world.Tick();
    // The loop may stop on a tick where the bot ran before the flag was raised; one more gives it
    // a frame with taps allowed.
    world.Tick();
    EXPECT_TRUE(scene.Board->IsActiveHint) << "pressed at the first frame that allows it";
    // Three presses are due but two are taken: the second press of item 2 waits for its cool-down
    // without holding up item 1 behind it.
    EXPECT_EQ(YkStageItem::UseItemCount, 2) << "the hint and the stop timer";
    EXPECT_TRUE(scene.MainGame->State.IsStopTimer);
    world.Advance(scene.Items[2]->CoolTime + 1.0);
    EXPECT_EQ(YkStageItem::UseItemCount, 3) << "the second hint after the cool-down";
    EXPECT_TRUE(bot->ItemPresses.empty());
}

// The pause and help buttons at a moment of game time: held through the countdown, pressed at
// the first frame that takes taps, once, and the clock stops with the card open.
TEST_F(BotMomentsTest, ThePauseAndHelpButtonsArePressedOnceTapsAreTaken) {
    bot->Mode = YkStageBot::eMode::Idle;
    for (const bool help : {false, true}) {
        SCOPED_TRACE(help ? "help" : "pause");
        engine::SceneObject* card =
            (help ? scene.MainGame->GuiSetting.HelpPopup : scene.MainGame->GuiSetting.PausePopup).Get();
        ASSERT_NE(card, nullptr);
        (help ? bot->HelpAt : bot->PauseAt) = engine::Engine::Current().TimeSinceStart() + 0.5;
        // In the first pass the chosen moment, half a second ahead, still falls in the countdown,
        // so the press has to wait for taps.
        for (int i = 0; i < 20 * 60 && !card->ActiveSelf(); ++i) world.Tick();
        ASSERT_TRUE(card->ActiveSelf());
        EXPECT_TRUE(YkStageQuizBlock::s_canClick) << "never before taps are taken";
        EXPECT_FLOAT_EQ(engine::Engine::Current().TimeScale(), 0.0f);
        EXPECT_LT(help ? bot->HelpAt : bot->PauseAt, 0.0) << "pressed once";
        // Both passes share one stage, so the card must be closed and the clock restarted before
        // the help button's turn.
        scene.MainGame->Onclick_Continue();
        world.Tick();
        EXPECT_FALSE(card->ActiveSelf());
    }
}

TEST_F(BotMomentsTest, TheResultButtonIsPressedOnceAfterThePanelOpens) {
    bot->Mode = YkStageBot::eMode::Win;
    bot->Then = YkStageBot::eResultButton::Rank;
    for (int i = 0; i < 200 * 60 && !scene.MainGame->IsResultShown(); ++i) world.Tick();
    ASSERT_TRUE(scene.MainGame->IsResultShown());
    KScene* rank = scene.Root->Scene_Rank();
    ASSERT_NE(rank, nullptr);
    // The two advances bracket the press: not yet at 0.5 seconds, done by 1.5.
    world.Advance(0.5);
    EXPECT_FALSE(rank->GetSceneObject()->ActiveSelf()) << "the panel shows first";
    world.Advance(1.0);
    EXPECT_TRUE(rank->GetSceneObject()->ActiveSelf());
    // Closed by hand so that a second press would show as the panel opening again.
    rank->GetSceneObject()->SetActive(false);
    world.Advance(3.0);
    EXPECT_FALSE(rank->GetSceneObject()->ActiveSelf()) << "pressed once only";
}

TEST_F(BotMomentsTest, AReplayedRoundIsWonWithItemsAgain) {
    bot->Mode = YkStageBot::eMode::Win;
    bot->Then = YkStageBot::eResultButton::Replay;
    for (int i = 0; i < 200 * 60 && !scene.MainGame->IsResultShown(); ++i) world.Tick();
    ASSERT_TRUE(scene.MainGame->IsResultShown());
    world.Advance(1.5);
    // Were the old result still shown, the loop below would end at once and the first round would
    // be checked twice.
    ASSERT_FALSE(scene.MainGame->IsResultShown()) << "replayed";
    // The replay starts the count from zero, so the final check counts only items used in the
    // second round.
    EXPECT_EQ(YkStageItem::UseItemCount, 0);
    for (int i = 0; i < 200 * 60 && !scene.MainGame->IsResultShown(); ++i) world.Tick();
    ASSERT_TRUE(scene.MainGame->IsResultShown());
    EXPECT_TRUE(scene.MainGame->RunRecord().Success);
    EXPECT_GT(YkStageItem::UseItemCount, 0);
}

}  // namespace
}  // namespace K7v::Yolkara
