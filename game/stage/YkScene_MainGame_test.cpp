// Stage screen tests: the round as the screen shows it (the counting score, a wrong pair, the
// end by success or time-out), timed shuffles, the texts of the timer and the result panel, and
// the buttons. The round's own tables are in YkRound_test.
#include "game/stage/YkScene_MainGame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KSceneManager.h"
#include "game/stage/YkStageTestWorld.h"

namespace K7v::Yolkara {
namespace {

using stagetest::StageWorld;

class MainGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.UsePool();
        w.StartStage({StageWorld::Record(4, 4), StageWorld::Record(4, 4)});
        // The play step starts once the opening (here without a fade image) is over.
        w.World.Advance(0.5);
        ASSERT_TRUE(YkStageQuizBlock::s_canClick);
    }
    // A stage opened from the command line is one test's setting only.
    void TearDown() override { YkScene_MainGame::s_quitOnLeave = false; }

    // Selects an open pair and judges it; the scoring step follows 0.3 s later.
    bool MatchPair() {
        const auto [a, b] = w.FindPair();
        if (a == SIZE_MAX) return false;
        w.Select(a);
        w.Select(b);
        const bool correct = w.Scene->CheckQuizAnswer();
        w.World.Advance(0.35);
        return correct;
    }
    void WrongPair() {
        const auto [a, b] = w.FindWrongPair();
        w.Select(a);
        w.Select(b);
        EXPECT_FALSE(w.Scene->CheckQuizAnswer());
    }

    StageWorld w;
    YkScene_MainGame::NFever& fever() { return w.Scene->Fever; }
    YkScene_MainGame::NState& state() { return w.Scene->State; }
};

TEST_F(MainGameTest, ScoreDisplayCountsUpOverHalfASecond) {
    ASSERT_TRUE(MatchPair());
    // 0.05 s of the count have passed with the 0.35 s wait.
    EXPECT_LT(state().GoalScore, 100);
    w.World.Advance(0.5);
    EXPECT_EQ(state().GoalScore, 100);
}

TEST_F(MainGameTest, WrongPairOutsideFeverCostsGaugeAndCombo) {
    fever().Combo = 4;
    fever().Rate = 0.02f;
    WrongPair();
    EXPECT_EQ(fever().Rate, 0.0f) << "never below empty";
    EXPECT_EQ(fever().Combo, 0);
    EXPECT_TRUE(state().IsTracking);
    EXPECT_EQ(w.Sounds["WrongBlock"], 1);
}

TEST_F(MainGameTest, TwentiethMatchClearsTheStageAndHoldsTheTimer) {
    state().CorrectCount = w.Board->AllAnswerCount - 1;
    ASSERT_TRUE(MatchPair());
    EXPECT_TRUE(state().IsStopTimer);
    const float timer = state().Timer;
    w.World.Advance(1.5);
    EXPECT_TRUE(w.Scene->RunRecord().Success);
    EXPECT_EQ(state().Timer, timer);
    EXPECT_EQ(YkScene_MainGame::TimeScale, 0.0f);
}

// A match judged in the last moments scores 0.3 s later; when the time has run out meanwhile,
// the round stays lost: no success, no hatching, no score after the end.
TEST_F(MainGameTest, AMatchScoredAfterTheTimeOutKeepsTheFailure) {
    state().CorrectCount = w.Board->AllAnswerCount - 1;
    state().Timer = 0.1f;
    const int32_t score = state().Score;
    const auto [a, b] = w.FindPair();
    w.Select(a);
    w.Select(b);
    ASSERT_TRUE(w.Scene->CheckQuizAnswer());
    w.World.Advance(0.2);
    ASSERT_TRUE(w.Scene->RunRecord().Finished);
    ASSERT_TRUE(YkScene_MainGame::s_isFailed);
    w.World.Advance(5.0);
    EXPECT_FALSE(w.Scene->RunRecord().Success);
    EXPECT_TRUE(YkScene_MainGame::s_isFailed) << "the failure stands";
    EXPECT_EQ(state().Score, score);
    EXPECT_EQ(state().CorrectCount, w.Board->AllAnswerCount - 1);
    EXPECT_FALSE(YkStageQuizBlock::s_canClick) << "a decided round takes no taps";
}

TEST_F(MainGameTest, ResultPanelTextsAgainstTheTimer) {
    engine::BuildScope build;
    auto* timer = engine::CreateUIObject("Timer")->AddComponent<engine::Text>();
    auto* remain = engine::CreateUIObject("Remain")->AddComponent<engine::Text>();
    w.Scene->GuiSetting.Timer = timer;
    w.Scene->GuiSetting.ResultRemainTime = remain;
    for (const auto& [seconds, shown, result] :
         {std::tuple{245.3f, "4 : 05", "4 : 5"}, std::tuple{240.0f, "4 : 00", "4 : 00"},
          std::tuple{65.7f, "1 : 05", "1 : 5"}, std::tuple{0.4f, "0 : 00", "0 : 00"}}) {
        EXPECT_EQ(YkScene_MainGame::TimerText(seconds), shown);
        EXPECT_EQ(YkScene_MainGame::ResultTimeText(seconds), result);
    }
    state().Timer = 245.3f;
    w.World.Tick();
    EXPECT_EQ(timer->GetText(), "4 : 05");
    w.Scene->ShowResultPopup(true);
    EXPECT_EQ(remain->GetText(), "4 : 5");
}

// A round that ran out says how far it came: the pairs made of the goal.
TEST_F(MainGameTest, TheTimeOutPanelCountsThePairsMade) {
    engine::BuildScope build;
    auto* pairs = engine::CreateUIObject("Pairs")->AddComponent<engine::Text>();
    w.Scene->GuiSetting.ResultPairs = pairs;
    ASSERT_TRUE(MatchPair());
    ASSERT_TRUE(MatchPair());
    state().Timer = 0.05f;
    w.World.Advance(0.5);
    ASSERT_TRUE(YkScene_MainGame::s_isFailed) << "the round ran out";
    EXPECT_EQ(pairs->GetText(), "2 / 20");
}

// The last ten seconds on the round's own clock: the timer takes the warning colour and beats
// once a second (largest as each second begins), holds its beat while paused, and a new round
// starts plain again.
TEST_F(MainGameTest, TheTimerWarnsInTheLastTenSeconds) {
    engine::BuildScope build;
    auto* timer = engine::CreateUIObject("Timer")->AddComponent<engine::Text>();
    const engine::Color own{1.0f, 1.0f, 1.0f, 1.0f};
    timer->SetColor(own);
    w.Scene->GuiSetting.Timer = timer;
    const auto scaleY = [&] { return timer->GetTransform().LocalScale().y; };

    state().Timer = 10.5f;
    w.World.Advance(0.4);
    EXPECT_FALSE(w.Scene->IsTimerCueOn()) << "not before the last ten seconds";
    EXPECT_FLOAT_EQ(timer->Color().g, own.g);
    EXPECT_FLOAT_EQ(scaleY(), 1.0f);

    w.World.Advance(0.2);
    float least = 10.0f, most = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {  // two seconds: two beats
        w.World.Tick();
        ASSERT_TRUE(w.Scene->IsTimerCueOn()) << "at " << state().Timer;
        least = std::min(least, scaleY());
        most = std::max(most, scaleY());
    }
    EXPECT_LT(state().Timer, 10.0f);
    EXPECT_FLOAT_EQ(timer->Color().g, YkScene_MainGame::TimerWarningColor.g);
    EXPECT_LT(least, 1.03f) << "the beat falls back between seconds";
    EXPECT_GT(most, 1.0f + YkScene_MainGame::TimerPulse * 0.8f) << "and swells as each second begins";

    w.Scene->OnClick_PauseGame();
    const float held = scaleY();
    w.World.Advance(0.5);
    EXPECT_FLOAT_EQ(scaleY(), held) << "a paused round holds its beat";
    w.Scene->Onclick_Continue();

    w.Scene->OnClick_Replay();
    EXPECT_FALSE(w.Scene->IsTimerCueOn());
    EXPECT_FLOAT_EQ(timer->Color().g, own.g);
    EXPECT_FLOAT_EQ(scaleY(), 1.0f);
}

TEST_F(MainGameTest, ReplayStartsAFreshStage) {
    ASSERT_TRUE(MatchPair());
    w.Scene->ShowResultPopup(false);
    w.Scene->OnClick_Replay();
    EXPECT_EQ(state().Score, 0);
    EXPECT_EQ(state().CorrectCount, 0);
    EXPECT_FLOAT_EQ(state().Timer, 300.0f);
    EXPECT_FLOAT_EQ(fever().Rate, 0.1f);
    EXPECT_FALSE(YkScene_MainGame::s_isFailed);
    EXPECT_EQ(YkScene_MainGame::TimeScale, 1.0f);
}

TEST_F(MainGameTest, PauseStopsEngineTimeAndContinueResumesIt) {
    w.Scene->OnClick_PauseGame();
    EXPECT_EQ(engine::Engine::Current().TimeScale(), 0.0f);
    const float timer = state().Timer;
    w.World.Advance(2.0);
    EXPECT_EQ(state().Timer, timer);
    w.Scene->Onclick_Continue();
    EXPECT_EQ(engine::Engine::Current().TimeScale(), 1.0f);
    EXPECT_EQ(w.Sounds["ButtonClick"], 2);
}

class ShuffleTest : public MainGameTest {
protected:
    void SetUp() override {
        for (auto& rule : w.Root->StageSetting) rule.UseBlockShuffle = true;
        w.UsePool();
        w.Scene->OnClick_Replay();  // the stage start reads the sub-stage's rule
        w.StartStage({StageWorld::Record(4, 4), StageWorld::Record(4, 4)});
        w.World.Advance(0.5);
    }
    std::vector<YkBlockDataPtr> Datas() const {
        std::vector<YkBlockDataPtr> out;
        for (size_t i = 0; i < w.BlockCount(); ++i) out.push_back(w.Block(i)->BlockData());
        return out;
    }
};

TEST_F(ShuffleTest, EveryTenSecondsUnlessAPairWasJudgedMeanwhile) {
    w.World.Advance(6.0);  // the clock is past 7 s of unheld time now
    WrongPair();           // restarts the clock (of unheld time: the wrong pair's reset holds it a moment)
    const std::vector<YkBlockDataPtr> before = Datas();
    w.World.Advance(9.0);
    EXPECT_EQ(Datas(), before) << "no shuffle ten seconds after the start";
    w.World.Advance(4.0);
    EXPECT_NE(Datas(), before);
}

TEST_F(ShuffleTest, NeverDuringFever) {
    fever().IsFever = true;
    const std::vector<YkBlockDataPtr> before = Datas();
    for (int i = 0; i < 12; ++i) {
        fever().BaseDelay = 0.0f;  // keep the fever running
        w.World.Advance(1.0);
        ASSERT_EQ(Datas(), before) << "after " << i + 1 << " s";
    }
}

TEST_F(MainGameTest, NoShuffleWhereTheSubStageHasNone) {
    std::vector<YkBlockDataPtr> before;
    for (size_t i = 0; i < w.BlockCount(); ++i) before.push_back(w.Block(i)->BlockData());
    w.World.Advance(25.0);
    for (size_t i = 0; i < w.BlockCount(); ++i) EXPECT_EQ(w.Block(i)->BlockData(), before[i]);
}

TEST_F(MainGameTest, LobbyButtonLeavesForTheLobby) {
    KScene* lobby = nullptr;
    {
        engine::BuildScope build;
        engine::SceneObject* managerObject = engine::CreateUIObject("KSceneManager");
        w.Root->Manager.SceneManager = managerObject->AddComponent<KSceneManager>();
        lobby = engine::CreateUIObject("YkScene_Lobby", managerObject)->AddComponent<KScene>();
        w.Root->Manager.Scene_Lobby = lobby;
    }
    YkNetDataCenter::SubStage = 3;
    w.Scene->OnClick_Lobby();
    EXPECT_TRUE(lobby->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(KScene::Current(), lobby);
    EXPECT_FALSE(w.Scene->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(YkNetDataCenter::SubStage, 0) << "the stage choice is forgotten";
    EXPECT_FALSE(engine::Engine::Current().QuitRequested());
}

TEST_F(MainGameTest, LeavingAStageOpenedFromTheCommandLineEndsTheProgram) {
    YkScene_MainGame::s_quitOnLeave = true;
    w.Scene->OnClick_Exit();
    EXPECT_TRUE(engine::Engine::Current().QuitRequested());
    EXPECT_EQ(w.Sounds["ButtonClick"], 1);
}

}  // namespace
}  // namespace K7v::Yolkara
