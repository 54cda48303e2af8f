// The stage in a real SDL window, through the window's own event pump: a drag from one card to
// another selects both as two taps would (mouse and touch), and closing the window during a round
// asks first while Alt+F4, the result panel and a screen without a round close it at once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/assets/ContentFolders.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlWindow.h"
#include "engine/ui/Screen.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "game/stage/YkStageQuizData.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

constexpr int W = 1024;
constexpr int H = 768;

class StageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        KUtil::SeedRandom(7);
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build({5, 3, 4}, scenetest::ShippedQuestions());
        ASSERT_TRUE(window.Open("stage window", W, H, false)) << window.Error();
        engine::Screen::SetSize(W, H);
        window.OnClose = [] { return YkScene_MainGame::OnCloseRequest(); };
        for (int i = 0; i < 15 * 60 && !YkStageQuizBlock::s_canClick; ++i) Frame();
        for (int i = 0; i < 15 * 60 && (!YkStageQuizBlock::s_canClick || !FindPair()); ++i) Frame();
        ASSERT_TRUE(YkStageQuizBlock::s_canClick) << "the round is on";
    }
    void TearDown() override { window.Close(); }

    // One frame as the game's loop runs it: false once the window would close.
    bool Frame() {
        const bool open = window.PumpEvents();
        world.Tick();
        return open;
    }
    // The window point (y down) at the middle of a card.
    static SDL_Point Pixel(const YkStageQuizBlock& block) {
        const engine::Vector2 c = block.GetSceneObject()->GetRectTransform()->WorldRect().Center();
        return {static_cast<int>(c.x), static_cast<int>(static_cast<float>(engine::Screen::Height()) - c.y)};
    }
    static bool Open(const YkStageQuizBlock* b) {
        return b && !b->IsAnswer && !b->IsBack() && !b->IsTurning() && b->BlockData() &&
               b->BlockData()->BlockType != eBlockType::Ice;
    }
    // An open expression and its answer, in cards apart from each other.
    bool FindPair() {
        for (const auto& a : scene.Board->Blocks())
            for (const auto& b : scene.Board->Blocks())
                if (Open(a.Get()) && Open(b.Get()) && a.Get() != b.Get() && a->BlockData()->IsExpression() &&
                    !b->BlockData()->IsExpression() && YkStageQuizData::Compare(a->BlockData(), b->BlockData())) {
                    first = a.Get();
                    second = b.Get();
                    return true;
                }
        return false;
    }

    void Mouse(Uint32 type, SDL_Point p) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.x;
            e.motion.y = p.y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        SDL_PushEvent(&e);
        Frame();
    }
    void Finger(Uint32 type, SDL_Point p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 5;
        e.tfinger.x = static_cast<float>(p.x) / W;
        e.tfinger.y = static_cast<float>(p.y) / H;
        SDL_PushEvent(&e);
        Frame();
    }
    // Sends the event and runs a frame: whether the window stays open.
    bool Push(const SDL_Event& e) {
        SDL_Event copy = e;
        SDL_PushEvent(&copy);
        return Frame();
    }
    static SDL_Event WindowClose() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        return e;
    }
    static SDL_Event Quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        return e;
    }

    yktest::World world{7};
    engine::SdlWindow window;
    YkStageScene scene;
    YkStageQuizBlock* first = nullptr;
    YkStageQuizBlock* second = nullptr;
};

// Pressed on the expression, moved in steps across the board and released on its answer: the
// pair is made, as by two taps. Then a drag that ends off the cards leaves its first card selected.
TEST_F(StageWindow, ADragFromOneCardToAnotherConnectsThem) {
    for (const char* input : {"mouse", "touch"}) {
        SCOPED_TRACE(input);
        ASSERT_TRUE(FindPair());
        const bool touch = std::string(input) == "touch";
        const SDL_Point from = Pixel(*first);
        const SDL_Point to = Pixel(*second);
        const int32_t before = scene.MainGame->State.CorrectCount;
        touch ? Finger(SDL_FINGERDOWN, from) : Mouse(SDL_MOUSEBUTTONDOWN, from);
        EXPECT_FALSE(first->IsSelected()) << "a press alone selects nothing yet";
        for (int step = 1; step <= 6; ++step) {
            const SDL_Point p{from.x + (to.x - from.x) * step / 6, from.y + (to.y - from.y) * step / 6};
            touch ? Finger(SDL_FINGERMOTION, p) : Mouse(SDL_MOUSEMOTION, p);
            if (step == 1) {
                EXPECT_TRUE(first->IsSelected()) << "the drag starts on the first card";
            }
        }
        touch ? Finger(SDL_FINGERUP, to) : Mouse(SDL_MOUSEBUTTONUP, to);
        for (int i = 0; i < 30; ++i) Frame();
        EXPECT_EQ(scene.MainGame->State.CorrectCount, before + 1) << "the two cards made a pair";
        for (int i = 0; i < 15 * 60 && (!YkStageQuizBlock::s_canClick || !FindPair()); ++i) Frame();
    }

    // Back onto the card it started on: still selected, not tapped off again.
    ASSERT_TRUE(FindPair());
    const SDL_Point from = Pixel(*first);
    Mouse(SDL_MOUSEBUTTONDOWN, from);
    Mouse(SDL_MOUSEMOTION, {from.x + 40, from.y});
    Mouse(SDL_MOUSEMOTION, from);
    Mouse(SDL_MOUSEBUTTONUP, from);
    EXPECT_TRUE(first->IsSelected()) << "a drag back to its own card keeps it selected";
    EXPECT_FALSE(second->IsSelected());
}

// During a round the close button asks first and holds the clock; 계속하기 goes on; asked again
// while the card shows, the window closes. Both forms of the request (a window's close and a
// quit) count once together.
TEST_F(StageWindow, ClosingTheWindowDuringARoundAsksFirst) {
    YkScene_MainGame& game = *scene.MainGame;
    SDL_Event close = WindowClose();
    SDL_PushEvent(&close);
    EXPECT_TRUE(Push(Quit())) << "the close button with its quit: the window stays open";
    ASSERT_TRUE(game.GuiSetting.QuitPopup->ActiveSelf()) << "the quit card asks";
    EXPECT_FLOAT_EQ(engine::Engine::Current().TimeScale(), 0.0f);
    const float timer = game.State.Timer;
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FLOAT_EQ(game.State.Timer, timer) << "the clock holds while it asks";

    game.OnClick_QuitCancel();
    EXPECT_FALSE(game.GuiSetting.QuitPopup->ActiveSelf());
    EXPECT_FLOAT_EQ(engine::Engine::Current().TimeScale(), 1.0f);

    EXPECT_TRUE(Push(WindowClose()));
    ASSERT_TRUE(game.GuiSetting.QuitPopup->ActiveSelf());
    EXPECT_FALSE(Push(WindowClose())) << "closed again while asking: the window closes";

    game.OnClick_QuitCancel();
    EXPECT_TRUE(Push(Quit()));
    game.OnClick_Quit();
    EXPECT_TRUE(engine::Engine::Current().QuitRequested()) << "끝내기 ends the program";
}

// Alt+F4 quits at once, as a key the program sees and as a close the window system sends while
// Alt is held; the result panel and the screens beyond the round close at once too.
TEST_F(StageWindow, AltF4AndTheResultPanelCloseAtOnce) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F4;
    key.key.keysym.mod = KMOD_LALT;
    EXPECT_FALSE(Push(key));
    EXPECT_FALSE(scene.MainGame->GuiSetting.QuitPopup->ActiveSelf()) << "nothing asked";

    SDL_SetModState(KMOD_LALT);
    EXPECT_FALSE(Push(WindowClose()));
    SDL_SetModState(KMOD_NONE);
    EXPECT_FALSE(scene.MainGame->GuiSetting.QuitPopup->ActiveSelf());

    scene.MainGame->State.Timer = 0.5f;
    for (int i = 0; i < 3 * 60 && !scene.MainGame->IsResultShown(); ++i) Frame();
    ASSERT_TRUE(scene.MainGame->IsResultShown());
    EXPECT_FALSE(Push(WindowClose())) << "no round on screen: the window closes at once";
    EXPECT_FALSE(scene.MainGame->GuiSetting.QuitPopup->ActiveSelf());

    // Left for the lobby: no round, no question.
    scene.MainGame->OnClick_Lobby();
    Frame();
    EXPECT_FALSE(Push(Quit()));
}

}  // namespace
}  // namespace K7v::Yolkara
