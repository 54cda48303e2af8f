// Result panel tests: stars and unlocking in the progress grid for success and failure, crown or
// skull, the glow's pulse and the select flag shared with the stage screen.
#include "game/screens/YkScene_Result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/core/Texture.h"
#include "engine/ui/Image.h"
#include "game/screens/YkScreensTestWorld.h"

namespace K7v::Yolkara {
namespace {

using screenstest::ScreensWorld;

// Drives the result panel in a ScreensWorld and checks both what it shows and what it writes to
// the progress grid. Tests that read the grid call Choose first, which resets that stage's locks
// and stars, and look at the entries through Info afterwards. StarPictures tells filled stars from
// empty ones by their sprites, and Tick and Advance move the clock for the glow and the stage
// timer. The last two tests let the stage screen run out of time and so reach the panel without
// calling SetResult themselves.
TEST(YkScene_Result, SuccessOnTheFirstSubStageGivesThreeStarsAndOpensTheSecond) {
    ScreensWorld w;
    ScreensWorld::Choose(eGrade::Es4, 2, 1);
    w.Result->SetResult(true);

    EXPECT_TRUE(w.Result->Owner().ActiveInHierarchy());
    EXPECT_EQ(KScene::Current(), w.Result);
    EXPECT_TRUE(w.Result->Setting.CrownRoot->ActiveSelf());
    EXPECT_FALSE(w.Result->Setting.SkullRoot->ActiveSelf());
    EXPECT_TRUE(w.Result->Setting.Lables[0]->ActiveSelf());
    EXPECT_FALSE(w.Result->Setting.Lables[1]->ActiveSelf());

    EXPECT_EQ(ScreensWorld::Info(eGrade::Es4, 2, 1).StarCount, 3);
    EXPECT_FALSE(ScreensWorld::Info(eGrade::Es4, 2, 2).IsLock);
    // One success opens one sub-stage; the third to the ninth keep the lock that Choose gave them.
    for (int32_t s = 3; s <= 9; ++s) EXPECT_TRUE(ScreensWorld::Info(eGrade::Es4, 2, s).IsLock) << s;
    EXPECT_EQ(ScreensWorld::Info(eGrade::Es4, 2, 2).StarCount, 0);
}

TEST(YkScene_Result, SuccessOnTheNinthSubStageOpensNothingElse) {
    ScreensWorld w;
    ScreensWorld::Choose(eGrade::Es6, 6, 9);
    // Choose locks all but the first sub-stage, so the ninth is opened by hand; it must still be
    // open after the success.
    ScreensWorld::Info(eGrade::Es6, 6, 9).IsLock = false;
    // The first sub-stage of stage 5, another stage of the same grade, serves as a probe: a
    // success on the ninth of stage 6 must not unlock anything outside its own stage.
    auto& nextStage = ScreensWorld::Info(eGrade::Es6, 5, 1);
    nextStage.IsLock = true;
    w.Result->SetResult(true);

    EXPECT_EQ(ScreensWorld::Info(eGrade::Es6, 6, 9).StarCount, 3);
    EXPECT_FALSE(ScreensWorld::Info(eGrade::Es6, 6, 9).IsLock);
    // Starts at 2 because Choose leaves the first sub-stage open.
    for (int32_t s = 2; s <= 8; ++s) EXPECT_TRUE(ScreensWorld::Info(eGrade::Es6, 6, s).IsLock) << s;
    EXPECT_TRUE(nextStage.IsLock);
}

// The panel's three star pictures, to see which of them it fills.
struct StarPictures {
    engine::SpritePtr Filled = engine::Sprite::FromTexture(std::make_shared<engine::Texture>(1, 1, "star"));
    engine::SpritePtr Empty = engine::Sprite::FromTexture(std::make_shared<engine::Texture>(1, 1, "empty"));

    // Has to run before SetResult, which reads the sprites and the picture references when it
    // fills the stars.
    explicit StarPictures(YkScene_Result& panel) {
        engine::BuildScope build;
        panel.Setting.StarSprite = Filled;
        panel.Setting.EmptyStarSprite = Empty;
        for (auto& star : panel.Setting.Stars)
            star = engine::CreateUIObject("Star", &panel.Owner())->AddComponent<engine::Image>();
    }
    // Filled stars from the left, or -1 when a filled one follows an empty one or one has no picture.
    static int32_t Shown(const YkScene_Result& panel, const StarPictures& pictures) {
        int32_t filled = 0;
        bool emptySeen = false;
        for (const auto& star : panel.Setting.Stars) {
            const engine::SpritePtr& sprite = star->GetSprite();
            // Filled, empty, empty gives 1. Empty, filled gives -1: with emptySeen set, the filled
            // sprite matches neither of the first two branches.
            if (sprite == pictures.Filled && !emptySeen)
                ++filled;
            else if (sprite == pictures.Empty)
                emptySeen = true;
            else
                return -1;
        }
        return filled;
    }
};

TEST(YkScene_Result, FailureStarsFollowTheShareOfAnswersAndReplaceEarlierStars) {
    struct Case {
        int32_t Correct;
        int32_t All;
        int32_t Stars;
    };
    // The pairs lie on both sides of each step: 30% earns 0 and 40% earns 1, 65% earns 1 and 66%
    // earns 2. At 95% a failure still stays at 2.
    const Case cases[] = {{0, 20, 0}, {3, 10, 0}, {4, 10, 1}, {65, 100, 1}, {66, 100, 2}, {19, 20, 2}};
    ScreensWorld w;
    const StarPictures pictures(*w.Result);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Correct) + " of " + std::to_string(c.All));
        ScreensWorld::Choose(eGrade::Es3, 1, 4);
        // Set to 3 before each case, so the check shows that a failure overwrites earlier stars
        // instead of keeping the best.
        ScreensWorld::Info(eGrade::Es3, 1, 4).StarCount = 3;
        w.Scene->State.CorrectCount = c.Correct;
        w.Board->AllAnswerCount = c.All;
        w.Result->SetResult(false);

        EXPECT_EQ(ScreensWorld::Info(eGrade::Es3, 1, 4).StarCount, c.Stars);
        EXPECT_EQ(StarPictures::Shown(*w.Result, pictures), c.Stars);
        EXPECT_TRUE(ScreensWorld::Info(eGrade::Es3, 1, 5).IsLock);
        EXPECT_TRUE(w.Result->Setting.SkullRoot->ActiveSelf());
        EXPECT_FALSE(w.Result->Setting.CrownRoot->ActiveSelf());
        EXPECT_FALSE(w.Result->Setting.Lables[0]->ActiveSelf());
        EXPECT_TRUE(w.Result->Setting.Lables[1]->ActiveSelf());
    }
}

TEST(YkScene_Result, ABoardWithoutAnswersCountsAsNothingFound) {
    // With no answers in all there is no share to work out, and even 5 found must give 0.
    EXPECT_EQ(YkScene_Result::FailureStars(5, 0), 0);
    EXPECT_EQ(YkScene_Result::FailureStars(0, 0), 0);
}

TEST(YkScene_Result, NoChosenStageKeepsNothingAndSaysSoButStillShowsTheStars) {
    ScreensWorld w;
    const StarPictures pictures(*w.Result);
    // Stage 0 lies below the first valid one, so updateStageInfo warns and returns before it
    // touches the grid; the crown and the star pictures do not depend on it.
    YkNetDataCenter::Stage = 0;
    YkNetDataCenter::SubStage = 0;
    w.Result->SetResult(true);
    EXPECT_TRUE(w.World.Log().Contains("No stage chosen"));
    EXPECT_TRUE(w.Result->Setting.CrownRoot->ActiveSelf());
    EXPECT_EQ(StarPictures::Shown(*w.Result, pictures), 3);
    // A failure after a success fills fewer.
    w.Scene->State.CorrectCount = 8;
    // 8 of 20 is 40%, which earns one star, so two of the three pictures filled by the success
    // must be emptied again.
    w.Board->AllAnswerCount = 20;
    w.Result->SetResult(false);
    EXPECT_EQ(StarPictures::Shown(*w.Result, pictures), 1);
}

TEST(YkScene_Result, GlowPulsesBetweenItsBoundsAndKeepsItsColour) {
    ScreensWorld w;
    ScreensWorld::Choose(eGrade::Es5, 1, 1);
    w.Result->SetResult(false);
    const auto alpha = [&] { return w.Result->Setting.SkullGrowImage->Color().a; };

    w.World.Tick();
    EXPECT_FLOAT_EQ(alpha(), YkScene_Result::MaxAlpha);  // |cos| near 1, capped
    // Together with the first tick this makes about 1 s. |cos 1| is about 0.54, just under the cap
    // of 0.55, so neither bound hides the value.
    w.World.Advance(1.0 - 1.0 / 60.0);
    EXPECT_NEAR(alpha(), std::fabs(std::cos(1.0f)), 0.02f);
    w.World.Advance(0.55);  // about pi / 2: |cos| near 0, floored
    EXPECT_FLOAT_EQ(alpha(), YkScene_Result::MinAlpha);
    // Update drives both glows, so the crown's follows along although its root is hidden.
    EXPECT_FLOAT_EQ(w.Result->Setting.CrownGrowImage->Color().a, YkScene_Result::MinAlpha);
    // 0.8 is the green that GrowImage gave the picture; only the alpha may change.
    EXPECT_FLOAT_EQ(w.Result->Setting.SkullGrowImage->Color().g, 0.8f);
}

TEST(YkScene_Result, ExitPlaysTheClickOnceAndLeavesTheStage) {
    ScreensWorld w;
    ScreensWorld::Choose(eGrade::Es5, 1, 1);
    w.Result->SetResult(true);
    // Drops what was played while the stage was set up, so the count below holds the button's
    // click alone.
    w.Sounds.clear();
    w.Result->OnClick_Exit();
    EXPECT_EQ(w.Sounds["ButtonClick"], 1);  // the stage screen sees the flag and stays quiet
    EXPECT_FALSE(w.Result->Owner().ActiveSelf());
}

TEST(YkScene_Result, TwoQuickTapsOnRankOpenTheRankScreenOnce) {
    ScreensWorld w;
    ScreensWorld::Choose(eGrade::Es5, 1, 1);
    w.Result->SetResult(true);
    w.Sounds.clear();
    w.Result->OnClick_Rank();
    w.Result->OnClick_Rank();

    EXPECT_TRUE(w.Rank->Owner().ActiveSelf());
    EXPECT_EQ(KScene::Current(), w.Rank);
    // Both rows of a second filling would still be there until the end of the frame.
    EXPECT_EQ(w.RowObjects(), w.Rank->RankLst.size()) << "one filling";
    EXPECT_TRUE(w.Rank->Setting.Replay->Owner().ActiveSelf()) << "over the result panel it offers the replay";
    // The flag must be clear again, or onButton would ignore further presses while the panel stays
    // enabled.
    EXPECT_FALSE(w.Result->IsSelectButton());
    // One click for each tap, since onButton plays its sound before it checks the flag; a sound
    // added by the stage screen would raise the count.
    EXPECT_EQ(w.Sounds["ButtonClick"], 2);
}

}  // namespace
}  // namespace K7v::Yolkara

namespace K7v::Yolkara {
namespace {

using screenstest::ScreensWorld;

TEST(YkScene_ResultWithStage, TimeOutShowsTheSkullAndKeepsTheStarsOfTheAnswersFound) {
    ScreensWorld w;
    ScreensWorld::Choose(eGrade::Es5, 1, 3);
    // The stage's own step waits for the opening fade, so the timer set below would not run down
    // without this.
    w.PassOpening();
    w.Scene->State.CorrectCount = 14;
    w.Board->AllAnswerCount = 20;
    // Half a second left and a full second played: the stage times out by itself. The 14 of 20
    // answers set above are 70%, which earns two stars.
    w.Scene->State.Timer = 0.5f;
    w.World.Advance(1.0);

    ASSERT_TRUE(w.Result->Owner().ActiveSelf());
    EXPECT_TRUE(YkScene_MainGame::s_isFailed);
    EXPECT_TRUE(w.Result->Setting.SkullRoot->ActiveSelf());
    EXPECT_EQ(ScreensWorld::Info(eGrade::Es5, 1, 3).StarCount, 2);
    EXPECT_TRUE(ScreensWorld::Info(eGrade::Es5, 1, 4).IsLock);
}

TEST(YkScene_ResultWithStage, ReplayFromThePanelStartsTheStageAgain) {
    ScreensWorld w;
    w.UsePool(1);
    ScreensWorld::Choose(eGrade::Es5, 1, 1);
    w.PassOpening();
    w.Scene->State.Timer = 0.5f;
    w.World.Advance(1.0);
    ASSERT_TRUE(w.Result->Owner().ActiveSelf());

    w.Result->OnClick_Replay();
    EXPECT_FALSE(w.Result->Owner().ActiveSelf());
    EXPECT_FALSE(YkScene_MainGame::s_isFailed);
    // Read before any more time passes, so the full 300 must be there exactly.
    EXPECT_EQ(w.Scene->State.Timer, 300.0f);
    // A timer left over from the first run would end the stage again within this second.
    w.World.Advance(1.0);
    EXPECT_FALSE(w.Result->Owner().ActiveSelf());
}

}  // namespace
}  // namespace K7v::Yolkara
