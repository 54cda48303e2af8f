// Rank screen tests: the rows of an opening, a second opening replacing them, the buttons of the
// two ways in, and the way back to the result panel or to the lobby.
#include "game/screens/YkScene_Rank.h"

#include <gtest/gtest.h>

#include "game/screens/YkListItem_Rank.h"
#include "game/screens/YkScreensTestWorld.h"

namespace K7v::Yolkara {
namespace {

using screenstest::ScreensWorld;

TEST(YkScene_Rank, OpeningShowsThePupilsRowAndNinetyNineRowsInScoreOrder) {
    ScreensWorld w;
    w.Rank->Owner().SetActive(true);

    EXPECT_EQ(KScene::Current(), w.Rank);
    EXPECT_EQ(w.Rank->Setting.MyRank->GetText(), "1");
    EXPECT_EQ(w.Rank->Setting.MyScore->GetText(), "999999");
    EXPECT_EQ(w.Rank->Setting.MyID->GetText(), YkScene_Rank::SampleName);
    ASSERT_EQ(w.Rank->RankLst.size(), 99u);
    ASSERT_EQ(w.RowObjects(), 99u);
    for (size_t i = 0; i < 99; ++i) {
        YkListItem_Rank* row = w.Rank->Setting.ContentGo->Child(i)->GetComponent<YkListItem_Rank>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row, w.Rank->RankLst[i].Get());
        EXPECT_EQ(row->Rank->GetText(), "1");
        EXPECT_EQ(row->ID->GetText(), YkScene_Rank::SampleName);
        EXPECT_EQ(row->Score->GetText(), std::to_string(i + 1));
    }
}

TEST(YkScene_Rank, OpeningTwiceLeavesNinetyNineRows) {
    ScreensWorld w;
    w.Rank->Owner().SetActive(true);
    w.World.Tick();
    w.Rank->Owner().SetActive(false);
    w.Rank->Owner().SetActive(true);
    w.World.Tick();
    EXPECT_EQ(w.RowObjects(), 99u);
    EXPECT_EQ(w.Rank->RankLst.size(), 99u);
    for (const auto& row : w.Rank->RankLst) EXPECT_TRUE(row);
}

TEST(YkScene_Rank, ButtonsOfTheTwoWaysIn) {
    ScreensWorld w;
    w.Rank->Owner().SetActive(true);
    w.Rank->initButton(false);
    EXPECT_TRUE(w.Rank->Setting.Replay->Owner().ActiveSelf());
    EXPECT_TRUE(w.Rank->Setting.Result->Owner().ActiveSelf());
    w.Rank->initButton(true);
    EXPECT_FALSE(w.Rank->Setting.Replay->Owner().ActiveSelf());
    EXPECT_FALSE(w.Rank->Setting.Result->Owner().ActiveSelf());
    EXPECT_TRUE(w.Rank->Setting.Exit->Owner().ActiveSelf());
}

TEST(YkScene_Rank, BackFromTheResultPanelReturnsToItWithoutAScreenChange) {
    ScreensWorld w;
    ScreensWorld::Choose(eGrade::Es5, 1, 1);
    w.Result->SetResult(true);
    w.Result->OnClick_Rank();
    ASSERT_TRUE(w.Rank->Owner().ActiveSelf());

    w.Rank->OnClick_Back();
    EXPECT_FALSE(w.Rank->Owner().ActiveSelf());
    EXPECT_TRUE(w.Result->Owner().ActiveInHierarchy());
    EXPECT_TRUE(w.Scene->Owner().ActiveInHierarchy());
    EXPECT_FALSE(w.Lobby->Owner().ActiveSelf());
    EXPECT_EQ(w.LobbyStageSelectShown, 0);
    // The panel's buttons answer again.
    w.Sounds.clear();
    w.Result->OnClick_Rank();
    EXPECT_TRUE(w.Rank->Owner().ActiveSelf());
}

TEST(YkScene_Rank, BackFromTheLobbyChangesToTheLobbyAndShowsItsStageSelect) {
    ScreensWorld w;
    w.Rank->Owner().SetActive(true);
    w.Rank->OnClick_Back();
    EXPECT_FALSE(w.Rank->Owner().ActiveSelf());
    EXPECT_TRUE(w.Lobby->Owner().ActiveSelf());
    EXPECT_EQ(KScene::Current(), w.Lobby);
    EXPECT_EQ(w.LobbyStageSelectShown, 1);
}

TEST(YkScene_Rank, BackWithoutALobbyIsLoggedAndStillCloses) {
    ScreensWorld w;
    w.Manager->RemoveScene(w.Lobby);
    w.World.Tick();
    w.Rank->Owner().SetActive(true);
    w.Rank->OnClick_Back();
    EXPECT_FALSE(w.Rank->Owner().ActiveSelf());
    EXPECT_TRUE(w.World.Log().Contains("NULL scene"));
}

TEST(YkScene_Rank, ReplayBringsBackTheStageScreenWithAFreshScore) {
    ScreensWorld w;
    w.Scene->Owner().SetActive(false);
    w.World.Engine().SetTimeScale(0.0f);
    YkScene_MainGame::NState& state = w.Scene->State;
    state.IsTracking = true;
    state.GoalScore = state.Score = 1500;
    state.PrevScore = 1200;
    state.ScoreLerpDelay = 0.5f;
    state.Timer = 12.0f;
    state.TrackingDelay = 0.3f;
    state.CorrectCount = 15;

    w.Rank->OnClick_Replay();
    EXPECT_TRUE(w.Scene->Owner().ActiveSelf());
    EXPECT_EQ(w.World.Engine().TimeScale(), 1.0f);
    EXPECT_FALSE(state.IsTracking);
    EXPECT_EQ(state.GoalScore, 0);
    EXPECT_EQ(state.Score, 0);
    EXPECT_EQ(state.PrevScore, 0);
    EXPECT_EQ(state.ScoreLerpDelay, 0.0f);
    EXPECT_EQ(state.Timer, 300.0f);
    EXPECT_EQ(state.TrackingDelay, 0.0f);
    EXPECT_EQ(state.CorrectCount, 0);
}

}  // namespace
}  // namespace K7v::Yolkara
