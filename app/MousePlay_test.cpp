// A sub-stage played with the mouse in a window: SDL button events at the pixel centres of the
// cards and buttons go through the window's event pump, as in the game's window loop, from the
// countdown to the result panel and on to the rank screen and a replay, at two window shapes
// and on a high-density display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/GameContent.h"
#include "engine/assets/ContentFolders.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlWindow.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "framework/runtime/KScene.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/screens/YkScene_Rank.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "game/stage/YkStageQuizData.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

struct WindowSize {
    int Width;
    int Height;
    int Density;  // output pixels per window point: 2 on a high-density display
};

class MousePlay : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        engine::MountContent(yktest::BuiltContent());
        KUtil::SeedRandom(7);
        YkNetDataCenter::Quizzes.clear();
        std::string error;
        engine::TextAssetPtr questions =
            yolkara::app::LoadQuestionCache(std::string(YK_BINARY_DIR) + "/assets/QuestionTable.bytes", error);
        ASSERT_TRUE(questions) << error;
        // As `yolkara --stage 5 3 4` builds it for a window: with sound, leaving ends the program.
        scene = YkStageSceneBuilder::Build({5, 3, 4}, questions, true);
        YkScene_MainGame::s_quitOnLeave = true;
        ASSERT_TRUE(window.Open("mouse play", GetParam().Width, GetParam().Height, false)) << window.Error();
        int w = 0;
        int h = 0;
        window.Size(w, h);
        ASSERT_EQ(w, GetParam().Width);
        // The game sizes its screen from the renderer's output, in pixels; events come in points.
        engine::Screen::SetSize(w * GetParam().Density, h * GetParam().Density);
        Frame();
    }

    void Frame() {
        ASSERT_TRUE(window.PumpEvents());
        world.Tick();
    }
    void Frames(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) Frame();
    }

    // The window point (y down) at the centre of what is drawn for `object`.
    static SDL_Point Pixel(const engine::SceneObject& object) {
        engine::Vector3 c[4];
        object.GetRectTransform()->GetWorldCorners(c);
        const float x = (c[0].x + c[2].x) * 0.5f;
        const float y = static_cast<float>(engine::Screen::Height()) - (c[0].y + c[2].y) * 0.5f;
        const auto density = static_cast<float>(GetParam().Density);
        return {static_cast<int>(x / density), static_cast<int>(y / density)};
    }
    void Click(const engine::SceneObject* object, const char* what) {
        ASSERT_NE(object, nullptr) << what;
        ASSERT_TRUE(object->ActiveInHierarchy()) << what;
        const SDL_Point p = Pixel(*object);
        ASSERT_TRUE(p.x >= 0 && p.x < GetParam().Width && p.y >= 0 && p.y < GetParam().Height)
            << what << " lies outside the window at " << p.x << "," << p.y;
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = 0;
            e.button.x = p.x;
            e.button.y = p.y;
            SDL_PushEvent(&e);
        }
        Frame();
    }
    void Click(const char* name) { Click(engine::Engine::Current().FindObject(name), name); }

    static bool Tappable(const YkStageQuizBlock* b) {
        return b && !b->IsAnswer && !b->IsBack() && !b->IsTurning() && b->BlockData() &&
               b->GetSceneObject()->ActiveInHierarchy() && b->BlockData()->BlockType != eBlockType::Ice;
    }
    // An open expression and its answer, as a pupil would find them.
    bool FindPair(YkStageQuizBlock*& expression, YkStageQuizBlock*& answer) const {
        for (const auto& a : scene.Board->Blocks())
            for (const auto& b : scene.Board->Blocks())
                if (Tappable(a.Get()) && Tappable(b.Get()) && a.Get() != b.Get() && a->BlockData()->IsExpression() &&
                    !b->BlockData()->IsExpression() && YkStageQuizData::Compare(a->BlockData(), b->BlockData())) {
                    expression = a.Get();
                    answer = b.Get();
                    return true;
                }
        return false;
    }

    yktest::World world{7};
    engine::SdlWindow window;
    YkStageScene scene;
};

TEST_P(MousePlay, ARoundFromTheCountdownToTheResultAndOn) {
    YkScene_MainGame& game = *scene.MainGame;
    ASSERT_NE(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
    ASSERT_FALSE(scene.Board->Blocks().empty());
    // During the countdown the screen's blocker takes every click.
    Click(scene.Board->Blocks().front()->GetSceneObject(), "a card under the countdown");
    EXPECT_FALSE(scene.Board->Blocks().front()->IsSelected());
    for (int i = 0; i < 15 * 60 && !YkStageQuizBlock::s_canClick; ++i) Frame();
    ASSERT_TRUE(YkStageQuizBlock::s_canClick) << "the countdown ends and the cards open";

    // Pause and help stop the clock until their continue button is pressed.
    for (const char* button : {"PauseButton", "HelpButton"}) {
        Click(button);
        EXPECT_FLOAT_EQ(engine::Engine::Current().TimeScale(), 0.0f) << button;
        const float timer = game.State.Timer;
        Frames(0.5);
        EXPECT_FLOAT_EQ(game.State.Timer, timer) << button;
        Click("ContinueButton");
        EXPECT_FLOAT_EQ(engine::Engine::Current().TimeScale(), 1.0f) << button;
        EXPECT_FALSE(game.GuiSetting.PausePopup->ActiveSelf());
        EXPECT_FALSE(game.GuiSetting.HelpPopup->ActiveSelf());
    }

    Click("Item_Hint");
    EXPECT_TRUE(scene.Board->IsActiveHint);
    EXPECT_EQ(YkStageItem::UseItemCount, 1);

    for (int frame = 0; frame < 240 * 60 && !game.IsResultShown(); ++frame) {
        YkStageQuizBlock* expression = nullptr;
        YkStageQuizBlock* answer = nullptr;
        if (!YkStageQuizBlock::s_canClick || !FindPair(expression, answer)) {
            Frame();
            continue;
        }
        const int32_t before = game.State.CorrectCount;
        Click(expression->GetSceneObject(), "an expression card");
        ASSERT_TRUE(expression->IsSelected()) << "the click at the card's centre selects it";
        Frames(0.2);
        Click(answer->GetSceneObject(), "an answer card");
        Frames(0.5);
        ASSERT_EQ(game.State.CorrectCount, before + 1) << "the pair was judged a match";
    }
    ASSERT_TRUE(game.IsResultShown());
    EXPECT_TRUE(game.RunRecord().Success);
    EXPECT_EQ(game.State.CorrectCount, 20);

    // The panel's rank button opens the rank screen; its back button returns to the panel.
    Frames(1.5);
    Click("RankButton");
    KScene* rank = scene.Root->Scene_Rank();
    ASSERT_NE(rank, nullptr);
    ASSERT_TRUE(rank->GetSceneObject()->ActiveInHierarchy());
    Frames(1.0);
    auto* rankScreen = dynamic_cast<YkScene_Rank*>(rank);
    ASSERT_NE(rankScreen, nullptr);
    engine::Button* back = rankScreen->Setting.Exit.Get();
    ASSERT_NE(back, nullptr);
    Click(back->GetSceneObject(), "the rank screen's back button");
    EXPECT_FALSE(rank->GetSceneObject()->ActiveInHierarchy());
    EXPECT_TRUE(game.IsResultShown());

    Frames(0.5);
    Click("ReplayButton");
    EXPECT_FALSE(game.IsResultShown());
    EXPECT_NE(engine::FindObjectOfType<YkStageCountDown>(), nullptr) << "a new round starts with its countdown";
    EXPECT_FLOAT_EQ(game.State.Timer, 300.0f);
}

INSTANTIATE_TEST_SUITE_P(Windows, MousePlay,
                         ::testing::Values(WindowSize{1920, 1080, 1}, WindowSize{1024, 768, 1},
                                           WindowSize{960, 540, 2}),
                         [](const auto& info) {
                             return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height) +
                                    (info.param.Density > 1 ? "HighDensity" : "");
                         });

}  // namespace
}  // namespace K7v::Yolkara
