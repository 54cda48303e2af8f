// Item tests: each effect and its end, the refusals (no uses, cool-down, blocked taps, a wrong
// index), two items at once, the use count, a spent item's look, and the hint's search over
// frozen blocks.
#include "game/stage/YkStageItem.h"

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/content/YkDataInfo_Question.h"
#include "game/stage/YkStageTestWorld.h"

namespace K7v::Yolkara {
namespace {

using stagetest::StageWorld;
using eItemType = YkStageItem::eItemType;

// Presses the three items on a running stage and reads the outcome from the scene's state, the
// board's hint pair, the sound counts and the items' own look. SetUp builds one item for each
// type, stored at the index equal to its type number, then starts a stage and clears the sounds
// made on the way. Time passes only when a test advances the world, so effects and cool-downs can
// be checked at chosen moments.
class ItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.UsePool();
        {
            // The braces close the build scope, with all references set, before StartStage begins
            // the round.
            engine::BuildScope build;
            for (int i = 0; i < 3; ++i) {
                engine::SceneObject* obj = engine::CreateUIObject("Item", w.Scene->GetSceneObject());
                items[i] = obj->AddComponent<YkStageItem>();
                items[i]->EffectRoot = engine::CreateUIObject("EffectRoot", obj);
                items[i]->ItemIconImage = engine::CreateUIObject("Icon", obj)->AddComponent<engine::Image>();
                items[i]->ItemCountImage = engine::CreateUIObject("Badge", obj)->AddComponent<engine::Image>();
                items[i]->ItemCountText = engine::CreateUIObject("Count", obj)->AddComponent<engine::Text>();
            }
        }
        w.StartStage({StageWorld::Record(4, 4), StageWorld::Record(4, 4)});
        w.World.Advance(0.5);
        // Sound counts are compared exactly, so those of the stage start must not be in them.
        w.Sounds.clear();
    }
    YkStageItem& item(eItemType t) { return *items[static_cast<int>(t)]; }
    // The button passes its own type number, and this does the same: the number picks the effect,
    // while the item object holds the stock and cool-down.
    void Use(eItemType t) { item(t).OnSelectItem(static_cast<int32_t>(t)); }

    StageWorld w;
    YkStageItem* items[3] = {};
};

TEST_F(ItemTest, EachEffectLastsItsDurationAndThenEnds) {
    // Each item has its own cool-down, so three presses in one moment are all accepted.
    Use(eItemType::BonusScore);
    Use(eItemType::StopTimer);
    Use(eItemType::Hint);
    EXPECT_EQ(w.Scene->State.ScoreBonusRate, 2.0f);
    EXPECT_TRUE(w.Scene->State.IsStopTimer);
    EXPECT_TRUE(w.Board->IsActiveHint);
    YkStageQuizBlock* a = w.Board->HintBlocks()[0].Get();
    YkStageQuizBlock* b = w.Board->HintBlocks()[1].Get();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(YkStageQuizData::Compare(a->BlockData(), b->BlockData()));
    EXPECT_TRUE(a->IsShowHint() && b->IsShowHint());
    EXPECT_TRUE(item(eItemType::Hint).EffectRoot->ActiveSelf());
    EXPECT_EQ(YkStageItem::UseItemCount, 3);
    const float timer = w.Scene->State.Timer;

    // Looks 0.1 s before the end of the 5 s, then 0.1 s after it. The timer must be untouched at
    // 4.9 s and lower at 5.1 s, which shows that it runs again as soon as the hold ends.
    w.World.Advance(item(eItemType::Hint).Duration - 0.1);
    EXPECT_EQ(w.Scene->State.Timer, timer) << "held by the stop-timer item";
    w.World.Advance(0.2);
    EXPECT_EQ(w.Scene->State.ScoreBonusRate, 1.0f);
    EXPECT_FALSE(w.Scene->State.IsStopTimer);
    EXPECT_FALSE(w.Board->IsActiveHint);
    EXPECT_FALSE(a->IsShowHint());
    EXPECT_FALSE(item(eItemType::Hint).EffectRoot->ActiveSelf());
    EXPECT_LT(w.Scene->State.Timer, timer);
    EXPECT_EQ(item(eItemType::Hint).CurrentItemCount(), item(eItemType::Hint).BaseItemCount - 1);
}

TEST_F(ItemTest, RefusalsPlayTheSoundAndChangeNothing) {
    YkStageItem& bonus = item(eItemType::BonusScore);
    bonus.OnSelectItem(3);  // no such item
    bonus.OnSelectItem(-1);
    YkStageQuizBlock::s_canClick = false;  // countdown, judging or a board turn
    bonus.OnSelectItem(0);
    YkStageQuizBlock::s_canClick = true;
    // None of the three refused presses may reach the stock or the shared count.
    EXPECT_EQ(bonus.CurrentItemCount(), bonus.BaseItemCount);
    EXPECT_EQ(YkStageItem::UseItemCount, 0);

    bonus.OnSelectItem(0);
    // No time has passed since the accepted press, so the whole cool-down is still left and this
    // one is refused.
    bonus.OnSelectItem(0);  // cool-down
    EXPECT_EQ(bonus.CurrentItemCount(), bonus.BaseItemCount - 1);
    EXPECT_EQ(YkStageItem::UseItemCount, 1);

    bonus.SetCurrentItemCount(0);
    // Waits out the cool-down, so that only the empty stock can refuse the next press. The first
    // press's 5 s effect is over by then too, and a score rate of 1 shows that no new one began.
    w.World.Advance(bonus.CoolTime + 0.1);
    bonus.OnSelectItem(0);  // no uses left
    EXPECT_EQ(bonus.CurrentItemCount(), 0);
    EXPECT_EQ(YkStageItem::UseItemCount, 1);
    EXPECT_EQ(w.Scene->State.ScoreBonusRate, 1.0f);
    // Three presses refused at first, one accepted, one in the cool-down and one on an empty stock
    // make six: the sound plays before any check.
    EXPECT_EQ(w.Sounds["ItemClick"], 6) << "every press sounds";
}

TEST_F(ItemTest, CoolDownDrainsOnStageTimeAndAStageStartRefillsTheStock) {
    YkStageItem& stop = item(eItemType::StopTimer);
    Use(eItemType::StopTimer);
    YkScene_MainGame::TimeScale = 0.0f;  // after the result
    // Thirty seconds is twice the cool-down, yet nothing may drain, because the item counts the
    // stage's scaled time and not the engine's.
    w.World.Advance(30.0);
    EXPECT_FLOAT_EQ(stop.RemainingCoolTime(), stop.CoolTime);
    YkScene_MainGame::TimeScale = 1.0f;
    w.World.Advance(stop.CoolTime + 0.1);
    EXPECT_EQ(stop.RemainingCoolTime(), 0.0f);
    Use(eItemType::StopTimer);
    EXPECT_EQ(stop.CurrentItemCount(), stop.BaseItemCount - 2);
    w.Scene->OnClick_Replay();
    // Both uses were spent, so this is a refill from 0, and the cool-down that had just begun is
    // dropped with it.
    EXPECT_EQ(stop.CurrentItemCount(), stop.BaseItemCount);
    EXPECT_EQ(stop.RemainingCoolTime(), 0.0f);
    EXPECT_EQ(YkStageItem::UseItemCount, 0);
}

TEST_F(ItemTest, SpentItemIsGreyedUntilTheNextStage) {
    YkStageItem& hint = item(eItemType::Hint);
    YkStageItem& bonus = item(eItemType::BonusScore);
    const auto looksUsable = [](YkStageItem& it) {
        return it.ItemIconImage->Color() == engine::Color::White() &&
               it.ItemCountImage->Color() == engine::Color::White();
    };
    // With a single use the loop would never see a partly spent stock, which must still look
    // usable.
    ASSERT_GE(hint.BaseItemCount, 2);
    for (int32_t use = 0; use < hint.BaseItemCount; ++use) {
        EXPECT_TRUE(looksUsable(hint)) << "use " << use;
        Use(eItemType::Hint);
        // The wait lets the next use through; without it the second press would fall in the
        // cool-down and the stock would stop at 1.
        w.World.Advance(hint.CoolTime + 0.1);
    }
    EXPECT_EQ(hint.ItemCountText->GetText(), "0");
    EXPECT_EQ(hint.ItemIconImage->Color(), YkStageItem::UsedUpTint);
    EXPECT_EQ(hint.ItemCountImage->Color(), YkStageItem::UsedUpTint);
    EXPECT_TRUE(looksUsable(bonus)) << "the other items keep their look";

    // Stocks set from outside show at once, both ways.
    bonus.SetCurrentItemCount(0);
    EXPECT_FALSE(looksUsable(bonus));
    EXPECT_EQ(bonus.ItemCountText->GetText(), "0");
    bonus.SetCurrentItemCount(1);
    EXPECT_TRUE(looksUsable(bonus));

    w.Scene->OnClick_Replay();
    EXPECT_TRUE(looksUsable(hint));
    EXPECT_EQ(hint.ItemCountText->GetText(), std::to_string(hint.BaseItemCount));
}

TEST_F(ItemTest, StopTimerEndingAfterSuccessKeepsTheStageTimerHeld) {
    Use(eItemType::StopTimer);
    // One short of all answers, so the match below is the last and finishes the round while the
    // stop-timer effect still runs.
    w.Scene->State.CorrectCount = w.Board->AllAnswerCount - 1;
    const auto [a, b] = w.FindPair();
    w.Select(a);
    w.Select(b);
    ASSERT_TRUE(w.Scene->CheckQuizAnswer());
    w.World.Advance(0.4);
    ASSERT_TRUE(w.Scene->RunRecord().Finished);
    const float timer = w.Scene->State.Timer;
    // With the 0.4 s already gone, another full Duration surely takes the item past its end; the
    // timer must stay held because the round is finished.
    w.World.Advance(item(eItemType::StopTimer).Duration);
    EXPECT_TRUE(w.Scene->State.IsStopTimer);
    EXPECT_EQ(w.Scene->State.Timer, timer);
}

// A replay started while an effect runs starts a round without it: doubled points, a held
// timer or a marked pair never carry into the next round.
TEST_F(ItemTest, EveryEffectEndsWithItsRound) {
    Use(eItemType::BonusScore);
    Use(eItemType::StopTimer);
    Use(eItemType::Hint);
    ASSERT_TRUE(w.Board->IsActiveHint);
    // No time has passed since the presses, so all three effects still have their full 5 s when
    // the round is replaced.
    w.Scene->OnClick_Replay();
    w.StartStage({StageWorld::Record(4, 4), StageWorld::Record(4, 4)});
    w.World.Advance(0.5);
    EXPECT_FALSE(w.Board->IsActiveHint);
    for (size_t i = 0; i < w.BlockCount(); ++i) EXPECT_FALSE(w.Block(i)->IsShowHint());
    for (YkStageItem* it : items) EXPECT_FALSE(it->EffectRoot->ActiveSelf());
    EXPECT_LT(w.Scene->State.Timer, 300.0f) << "the timer runs";

    const auto [a, b] = w.FindPair();
    w.Select(a);
    w.Select(b);
    ASSERT_TRUE(w.Scene->CheckQuizAnswer());
    w.World.Advance(0.4);
    // A match is worth 100 here; a bonus carried over at rate 2 would give 200.
    EXPECT_EQ(w.Scene->State.Score, 100) << "the first match of the new round is not doubled";
}

// The hint reads the game's matching: a fraction and a decimal of one value are a pair to it.
TEST_F(ItemTest, HintFindsAPairOfTwoKindsOfNumbers) {
    // Makes the two cards of one question, the expression and its answer, so a test can place
    // either of them alone.
    const auto blocks = [](eQuestionType type, const char* text) {
        YkDataInfo_Question q;
        q.QuestionType = type;
        q.Question = text;
        YkBlockDataPtr expression, answer;
        q.MakeAnswerText(expression, answer, true);
        return std::pair{expression, answer};
    };
    // Every card frozen but a fraction sum and the answer of a decimal sum of the same value.
    for (size_t i = 0; i < w.BlockCount(); ++i) w.Block(i)->BlockData()->BlockType = eBlockType::Ice;
    // These two get new data in place of the frozen data set above. 1/2 + 1/4 is 3/4 and 0.5 +
    // 0.25 is 0.75, so the sum on block 0 and the answer on block 5 have one value though they
    // come from different questions.
    w.Block(0)->ChangeBlockData(blocks(eQuestionType::Vf, "1/2+1/4").first);
    w.Block(5)->ChangeBlockData(blocks(eQuestionType::Df, "0.5+0.25").second);
    Use(eItemType::Hint);
    EXPECT_TRUE(w.Block(0)->IsShowHint());
    EXPECT_TRUE(w.Block(5)->IsShowHint());
}

TEST_F(ItemTest, HintSkipsPairsWithAFrozenBlock) {
    // Every open pair keeps one frozen block: nothing may be marked.
    for (size_t i = 0; i < w.BlockCount(); ++i)
        if (w.Block(i)->BlockData() && !w.Block(i)->BlockData()->IsExpression())
            w.Block(i)->BlockData()->BlockType = eBlockType::Ice;
    // With all answers frozen, each expression still open has only frozen partners. The item is
    // accepted all the same: the hint counts as active, with both of its block references empty.
    Use(eItemType::Hint);
    EXPECT_TRUE(w.Board->IsActiveHint);
    EXPECT_FALSE(w.Board->HintBlocks()[0]);
    EXPECT_FALSE(w.Board->HintBlocks()[1]);
    for (size_t i = 0; i < w.BlockCount(); ++i) EXPECT_FALSE(w.Block(i)->IsShowHint());
}

}  // namespace
}  // namespace K7v::Yolkara
