// The built stage scene with the shipped questions: the main game opens with its countdown, a
// bot plays it to the result panel, the panel's replay and rank buttons lead on, and the screen
// is laid out over windows of every shape.
#include "game/scene/YkStageSceneBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KScene.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkNetDataCenter.h"
#include "game/content/YkNetData_StageInfo.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageBot.h"
#include "game/screens/YkOptionManager.h"
#include "game/screens/YkScene_Result.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

using scenetest::ShippedQuestions;

// Common ground for the tests that play a built scene. SetUp leaves the main game open with its
// countdown running and an idle bot. A test then picks a bot mode or shortens the clock and calls
// PlayToResult. The scene and bot pointers are plain references that the fixture never deletes.
class StageSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared random source, the world and the bot each get a fixed seed, so a failing
        // round can be played again the same way.
        KUtil::SeedRandom(5);
        auto questions = ShippedQuestions();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // empty question set.
        ASSERT_FALSE(questions->Bytes.empty()) << "the build's question cache";
        // The question table is static and outlives a test. It is emptied before Build so that
        // questions from an earlier test in the same process cannot mix with this cache.
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build(Choice(), questions);
        bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        // Idle by default, so a test that only watches the screen or the clock has no player in
        // it. The tests that need play set Win or Miss themselves.
        bot->Mode = YkStageBot::eMode::Idle;
        bot->Seed(5);
        for (size_t i = 0; i < scene.Items.size(); ++i) bot->Items[i] = scene.Items[i];
        // The main game screen opens at the first frame, not inside Build, so one tick is needed
        // before a test may look at the countdown or the clock.
        world.Tick();
    }
    // Called from SetUp rather than from a constructor, so a derived fixture's override takes
    // effect. The numbers count from 1, while the stage table is indexed by grade as it stands and
    // by stage and sub-stage less one: {4, 2, 3} is StageInfos[4][1][2].
    virtual YkStageChoice Choice() const { return {4, 2, 3}; }
    YkScene_Result* Result() const {
        return dynamic_cast<YkScene_Result*>(scene.MainGame->GuiSetting.YkScene_Result.Get());
    }
    // Plays until the result panel shows, at most `seconds` of game time.
    bool PlayToResult(double seconds) {
        // One tick stands for a sixtieth of a second, so 200 seconds are at most 12000 ticks. The
        // limit turns a round that never ends into a failed assertion instead of a hang.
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
    // Ten seconds outlast the countdown. The checks above and below are the two sides of one
    // switch: cards locked and the input panel up while it counts, both released once it is gone
    // and the clock runs.
    world.Advance(10.0);
    EXPECT_EQ(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
    EXPECT_FALSE(scene.MainGame->GuiSetting.IgnoreInputPanel->ActiveSelf());
    EXPECT_LT(scene.MainGame->State.Timer, 300.0f);
    // Compared with the formatter's result for the current timer, not with a fixed text, so the
    // check does not depend on how long the countdown took.
    EXPECT_EQ(scene.MainGame->GuiSetting.Timer->GetText(), YkScene_MainGame::TimerText(scene.MainGame->State.Timer));
    EXPECT_EQ(scene.MainGame->GuiSetting.Pairs->GetText(), "0 / 20") << "the goal in view";
}

// The pause card's music and effect switches: each press turns its sound off or on and shows
// the speaker that says so; opened again, the card shows what was chosen.
TEST(StagePauseCard, SwitchesMusicAndEffects) {
    // Mounted before Build, because the test tells the two speaker pictures apart and needs both
    // of them loaded.
    ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
    yktest::World world{5};
    YkNetDataCenter::Quizzes.clear();
    YkStageScene scene = YkStageSceneBuilder::Build({4, 2, 3}, ShippedQuestions());
    world.Advance(10.0);
    scene.MainGame->OnClick_PauseGame();
    engine::SceneObject* pause = scene.MainGame->GuiSetting.PausePopup.Get();
    ASSERT_TRUE(pause && pause->ActiveSelf());
    auto* switches = pause->GetComponent<YkSoundSwitches>();
    ASSERT_NE(switches, nullptr);
    const engine::SpritePtr on = engine::Resources::Load<engine::Sprite>("Art/ui/icon_sound_on");
    const engine::SpritePtr off = engine::Resources::Load<engine::Sprite>("Art/ui/icon_sound_off");
    ASSERT_TRUE(on && off);
    // The flag beside each name chooses the matching getter and icon below, so one loop body
    // serves both switches.
    for (const auto& [name, music] : {std::pair{"MusicSwitch", true}, std::pair{"EffectSwitch", false}}) {
        engine::SceneObject* row = pause->Find(std::string("Panel/") + name);
        ASSERT_NE(row, nullptr) << name;
        auto* button = row->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << name;
        // The flag is copied by an init-capture because C++17 does not let a lambda capture a
        // structured binding directly. The lambda asks the component anew at each call, so it sees
        // the state after every press.
        const auto state = [&, music = music] {
            return music ? switches->UseBackgroundSound() : switches->UseEffectSound();
        };
        engine::Image* icon = (music ? switches->BackgroundSoundImage : switches->EffectSoundImage).Get();
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(state());
        EXPECT_EQ(icon->GetSprite(), on) << name;
        button->OnClick.Invoke();
        EXPECT_FALSE(state()) << name;
        EXPECT_EQ(icon->GetSprite(), off) << name;
        // Closing and reopening the card must not bring the icon back to its default. The second
        // press below then switches the sound on again, which shows the button works in both
        // directions.
        scene.MainGame->Onclick_Continue();
        scene.MainGame->OnClick_PauseGame();
        EXPECT_EQ(icon->GetSprite(), off) << name << " stays off";
        button->OnClick.Invoke();
        EXPECT_TRUE(state()) << name;
        EXPECT_EQ(icon->GetSprite(), on) << name;
    }
}

TEST_F(StageSceneTest, BotWinsAndTheResultPanelKeepsTheStarsAndUnlocks) {
    bot->Mode = YkStageBot::eMode::Win;
    // The clock starts at 300 seconds, so a result within 200 cannot come from time running out:
    // the bot has to reach the goal of 20 pairs.
    ASSERT_TRUE(PlayToResult(200.0));
    const YkScene_MainGame& game = *scene.MainGame;
    EXPECT_TRUE(game.RunRecord().Success);
    EXPECT_EQ(game.State.CorrectCount, 20);
    EXPECT_EQ(game.PairsText(), "20 / 20");
    EXPECT_GT(YkStageItem::UseItemCount, 0);
    EXPECT_EQ(game.GuiSetting.ResultScore->GetText(), std::to_string(game.State.Score));
    EXPECT_EQ(game.GuiSetting.ResultUseItemCount->GetText(), std::to_string(YkStageItem::UseItemCount));
    // The row for grade 4, stage 2. Index 2 is sub-stage 3, just played, and index 3 is sub-stage
    // 4, which the win has to unlock.
    const auto& row = YkNetDataCenter::StageInfos[4][1];
    EXPECT_EQ(row[2]->StarCount, 3);
    EXPECT_FALSE(row[3]->IsLock);
}

TEST_F(StageSceneTest, ReplayFromTheResultStartsAgainWithACountdown) {
    bot->Mode = YkStageBot::eMode::Miss;
    // A full clock would outlast the 60 seconds allowed below. With 20 seconds left, the countdown
    // and the rest of the round both fit, and the round ends by time with nothing scored.
    scene.MainGame->State.Timer = 20.0f;
    ASSERT_TRUE(PlayToResult(60.0));
    EXPECT_FALSE(scene.MainGame->RunRecord().Success);
    EXPECT_EQ(scene.MainGame->State.Score, 0);
    EXPECT_EQ(YkNetDataCenter::StageInfos[4][1][2]->StarCount, 0);
    Result()->OnClick_Replay();
    world.Tick();
    EXPECT_FALSE(scene.MainGame->IsResultShown());
    // The full time is expected exactly, although a tick has passed since the replay: the new
    // countdown holds the clock until it ends.
    EXPECT_FLOAT_EQ(scene.MainGame->State.Timer, 300.0f);
    EXPECT_NE(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
}

TEST_F(StageSceneTest, RankFromTheResultOpensTheRankScreen) {
    // The bot stays idle here, so the clock alone ends the round, and the way to the rank screen
    // is tested after a round without a win.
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
    // Has to come before Build, which looks the pictures up by name while it makes the screen.
    ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
    ASSERT_TRUE(engine::Resources::Exists("Art/stage/background")) << "the art is rasterised by yk_art";
    KUtil::SeedRandom(5);
    YkNetDataCenter::Quizzes.clear();
    YkStageScene scene = YkStageSceneBuilder::Build({5, 3, 4}, ShippedQuestions());
    world.Tick();
    // A picture that cannot be found shows up as an error in the log, so the log is searched after
    // the build and the first frame instead of checking each image.
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "is missing"), 0u);
    const std::vector<engine::Button*> buttons = engine::FindObjectsOfType<engine::Button>(true);
    // Without this, an empty list would let the size loop pass without checking anything.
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
    EXPECT_NE(scene.MainGame->GuiSetting.FeverFever.Get()->GetTexture(), nullptr)
        << "the fever strip scrolls a picture";
}

// Tablets, phones and a tall window: the sky covers the window in its own proportions, the
// HUD, the items and the buttons sit inside the window at their distance from its edges and
// clear of the board, and the fever glow reaches along every edge even when shaken to half size.
TEST(StageSceneLayout, EveryWindowShapeIsCoveredAndNothingSitsOnTheBoard) {
    yktest::World world{5};
    KUtil::SeedRandom(5);
    YkNetDataCenter::Quizzes.clear();
    // Built once and then resized for each case below, so the test also covers a window that
    // changes shape while the stage is open.
    YkStageScene scene = YkStageSceneBuilder::Build({5, 3, 4}, ShippedQuestions());
    engine::SceneObject* screen = scene.MainGame->GetSceneObject();
    // A path that is not found fails the test but yields an empty rectangle, so the remaining
    // parts are still checked. EXPECT is used because gtest's ASSERT macros return without a value
    // and cannot stand in a function that returns one.
    const auto rectOf = [](engine::SceneObject* parent, const char* path) {
        engine::SceneObject* o = parent ? parent->Find(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetRectTransform()->WorldRect() : engine::Rect{};
    };
    // Half a pixel of rounding is allowed on each side. Width and height are taken as the far
    // edges, so the window passed in must start at 0, 0.
    const auto inside = [](const engine::Rect& r, const engine::Rect& window) {
        return r.x >= window.x - 0.5f && r.y >= window.y - 0.5f && r.x + r.width <= window.width + 0.5f &&
               r.y + r.height <= window.height + 0.5f;
    };
    struct Case {
        int32_t w, h;
    };
    for (const Case c :
         {Case{1920, 1080}, Case{1024, 768}, Case{2048, 1536}, Case{2340, 1080}, Case{1280, 800}, Case{1080, 1350}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::Screen::SetSize(c.w, c.h);
        // The new size reaches the rectangles during a frame, so a tick has to come before any of
        // them is read.
        world.Tick();
        const engine::Rect window{0.0f, 0.0f, static_cast<float>(c.w), static_cast<float>(c.h)};
        // The layout is measured in units of a 1920 x 1080 screen, and the tighter direction sets
        // the scale. For 1024 x 768 that is min(0.533, 0.711) = 0.533, for 2340 x 1080 it is
        // min(1.219, 1) = 1.
        const float scale = std::min(window.width / 1920.0f, window.height / 1080.0f);

        // Covering a window that is not 16:9 means running past it: at 1024 x 768 the sky must be
        // at least 768 high and so about 1365 wide. It hangs beside the screen under the same
        // parent, hence the lookup from there.
        const engine::Rect sky = rectOf(screen->Parent(), "Backdrop");
        EXPECT_TRUE(sky.x <= 0.5f && sky.y <= 0.5f && sky.x + sky.width >= window.width - 0.5f &&
                    sky.y + sky.height >= window.height - 0.5f)
            << "the sky covers the window";
        EXPECT_NEAR(sky.width / sky.height, 16.0f / 9.0f, 0.01f) << "and keeps its proportions";

        const engine::Rect board = rectOf(screen, "StageQuiz/BoardPanel");
        // The board's middle lies 60 units right of the window's middle. At 1024 x 768 that is 512
        // + 32 = 544 pixels.
        EXPECT_NEAR(board.x + board.width * 0.5f, window.width * 0.5f + 60.0f * scale, 0.5f)
            << "the board keeps the free middle between the HUD and the items";
        for (const char* part :
             {"Hud", "Item_BonusScore", "Item_StopTimer", "Item_Hint", "PauseButton", "HelpButton", "NotePadButton"}) {
            const engine::Rect r = rectOf(screen, part);
            EXPECT_TRUE(inside(r, window)) << part;
            EXPECT_FALSE(r.Overlaps(board)) << part;
        }
        EXPECT_NEAR(rectOf(screen, "Hud").x, 20.0f * scale, 0.5f) << "the HUD keeps to the left edge";
        const engine::Rect pause = rectOf(screen, "PauseButton");
        // World rectangles have y running upwards, so the gap to the top is the window height less
        // y and height. At 1024 x 768 the 44 and 14 units become about 23.5 and 7.5 pixels.
        EXPECT_NEAR(window.width - (pause.x + pause.width), 44.0f * scale, 0.5f) << "pause keeps to the corner";
        EXPECT_NEAR(window.height - (pause.y + pause.height), 14.0f * scale, 0.5f);

        for (const auto& ref : scene.MainGame->GuiSetting.FeverVignetting) {
            const engine::Image* band = ref.Get();
            ASSERT_NE(band, nullptr);
            const engine::Rect r = band->GetRectTransform()->WorldRect();
            // A band is sorted by its shape, not its name. One wider than it is tall has to span
            // the width twice over, 3840 pixels in a 1920 window, so that half of it still reaches
            // from side to side.
            const bool across = r.width > r.height;  // top and bottom
            SCOPED_TRACE(band->GetSceneObject()->Name());
            if (across) {
                EXPECT_GE(r.width * 0.5f, window.width) << "shrunk by half it still spans the window";
                EXPECT_TRUE(std::abs(r.y) < 0.5f || std::abs(r.y + r.height - window.height) < 0.5f) << "on an edge";
            } else {
                EXPECT_GE(r.height * 0.5f, window.height);
                EXPECT_TRUE(std::abs(r.x) < 0.5f || std::abs(r.x + r.width - window.width) < 0.5f);
            }
        }
    }
}

// The backing wraps the cards of a 3 x 3 and a 4 x 4 board with an even margin, on a wide and a
// tablet window, and the instruction bar sits just above it without covering a card.
TEST(StageSceneLayout, TheBackingHugsTheCardsAndTheInstructionRidesOnIt) {
    struct Case {
        YkStageChoice stage;
        int32_t w, h;
    };
    for (const Case c : {Case{{3, 1, 1}, 1920, 1080}, Case{{6, 4, 5}, 1920, 1080}, Case{{3, 1, 1}, 1024, 768},
                         Case{{6, 4, 5}, 1024, 768}}) {
        SCOPED_TRACE(std::to_string(c.stage.Grade) + " " + std::to_string(c.stage.Stage) + " at " +
                     std::to_string(c.w) + "x" + std::to_string(c.h));
        // Each case gets its own world and a scene built at its window size, unlike the resizing
        // test above, so no board or layout carries over between cases.
        yktest::World world{5};
        KUtil::SeedRandom(5);
        YkNetDataCenter::Quizzes.clear();
        engine::Screen::SetSize(c.w, c.h);
        YkStageScene scene = YkStageSceneBuilder::Build(c.stage, ShippedQuestions());
        world.Advance(1.0);
        const float scale = std::min(static_cast<float>(c.w) / 1920.0f, static_cast<float>(c.h) / 1080.0f);
        engine::SceneObject* boardObject = scene.Board->GetSceneObject();
        const engine::Rect backing = boardObject->Find("BoardPanel")->GetRectTransform()->WorldRect();
        const engine::Rect bar = boardObject->Find("InstructionBar")->GetRectTransform()->WorldRect();

        // The bounds start inside out, so the first card sets all four and each further card can
        // only widen them.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        size_t cards = 0;
        for (const auto& ref : scene.Board->Blocks()) {
            const YkStageQuizBlock* block = ref.Get();
            // Empty places and hidden cards are left out, since their rectangles would stretch the
            // bounds beyond what the pupil sees.
            if (!block || !block->GetSceneObject()->ActiveInHierarchy()) continue;
            const engine::Rect r = block->GetSceneObject()->GetRectTransform()->WorldRect();
            left = std::min(left, r.x);
            right = std::max(right, r.XMax());
            bottom = std::min(bottom, r.y);
            top = std::max(top, r.YMax());
            EXPECT_FALSE(r.Overlaps(bar)) << "the bar covers no card";
            ++cards;
        }
        ASSERT_GT(cards, 0u);
        const float margin = 12.0f * scale;
        // The gaps are signed: a card sticking out of the backing gives a negative one and fails
        // too. At 1024 x 768 the expected margin is 12 x 0.533 = 6.4 pixels.
        for (const float gap : {left - backing.x, backing.XMax() - right, bottom - backing.y, backing.YMax() - top})
            EXPECT_NEAR(gap, margin, 1.0f) << "an even margin round the cards";
        EXPECT_NEAR(bar.y - backing.YMax(), 8.0f * scale, 1.0f) << "the bar rides on the backing";
    }
}

// Sub-stage 7 freezes blocks with ice: the bot wins without ever selecting a frozen one.
class IceStageSceneTest : public StageSceneTest {
protected:
    YkStageChoice Choice() const override { return {5, 2, 7}; }
};

TEST_F(IceStageSceneTest, BotNeverSelectsAFrozenBlock) {
    bot->Mode = YkStageBot::eMode::Win;
    int frozenSeen = 0;
    // The loop of PlayToResult is written out here because the cards have to be inspected after
    // every tick: a frozen card selected for a single frame would be gone by the time the result
    // shows.
    for (int i = 0; i < 200 * 60 && !scene.MainGame->IsResultShown(); ++i) {
        world.Tick();
        for (const auto& ref : scene.Board->Blocks()) {
            const YkStageQuizBlock* b = ref.Get();
            if (!b || !b->BlockData() || b->BlockData()->BlockType != eBlockType::Ice) continue;
            // Counts sightings, one per frozen card and frame, not separate cards. It only has to
            // end above zero, as proof that the check below really ran.
            ++frozenSeen;
            ASSERT_FALSE(b->IsSelected()) << "frame " << i;
        }
    }
    EXPECT_GT(frozenSeen, 0) << "the boards held ice";
    EXPECT_TRUE(scene.MainGame->RunRecord().Success);
}

}  // namespace
}  // namespace K7v::Yolkara
