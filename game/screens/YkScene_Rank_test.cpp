// Rank screen tests: the rows of an opening, a second opening replacing them, the buttons of the
// two ways in, and the way back to the result panel or to the lobby.
#include "game/screens/YkScene_Rank.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/content/YkNetDataCenter.h"
#include "game/screens/YkListItem_Rank.h"
#include "game/screens/YkRankBook.h"
#include "game/screens/YkScreensTestWorld.h"

namespace K7v::Yolkara {
namespace {

using screenstest::ScreensWorld;

// The device's results of one sub-stage list highest first, with the pupil's best in its own
// row; never made-up rows.
TEST(YkScene_Rank, OpeningListsThisDevicesBestScoresOfTheSubStageHighestFirst) {
    // The three scores are recorded out of order, so the expected order has to come from the
    // ranking and not from the order of recording.
    ScreensWorld w;
    YkNetDataCenter::IsGuest = true;
    // The choice is made before the screen is activated, because OnEnable reads it at once.
    YkNetDataCenter::Grade = eGrade::Es4;
    YkNetDataCenter::Stage = 2;
    YkNetDataCenter::SubStage = 1;
    for (int32_t score : {3100, 8800, 5200}) YkRankBook::Record(4, 2, 1, score);
    // Higher than the other three, so it would take the first row and the pupil's best if
    // sub-stages were mixed.
    YkRankBook::Record(4, 2, 2, 9900);  // another sub-stage
    w.Rank->Owner().SetActive(true);

    EXPECT_EQ(KScene::Current(), w.Rank);
    EXPECT_EQ(w.Rank->Setting.MyRank->GetText(), "1");
    EXPECT_EQ(w.Rank->Setting.MyScore->GetText(), "8800");
    EXPECT_EQ(w.Rank->Setting.MyID->GetText(), YkScene_Rank::GuestName);
    ASSERT_EQ(w.Rank->RankLst.size(), 3u);
    // RankLst and the objects under the content are counted separately: the first holds
    // references, the second is what is on screen.
    ASSERT_EQ(w.RowObjects(), 3u);
    const char* scores[] = {"8800", "5200", "3100"};
    for (size_t i = 0; i < 3; ++i) {
        YkListItem_Rank* row = w.Rank->Setting.ContentGo->Child(i)->GetComponent<YkListItem_Rank>();
        ASSERT_NE(row, nullptr);
        // The order of the children on screen must match the order of RankLst.
        EXPECT_EQ(row, w.Rank->RankLst[i].Get());
        EXPECT_EQ(row->Rank->GetText(), std::to_string(i + 1));
        EXPECT_EQ(row->ID->GetText(), YkScene_Rank::GuestName);
        EXPECT_EQ(row->Score->GetText(), scores[i]);
    }
}

TEST(YkScene_Rank, WithoutResultsThePupilsRowSaysSoAndTheListIsEmpty) {
    ScreensWorld w;
    YkNetDataCenter::Grade = eGrade::Es3;
    YkNetDataCenter::Stage = 1;
    YkNetDataCenter::SubStage = 1;
    // Nothing was recorded for this sub-stage, so the best list is empty and the pupil's rank
    // falls to 0, which is shown as a dash.
    w.Rank->Owner().SetActive(true);
    EXPECT_EQ(w.Rank->Setting.MyRank->GetText(), "-");
    EXPECT_EQ(w.Rank->Setting.MyScore->GetText(), "0");
    EXPECT_EQ(w.RowObjects(), 0u);
}

TEST(YkScene_Rank, OpenedFromTheLobbyEveryRowSaysWhereItWasMade) {
    ScreensWorld w;
    // Clears the chosen sub-stage, which makes the list span all of them and adds the place to
    // each name.
    YkNetDataCenter::ResetStageInfo();
    YkRankBook::Record(4, 2, 1, 3000);
    YkRankBook::Record(5, 1, 9, 7000);
    w.Rank->Owner().SetActive(true);
    ASSERT_EQ(w.Rank->RankLst.size(), 2u);
    // The 7000 made on 5학년 1-9 comes before the 3000, although it was recorded later. Two spaces
    // separate the name from the place.
    EXPECT_EQ(w.Rank->RankLst[0]->ID->GetText(), YkScene_Rank::GuestName + "  5학년 1-9");
    EXPECT_EQ(w.Rank->RankLst[1]->Score->GetText(), "3000");
}

TEST(YkScene_Rank, OpeningTwiceReplacesTheRows) {
    ScreensWorld w;
    YkNetDataCenter::ResetStageInfo();
    // Five results, 100 to 500, so one filling makes five rows. Rows left over from the first
    // opening would bring the count to ten.
    for (int32_t score = 100; score <= 500; score += 100) YkRankBook::Record(3, 1, 1, score);
    w.Rank->Owner().SetActive(true);
    w.World.Tick();
    w.Rank->Owner().SetActive(false);
    w.Rank->Owner().SetActive(true);
    // Gives the rows destroyed by the second opening a frame to go away before the objects are
    // counted.
    w.World.Tick();
    EXPECT_EQ(w.RowObjects(), 5u);
    EXPECT_EQ(w.Rank->RankLst.size(), 5u);
    // Each reference must point to a living row, not to one of the first opening's.
    for (const auto& row : w.Rank->RankLst) EXPECT_TRUE(row);
}

// A signed-in pupil's screen shows this device's list at once and the class ranking when it comes;
// a ranking asked by an earlier opening never lands on a later one.
TEST(YkScene_Rank, TheClassRankingReplacesTheDevicesListWhenItComes) {
    ScreensWorld w;
    YkNetDataCenter::Grade = eGrade::Es3;
    YkNetDataCenter::Stage = 1;
    YkNetDataCenter::SubStage = 2;
    YkNetDataCenter::IsGuest = false;
    YkNetDataCenter::User.UserID = "demo-new";
    YkRankBook::Record(3, 1, 2, 4000);
    // The fills are stored instead of called, so the test decides when each answer arrives and can
    // deliver an old one late.
    std::vector<std::pair<std::string, YkScene_Rank::RankingFill>> asked;
    YkScene_Rank::ClassRanking = [&asked](int32_t grade, int32_t stage, int32_t subStage,
                                          YkScene_Rank::RankingFill fill) {
        asked.emplace_back(std::to_string(grade) + "-" + std::to_string(stage) + "-" + std::to_string(subStage),
                           std::move(fill));
        return true;
    };
    w.Rank->Owner().SetActive(true);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "3-1-2");
    EXPECT_EQ(w.Rank->Setting.MyScore->GetText(), "4000") << "the device's list until the ranking comes";
    // UserName is not set here, so PupilName falls back to the login.
    EXPECT_EQ(w.Rank->Setting.MyID->GetText(), "demo-new") << "a signed-in pupil is no guest";
    EXPECT_FALSE(w.Rank->ShowsClassRanking());

    // Two pupils tie at 9100 and share rank 1, so the next is 3. Ranks counted by position would
    // give 1, 2, 3 and fail the check below.
    const YkScene_Rank::NClassRanking ranking{{{1, "박별님", 9100}, {1, "김하늘", 9100}, {3, "이새싹", 5000}},
                                              YkScene_Rank::NRankRow{3, "이새싹", 5000}};
    asked[0].second(ranking);
    // The device's one row is destroyed by the ranking, and the tick lets it go before the three
    // new rows are counted.
    w.World.Tick();
    EXPECT_TRUE(w.Rank->ShowsClassRanking());
    ASSERT_EQ(w.RowObjects(), 3u);
    EXPECT_EQ(w.Rank->RankLst[1]->Rank->GetText(), "1") << "equal scores share a rank";
    EXPECT_EQ(w.Rank->RankLst[1]->ID->GetText(), "김하늘");
    EXPECT_EQ(w.Rank->RankLst[2]->Score->GetText(), "5000");
    EXPECT_EQ(w.Rank->Setting.MyRank->GetText(), "3");
    EXPECT_EQ(w.Rank->Setting.MyID->GetText(), "이새싹");
    // Until now this was "demo-new". The ranking's own entry stored the name in the user data.
    EXPECT_EQ(YkScene_Rank::PupilName(), "이새싹") << "the device's rows carry the name from then on";

    // Closed and opened again: the first opening's answer, late, changes nothing.
    w.Rank->Owner().SetActive(false);
    // Activating again starts a second opening with its own request, and the device's list is
    // drawn anew.
    w.Rank->Owner().SetActive(true);
    w.World.Tick();
    ASSERT_EQ(asked.size(), 2u);
    // This fill carries the first opening's number while the screen is at the second, so it
    // returns before touching the rows.
    asked[0].second(ranking);
    w.World.Tick();
    EXPECT_FALSE(w.Rank->ShowsClassRanking());
    // Still the single device result of 4000. The late ranking would have made three rows.
    EXPECT_EQ(w.RowObjects(), 1u);
    // No score of the pupil yet: their row says so.
    asked[1].second({{{1, "박별님", 9100}}, std::nullopt});
    w.World.Tick();
    EXPECT_EQ(w.Rank->Setting.MyRank->GetText(), "-");
    // The service sent no entry for the pupil, so even the device's 4000 gives way to an empty
    // result.
    EXPECT_EQ(w.Rank->Setting.MyScore->GetText(), "0");
    // One row again, but now the class ranking's single entry.
    EXPECT_EQ(w.RowObjects(), 1u);
}

TEST(YkScene_Rank, FromTheLobbyOrWithoutASessionTheDevicesListStays) {
    ScreensWorld w;
    int32_t asked = 0;
    YkScene_Rank::ClassRanking = [&asked](int32_t, int32_t, int32_t, YkScene_Rank::RankingFill) {
        ++asked;
        // False means there is no ranking to ask for, and the fill is dropped without being
        // called.
        return false;
    };
    YkNetDataCenter::ResetStageInfo();
    YkRankBook::Record(4, 2, 1, 3000);
    w.Rank->Owner().SetActive(true);
    // The hook is set, so only the missing sub-stage keeps it from being called.
    EXPECT_EQ(asked, 0) << "no sub-stage chosen: a class ranks one at a time";
    w.Rank->Owner().SetActive(false);
    YkNetDataCenter::Grade = eGrade::Es4;
    YkNetDataCenter::Stage = 2;
    YkNetDataCenter::SubStage = 1;
    w.Rank->Owner().SetActive(true);
    // With a full choice the hook is called once, and its refusal leaves the rows already drawn in
    // place.
    EXPECT_EQ(asked, 1);
    w.World.Tick();
    EXPECT_FALSE(w.Rank->ShowsClassRanking());
    EXPECT_EQ(w.Rank->Setting.MyScore->GetText(), "3000");
    EXPECT_EQ(w.RowObjects(), 1u);
}

TEST(YkScene_Rank, ButtonsOfTheTwoWaysIn) {
    ScreensWorld w;
    w.Rank->Owner().SetActive(true);
    // Both buttons are switched on first, so the next call has something to hide.
    w.Rank->initButton(false);
    EXPECT_TRUE(w.Rank->Setting.Replay->Owner().ActiveSelf());
    EXPECT_TRUE(w.Rank->Setting.Result->Owner().ActiveSelf());
    w.Rank->initButton(true);
    EXPECT_FALSE(w.Rank->Setting.Replay->Owner().ActiveSelf());
    EXPECT_FALSE(w.Rank->Setting.Result->Owner().ActiveSelf());
    // initButton does not touch Exit: the pupil can leave the screen either way.
    EXPECT_TRUE(w.Rank->Setting.Exit->Owner().ActiveSelf());
}

TEST(YkScene_Rank, BackFromTheResultPanelReturnsToItWithoutAScreenChange) {
    ScreensWorld w;
    ScreensWorld::Choose(eGrade::Es5, 1, 1);
    // The result panel has to be showing, since OnClick_Back asks the stage screen for exactly
    // that.
    w.Result->SetResult(true);
    w.Result->OnClick_Rank();
    ASSERT_TRUE(w.Rank->Owner().ActiveSelf());

    w.Rank->OnClick_Back();
    EXPECT_FALSE(w.Rank->Owner().ActiveSelf());
    EXPECT_TRUE(w.Result->Owner().ActiveInHierarchy());
    EXPECT_TRUE(w.Scene->Owner().ActiveInHierarchy());
    EXPECT_FALSE(w.Lobby->Owner().ActiveSelf());
    // Neither the lobby nor its stage-select hook may be involved on this path.
    EXPECT_EQ(w.LobbyStageSelectShown, 0);
    // The panel's buttons answer again.
    w.Sounds.clear();
    // A second click must open the rank screen again, which shows that the panel was not left
    // locked by the first one.
    w.Result->OnClick_Rank();
    EXPECT_TRUE(w.Rank->Owner().ActiveSelf());
}

TEST(YkScene_Rank, BackFromTheLobbyChangesToTheLobbyAndShowsItsStageSelect) {
    ScreensWorld w;
    // Activated directly, with no result shown, so the back button takes the lobby path.
    w.Rank->Owner().SetActive(true);
    w.Rank->OnClick_Back();
    EXPECT_FALSE(w.Rank->Owner().ActiveSelf());
    EXPECT_TRUE(w.Lobby->Owner().ActiveSelf());
    EXPECT_EQ(KScene::Current(), w.Lobby);
    // Exactly once: the hook is called by the click itself, not by the lobby becoming active.
    EXPECT_EQ(w.LobbyStageSelectShown, 1);
}

TEST(YkScene_Rank, BackWithoutALobbyIsLoggedAndStillCloses) {
    ScreensWorld w;
    // The manager is still there but has no lobby to change to, so the failure comes from the
    // change itself and not from a missing manager.
    w.Manager->RemoveScene(w.Lobby);
    w.World.Tick();
    w.Rank->Owner().SetActive(true);
    w.Rank->OnClick_Back();
    // The change is not waited for and its failure does not stop the click, so the screen closes
    // regardless.
    EXPECT_FALSE(w.Rank->Owner().ActiveSelf());
    EXPECT_TRUE(w.World.Log().Contains("NULL scene"));
}

TEST(YkScene_Rank, ReplayBringsBackTheStageScreenWithAFreshScore) {
    ScreensWorld w;
    // The stage screen is off and the clock stopped, so the click has to bring back both.
    w.Scene->Owner().SetActive(false);
    w.World.Engine().SetTimeScale(0.0f);
    // A reference to the live state, so the checks after the click read what OnClick_Replay wrote.
    YkScene_MainGame::NState& state = w.Scene->State;
    // Each field gets a value that differs from its fresh one, so a field left out of the reset
    // would fail its check.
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
    // The full starting time from InitTimer, not the 12 seconds that were left.
    EXPECT_EQ(state.Timer, 300.0f);
    EXPECT_EQ(state.TrackingDelay, 0.0f);
    EXPECT_EQ(state.CorrectCount, 0);
}

}  // namespace
}  // namespace K7v::Yolkara
