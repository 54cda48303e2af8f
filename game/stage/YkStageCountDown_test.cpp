// Countdown tests: the timeline of its texts and sounds, a stalled frame, a stopped engine
// clock, and the release of the stage when it ends.
#include "game/stage/YkStageCountDown.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/Text.h"
#include "game/stage/YkStageTestWorld.h"

namespace K7v::Yolkara {
namespace {

using stagetest::StageWorld;

// Plays the countdown through a real stage start and steps the test world's clock to fixed
// moments, reading the text, the sound counts and the stage's state. SetUp gives the scene a bare
// template with just the countdown and its text, then triggers a replay, which creates the object
// the tests look up. The countdown and text pointers are plain ones, so they may be read only
// until the countdown destroys itself.
class CountDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.UsePool();
        auto tmpl = std::make_shared<engine::Template>();
        tmpl->Name = "CountDown";
        tmpl->IsUI = true;
        tmpl->Build = [](engine::SceneObject& root) {
            auto* text = engine::CreateUIObject("DurationText", &root)->AddComponent<engine::Text>();
            // Awake writes the ready text through DurationText, so it has to run after Build has
            // set this reference.
            root.AddComponent<YkStageCountDown>()->DurationText = text;
        };
        w.Scene->GuiSetting.CountDownTemplate = tmpl;
        w.Scene->GuiSetting.IgnoreInputPanel = engine::CreateUIObject("IgnoreInputPanel");
        w.Board->InitStage({StageWorld::Record(3, 3)});
        w.Sounds.clear();
        w.Scene->OnClick_Replay();  // a stage start with the countdown
        countdown = engine::FindObjectOfType<YkStageCountDown>();
        ASSERT_NE(countdown, nullptr);
        text = countdown->DurationText.Get();
    }

    StageWorld w;
    YkStageCountDown* countdown = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(CountDownTest, ReadyThenThreeTwoOneThenStartReleasingTheStage) {
    EXPECT_EQ(YkScene_MainGame::TimeScale, 0.0f);
    EXPECT_TRUE(w.Scene->State.IsStopTimer);
    EXPECT_FALSE(YkStageQuizBlock::s_canClick);
    EXPECT_TRUE(w.Scene->GuiSetting.IgnoreInputPanel->ActiveSelf());
    struct Step {
        double at;
        const char* shown;
        int countDownSounds;
        int startSounds;
    };
    double now = 0.0;
    // Counting starts at about 3 s with 3.98 to go, so at 3.5 s some 3.48 is left and "3" shows;
    // at 6.3 s some 0.68 is left, which gives s = 0 and the start text.
    for (const Step& s : {Step{2.9, "준 비!!", 0, 0}, Step{3.5, "3", 1, 0}, Step{4.5, "2", 2, 0}, Step{5.5, "1", 3, 0},
                          Step{6.3, "시 작!!", 3, 1}}) {
        w.World.Advance(s.at - now);
        now = s.at;
        EXPECT_EQ(text->GetText(), s.shown) << "at " << s.at;
        EXPECT_EQ(w.Sounds["CountDown"], s.countDownSounds) << "at " << s.at;
        EXPECT_EQ(w.Sounds["Start"], s.startSounds) << "at " << s.at;
    }
    // Showing the start text releases nothing yet: the stage stays stopped until less than 0.1 s
    // is left.
    EXPECT_EQ(YkScene_MainGame::TimeScale, 0.0f);
    w.World.Advance(0.7);  // the end is about 6.9 s after creation
    EXPECT_EQ(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
    EXPECT_EQ(YkScene_MainGame::TimeScale, 1.0f);
    EXPECT_FALSE(w.Scene->State.IsStopTimer);
    EXPECT_FALSE(w.Scene->GuiSetting.IgnoreInputPanel->ActiveSelf());
    EXPECT_TRUE(w.Scene->State.IsCorretionTimer) << "the board turns to the front";
    EXPECT_FALSE(YkStageQuizBlock::s_canClick) << "taps wait for the turn";
    w.World.Advance(3.0);
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
    EXPECT_FALSE(w.Scene->State.IsCorretionTimer);
    for (size_t i = 0; i < w.BlockCount(); ++i) EXPECT_FALSE(w.Block(i)->IsBack());
}

TEST_F(CountDownTest, AStalledFrameSkipsANumberButSoundsTheOneShown) {
    w.World.Advance(3.1);  // "3" is up
    ASSERT_EQ(text->GetText(), "3");
    // countStep draws before it subtracts, so this tick still shows "3" and then takes about 3.88
    // down to 1.88; the next tick shows "1". Two numbers shown make two sounds.
    w.World.Tick(2.0);  // a stall over the whole second of "2"
    w.World.Tick();
    EXPECT_EQ(text->GetText(), "1");
    EXPECT_EQ(w.Sounds["CountDown"], 2);
}

TEST_F(CountDownTest, StandsStillWhileEngineTimeIsStopped) {
    // This is the engine's own clock, which the countdown reads, not the stage's TimeScale; the
    // ready delay loses nothing over the ten seconds.
    engine::Engine::Current().SetTimeScale(0.0f);
    w.World.Advance(10.0);
    EXPECT_EQ(text->GetText(), "준 비!!");
    EXPECT_NE(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
    engine::Engine::Current().SetTimeScale(1.0f);
    w.World.Advance(7.0);
    EXPECT_EQ(engine::FindObjectOfType<YkStageCountDown>(), nullptr);
}

}  // namespace
}  // namespace K7v::Yolkara
