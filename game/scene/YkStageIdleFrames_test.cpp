// A round left alone on a window's renderer: the screen is drawn again only when something on it
// changed, so a still board between two ticks of the clock costs no frame, while a tap's effects
// and the clock's digits still reach the screen. Presents are counted off screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRenderSystem.h"
#include "game/scene/YkSceneOffscreenStage.h"
#include "game/scene/YkStageBot.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"

namespace K7v::Yolkara {
namespace {

class StageIdleFrames : public scenetest::OffscreenStage {
protected:
    void SetUp() override {
        OffscreenStage::SetUp();
        if (HasFatalFailure()) return;
        auto& render = engine::UiRenderSystem::Current();
        render.SkipUnchangedFrames = true;
        bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        bot->Mode = YkStageBot::eMode::Idle;
        bot->Seed(5);
        // The opening fade and the countdown move every frame; they are not what is measured.
        render.SetDrawing(false);
        for (int i = 0; i < 20 * 60 && scene.MainGame->State.Timer > YkRound::NState::InitTimer - 1.0f; ++i)
            world.Tick();
        ASSERT_LT(scene.MainGame->State.Timer, YkRound::NState::InitTimer - 1.0f) << "the clock runs";
        ASSERT_TRUE(YkStageQuizBlock::s_canClick) << "the board takes taps";
        world.Advance(2.0);  // the first board settles
        // The egg and the dinosaurs rock and breathe all round long; held still here, so that
        // what is left moving is the clock alone.
        for (engine::Animator* animator : engine::FindObjectsOfType<engine::Animator>()) animator->SetEnabled(false);
        // The fever gauge drains by a hair every few seconds, a pixel now and then; emptied, it
        // stays still.
        scene.MainGame->Fever.Rate = 0.0f;
        for (engine::Image* gauge :
             {scene.MainGame->GuiSetting.FeverMainGuage.Get(), scene.MainGame->GuiSetting.FeverTrackingGuage.Get()})
            if (gauge) gauge->SetFillAmount(0.0f);
        render.SetDrawing(true);
    }
    // Presents during `seconds` of frames.
    int64_t PresentsOver(double seconds) {
        const int64_t before = renderer->FramesPresented();
        world.Advance(seconds);
        return renderer->FramesPresented() - before;
    }

    YkStageBot* bot = nullptr;
};

TEST_F(StageIdleFrames, AStillBoardIsDrawnOnlyWhenTheClockTicks) {
    PresentsOver(1.0);  // the first frame drawn, and whatever was still settling
    const int64_t presents = PresentsOver(5.0);
    EXPECT_EQ(presents, 5) << "of 300 frames, only the five where the clock's digits changed";
}

TEST_F(StageIdleFrames, ALostWindowAndATappedCardAreDrawn) {
    PresentsOver(1.0);
    auto& render = engine::UiRenderSystem::Current();
    int64_t before = renderer->FramesPresented();
    render.Invalidate();
    world.Tick();
    EXPECT_EQ(renderer->FramesPresented(), before + 1) << "the window lost its pixels";
    world.Tick();
    EXPECT_EQ(renderer->FramesPresented(), before + 1) << "nothing changed since";

    YkStageQuizBlock* block = scene.Board->Blocks().front().Get();
    ASSERT_NE(block, nullptr);
    before = renderer->FramesPresented();
    block->OnClick_Item();
    world.Tick();
    EXPECT_EQ(renderer->FramesPresented(), before + 1) << "a pressed card shows its selection at once";
}

TEST_F(StageIdleFrames, TheBreathingEggIsDrawnInItsCornerOnly) {
    for (engine::Animator* animator : engine::FindObjectsOfType<engine::Animator>(true)) animator->SetEnabled(true);
    auto& render = engine::UiRenderSystem::Current();
    PresentsOver(0.5);
    const int64_t drawn = render.DrawnFrames();
    const int64_t parts = render.PartFrames();
    PresentsOver(2.0);
    EXPECT_GT(render.DrawnFrames() - drawn, 20) << "the egg rocks and breathes";
    EXPECT_GE(render.PartFrames() - parts, render.DrawnFrames() - drawn - 1)
        << "and only its corner is drawn again, but for one whole frame that keeps the still screen under it";
}

}  // namespace
}  // namespace K7v::Yolkara
