// The tutorial as built in the lobby: texts that appear letter by letter at 0.04 s a UTF-16 unit,
// the example quiz (a deselected block, a wrong pair, the matching pair), the pages that follow,
// and cancelling, which removes the tutorial for the rest of the run.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Text.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkGameSceneBuilder.h"
#include "game/scene/YkLobbyBot.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/screens/YkTutorial.h"
#include "game/screens/YkTutorialQuizBlock.h"
#include "game/stage/YkBase.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Plays the tutorial by calling its click handlers and moving the test world's clock, then reads
// which objects are active and what their texts say. SetUp starts the game as a guest and stops at
// the tutorial's opening question; ToQuiz and Pair take a test on from there to the quiz and its
// solution. Much of the state is static, in YkTutorial, YkBase and YkNetDataCenter, so it can
// outlive a fixture.
class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        KUtil::SeedRandom(4);
        // Static data, which would otherwise carry over from a test run earlier in the same
        // process.
        YkNetDataCenter::Quizzes.clear();
        scene = YkGameSceneBuilder::Build(scenetest::ShippedQuestions());
        // The static hook captures this fixture, so TearDown must clear it before the fixture is
        // gone.
        YkBase::OnEffectSound = [this](const std::string& name, float) { ++sounds[name]; };
        world.Tick();
        world.Tick();
        YkNetDataCenter::IsGuest = true;
        scene.Lobby->OnClick_GameStart();
        world.Tick();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use tutorial
        // without a null check.
        ASSERT_EQ(YkLobbyBot::VisibleScreen(), "tutorial");
        tutorial = YkTutorial::Instance();
        ASSERT_NE(tutorial, nullptr);
        const auto all = tutorial->Owner().GetComponentsInChildren<YkTutorialQuizBlock>(true);
        // Blocks of equal value share a key, so the later 54 replaces the earlier and five blocks
        // leave four entries. Pair therefore searches the children instead of this map.
        for (YkTutorialQuizBlock* b : all) blocks[b->Value] = b;
        ASSERT_EQ(all.size(), 5u);
        ASSERT_EQ(blocks.size(), 4u) << "one pair of equal value among five";
    }
    void TearDown() override { YkBase::OnEffectSound = nullptr; }

    // Past the question and the first page's two texts: the quiz takes taps.
    void ToQuiz() {
        tutorial->OnClick_OK();
        const std::string& desc = YkTutorial::DescText;
        const std::string& next = YkTutorial::NextDescText;
        // The texts are written one after the other, so the wait is the sum of both: 50 and 30
        // units would need 80 * 0.04 = 3.2 s, plus 0.1 s of slack.
        world.Advance((engine::Utf8::Utf16Length(desc) + engine::Utf8::Utf16Length(next)) * YkTutorial::_itv + 0.1);
        ASSERT_FALSE(tutorial->Blocking->ActiveSelf());
        ASSERT_TRUE(tutorial->ArrowActing->ActiveSelf());
    }
    // The two blocks of equal value: an expression and its answer.
    std::pair<YkTutorialQuizBlock*, YkTutorialQuizBlock*> Pair() {
        YkTutorialQuizBlock* a = nullptr;
        for (YkTutorialQuizBlock* b : tutorial->Owner().GetComponentsInChildren<YkTutorialQuizBlock>(true)) {
            // Tested before a is assigned, so a block is not compared with itself. Without a match
            // both pointers come back null, which the caller must check.
            if (a && a->IsAnswer(*b)) return {a, b};
            if (b->Value == 54) a = b;
        }
        return {nullptr, nullptr};
    }

    yktest::World world{4};
    YkGameScene scene;
    YkTutorial* tutorial = nullptr;
    std::map<int32_t, YkTutorialQuizBlock*> blocks;
    std::map<std::string, int> sounds;
};

TEST_F(TutorialTest, TheFirstTextAppearsLetterByLetterAndTheNextFollowsIt) {
    EXPECT_TRUE(tutorial->Popup_OkCancle->ActiveSelf());
    EXPECT_FALSE(tutorial->Popup_GameDesc->ActiveSelf());
    tutorial->OnClick_OK();
    EXPECT_TRUE(tutorial->ControlDesc->ActiveSelf());
    EXPECT_TRUE(tutorial->Blocking->ActiveSelf()) << "no taps while the text is written";
    // A Hangul syllable is one UTF-16 unit but three UTF-8 bytes, so size() would give too long a
    // wait.
    const size_t units = engine::Utf8::Utf16Length(YkTutorial::DescText);
    world.Advance(units * YkTutorial::_itv * 0.5);
    const size_t half = engine::Utf8::Utf16Length(tutorial->Desc->GetText());
    // A wide band around the middle absorbs frame rounding: of 100 units, 26 to 74 pass.
    EXPECT_GT(half, units / 4);
    EXPECT_LT(half, units * 3 / 4);
    world.Advance(units * YkTutorial::_itv * 0.5 + 0.05);
    EXPECT_EQ(tutorial->Desc->GetText(), YkTutorial::DescText);
    EXPECT_FALSE(tutorial->Blocking->ActiveSelf());
    EXPECT_TRUE(tutorial->PaintActing->ActiveSelf());
    EXPECT_FALSE(tutorial->ArrowActing->ActiveSelf()) << "until the second text is written";
}

TEST_F(TutorialTest, AWrongPairShowsTheRedTextAndLetsThePupilTryAgain) {
    ToQuiz();
    YkTutorialQuizBlock* a = blocks[36];
    YkTutorialQuizBlock* b = blocks[40];
    a->OnClick_Block();
    // The selection must be empty again after this, or the next tap on a would not count as the
    // first of a pair.
    a->OnClick_Block();
    EXPECT_FALSE(a->IsSelected()) << "a second tap takes it back";
    EXPECT_TRUE(YkTutorial::selectQuizBlocks.empty());
    a->OnClick_Block();
    b->OnClick_Block();
    // The sound is due at the second tap itself, before the clock moves; the text comes later.
    EXPECT_EQ(sounds[YkBase::WrongBlockSoundFileName], 1);
    EXPECT_FALSE(YkTutorial::CanSelect);
    blocks[9]->OnClick_Block();
    EXPECT_FALSE(blocks[9]->IsSelected()) << "taps wait for the verdict";
    world.Advance(0.25);
    ASSERT_TRUE(tutorial->AnswerDesc->Owner().ActiveSelf());
    EXPECT_EQ(tutorial->AnswerDesc->GetText(), YkTutorial::WrongText);
    EXPECT_EQ(tutorial->AnswerDesc->Color().r, 1.0f);
    EXPECT_EQ(tutorial->AnswerDesc->Color().b, 0.0f);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    world.Advance(2.0);
    EXPECT_FALSE(tutorial->AnswerDesc->Owner().ActiveSelf());
    EXPECT_FALSE(tutorial->Blocking->ActiveSelf());
    EXPECT_TRUE(YkTutorial::CanSelect);
    EXPECT_TRUE(tutorial->ControlDesc->ActiveSelf()) << "still the quiz";
    EXPECT_TRUE(a->Front->ActiveSelf());
}

TEST_F(TutorialTest, TheMatchingPairFlipsAndLeadsToTheFeverPageAndOnToTheEnd) {
    ToQuiz();
    auto [a, b] = Pair();
    ASSERT_TRUE(a && b);
    a->OnClick_Block();
    b->OnClick_Block();
    EXPECT_EQ(sounds[YkBase::AnswerSoundFileName], 1);
    world.Advance(0.25);
    EXPECT_EQ(tutorial->AnswerDesc->GetText(), YkTutorial::CorrectText);
    EXPECT_EQ(tutorial->AnswerDesc->Color().b, 1.0f);
    EXPECT_TRUE(a->Back->ActiveSelf()) << "face-down after a third of a second";
    EXPECT_FALSE(b->Front->ActiveSelf());
    // 0.25 + 1.8 = 2.05 s is still short of the 2.2 s; the next 0.2 s makes 2.25 s and passes it.
    world.Advance(1.8);
    EXPECT_FALSE(tutorial->FeverDesc->ActiveSelf()) << "2.2 s after the second tap, not before";
    world.Advance(0.2);
    EXPECT_TRUE(tutorial->FeverDesc->ActiveSelf());
    EXPECT_TRUE(tutorial->Blocking->ActiveSelf()) << "the solved quiz takes no more taps";
    // The fever text, 95 units, takes 3.8 s before the gauge shows.
    EXPECT_EQ(engine::Utf8::Utf16Length(YkTutorial::FeverDescText), 95u);
    // The fever text has been running for about 0.05 s, so this reaches 3.75 s of its 3.8 s, and
    // the next step 3.95 s.
    world.Advance(3.7);
    EXPECT_FALSE(tutorial->FeverGuageDesc->ActiveSelf());
    world.Advance(0.2);
    EXPECT_TRUE(tutorial->FeverGuageDesc->ActiveSelf());

    tutorial->OnClick_ItemDesc();
    EXPECT_TRUE(tutorial->ItemGOs[0]->ActiveSelf());
    EXPECT_FALSE(tutorial->ItemGOs[1]->ActiveSelf());
    world.Advance(6.0);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(tutorial->ItemTexts[i]->GetText(), YkTutorial::ItemDescTexts[i]);
    EXPECT_TRUE(tutorial->BlockDescButton->ActiveSelf());
    tutorial->OnClick_BlockDesc();
    EXPECT_TRUE(tutorial->BlockDesc->ActiveSelf());
    tutorial->OnClick_Exit();
    EXPECT_FALSE(tutorial->Popup_GameDesc->ActiveSelf());
    EXPECT_TRUE(tutorial->Popup_TutorialEnd->ActiveSelf());
}

TEST_F(TutorialTest, CancellingRemovesTheTutorialForTheRestOfTheRun) {
    tutorial->OnClick_OK();
    // Half a second is about 12 letters, so the cancel comes while the text is still being
    // written.
    world.Advance(0.5);
    tutorial->OnClick_Cancel();
    EXPECT_EQ(YkTutorial::Instance(), nullptr);
    EXPECT_FALSE(scene.Lobby->Setting.Popup_Tutorial);
    world.Tick();
    EXPECT_EQ(engine::FindObjectOfType<YkTutorial>(true), nullptr) << "destroyed";
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "grade");
    // With the skip flag off, what keeps the popup away below must be the tutorial's removal and
    // not the flag.
    scene.Lobby->SetSkipTutorial(false);
    scene.Lobby->OnClick_GameStart();
    world.Advance(1.0);
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "grade") << "no tutorial popup any more";
}

}  // namespace
}  // namespace K7v::Yolkara
