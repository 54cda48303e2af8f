// A round played fairly through the built stage screen: a matched pair tapped again through the
// pointer scores nothing and joins no later pair, and a seeded bot round plays the same events
// every time (the hash below changes with anything that changes how a round plays).
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/ContentFolders.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageBot.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "game/stage/YkStageQuizData.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

using scenetest::ShippedQuestions;

class FairPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        KUtil::SeedRandom(21);
        YkNetDataCenter::Quizzes.clear();
        scene = YkStageSceneBuilder::Build({4, 2, 3}, ShippedQuestions());
        world.Tick();
        events = &engine::EventSystem::Current();
        // Past the countdown and the board's first turn, when the cards take taps.
        for (int i = 0; i < 20 * 60 && !YkStageQuizBlock::s_canClick; ++i) world.Tick();
        ASSERT_TRUE(YkStageQuizBlock::s_canClick);
    }
    void Tap(const YkStageQuizBlock* block) {
        const engine::Vector2 p = block->GetSceneObject()->GetRectTransform()->WorldRect().Center();
        events->PointerDown(-1, p);
        events->PointerUp(-1, p);
        world.Tick();
    }
    // An open expression and its answer, as a pupil would find them.
    std::pair<YkStageQuizBlock*, YkStageQuizBlock*> OpenPair() const {
        const auto open = [](const YkStageQuizBlock* b) {
            return b && !b->IsAnswer && !b->IsBack() && b->BlockData() && b->BlockData()->BlockType != eBlockType::Ice;
        };
        for (const auto& a : scene.Board->Blocks())
            for (const auto& b : scene.Board->Blocks())
                if (open(a.Get()) && open(b.Get()) && a->BlockData()->IsExpression() &&
                    !b->BlockData()->IsExpression() && YkStageQuizData::Compare(a->BlockData(), b->BlockData()))
                    return {a.Get(), b.Get()};
        return {nullptr, nullptr};
    }

    yktest::World world{21};
    YkStageScene scene;
    engine::EventSystem* events = nullptr;
};

TEST_F(FairPlayTest, AMatchedPairTappedAgainScoresNothingAndJoinsNoLaterPair) {
    const YkScene_MainGame& game = *scene.MainGame;
    const auto [expression, answer] = OpenPair();
    ASSERT_TRUE(expression && answer);
    Tap(expression);
    Tap(answer);
    world.Advance(0.5);
    ASSERT_EQ(game.State.CorrectCount, 1);
    ASSERT_TRUE(expression->IsAnswer && answer->IsAnswer);
    const int32_t score = game.State.Score;
    const int32_t answers = scene.Board->CurrentQuiz()->AnswerCount;

    Tap(expression);
    Tap(answer);
    world.Advance(1.0);
    EXPECT_EQ(game.State.CorrectCount, 1) << "the pair was scored once";
    EXPECT_EQ(game.State.Score, score);
    EXPECT_EQ(scene.Board->CurrentQuiz()->AnswerCount, answers);
    EXPECT_FALSE(expression->IsSelected() || answer->IsSelected()) << "a matched card takes no mark";

    // A stray tap on a matched card, then a real pair: the pair counts as the match it is.
    Tap(answer);
    const auto [nextExpression, nextAnswer] = OpenPair();
    ASSERT_TRUE(nextExpression && nextAnswer);
    Tap(nextExpression);
    Tap(nextAnswer);
    world.Advance(0.5);
    EXPECT_EQ(game.State.CorrectCount, 2);
    EXPECT_EQ(game.Round().WrongCount(), 0);
}

// A whole round of the last sub-stage (traps, ice, shuffles) won by the seeded bot with its items.
TEST(RoundDeterminism, ASeededBotRoundPlaysTheSameEvents) {
    yktest::World world{31};
    KUtil::SeedRandom(31);
    YkNetDataCenter::Quizzes.clear();
    YkStageScene scene = YkStageSceneBuilder::Build({6, 6, 9}, ShippedQuestions());
    auto* bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
    bot->Seed(31);
    for (size_t i = 0; i < scene.Items.size(); ++i) bot->Items[i] = scene.Items[i];
    for (int i = 0; i < 300 * 60 && !scene.MainGame->IsResultShown(); ++i) world.Tick();
    ASSERT_TRUE(scene.MainGame->IsResultShown());
    const YkRound& round = scene.MainGame->Round();
    EXPECT_EQ(round.End(), YkRound::eEnd::Success);
    // Recorded from this build; a change to the rules, the board construction, the bot or the
    // shipped questions changes it, and then it is recorded again, knowingly.
    EXPECT_EQ(round.EventCount(), 33);
    EXPECT_EQ(round.EventHash(), 9005367194574301493u);
}

}  // namespace
}  // namespace K7v::Yolkara
