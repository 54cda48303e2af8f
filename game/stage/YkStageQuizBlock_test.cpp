// A block's turn (its ease, its sound at 90°, redirection), fever colours, taps that must do
// nothing and missing data.
#include "game/stage/YkStageQuizBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "game/stage/AutoResizeGridLayoutGroup.h"
#include "game/stage/YkBlockFace.h"
#include "game/stage/YkStageTestWorld.h"

namespace K7v::Yolkara {
namespace {

using stagetest::StageWorld;

// Checks single blocks inside a small stage world: each test changes a block, moves the world's
// clock and then reads angle, sounds, colours or glyphs. The fixture hands out a block that lies
// on its back, and the tests of the turn count their sounds and end actions from there. The
// parameterised part builds one face per case and compares glyph names and widths. Time scale, tap
// permission and cell size are statics shared with the game code, so tests set them for
// themselves.
float AngleY(const YkStageQuizBlock& block) {
    // Euler angles come back in 0..360; the back is 180 and the front 0.
    const float y = block.GetTransform().LocalEulerAngles().y;
    // Folds both ends of the circle to an exact 0: 359.9995 becomes 0, so a plain float comparison
    // with the front angle works.
    return std::fabs(y) < 1e-3f || std::fabs(y - 360.0f) < 1e-3f ? 0.0f : y;
}

// Alpha is not compared. The tolerance of 0.001 is smaller than one colour step of 1/255, about
// 0.004, so neighbouring colours still differ.
bool SameColor(engine::Color a, engine::Color b) {
    return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
}

class BlockTest : public ::testing::Test {
protected:
    // The asserts stop a test whose block does not start on its back at 180 degrees, since later
    // expectations would mean nothing.
    void SetUp() override {
        w.UsePool();
        w.StartStage({StageWorld::Record(2, 2)}, false);
        block = w.Block(0);
        ASSERT_TRUE(block->IsBack());
        ASSERT_FLOAT_EQ(AngleY(*block), 180.0f);
    }

    StageWorld w;
    YkStageQuizBlock* block = nullptr;
};

TEST_F(BlockTest, TurnsEachWayWithOneSoundAtNinetyDegrees) {
    int ends = 0;
    block->OnCompleteReverse = [&] { ++ends; };
    block->ReverseBlock(false, true);
    // Three steps bring the progress to 0.045; on the usual exponential curve that is about 48
    // degrees covered, so the card stands near 132, still short of the middle.
    w.World.Advance(0.03);
    EXPECT_EQ(w.Sounds["ReverseBlock"], 0) << "the face appears only past 90 degrees";
    EXPECT_TRUE(block->IsBack());
    w.World.Advance(1.0);
    EXPECT_EQ(w.Sounds["ReverseBlock"], 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(block->IsBack());
    EXPECT_TRUE(block->FontRoot->ActiveSelf());
    EXPECT_FLOAT_EQ(AngleY(*block), 0.0f);
    EXPECT_TRUE(SameColor(block->FrameImage->Color(), YkStageQuizBlock::s_FrontColor));
    EXPECT_FALSE(block->IsTurning());

    // Has to be set again, because the block clears the action before running it.
    block->OnCompleteReverse = [&] { ++ends; };
    block->ReverseBlock(false, false);
    w.World.Advance(1.0);
    EXPECT_EQ(w.Sounds["ReverseBlock"], 2);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(block->IsBack());
    EXPECT_FALSE(block->FontRoot->ActiveSelf());
    EXPECT_FLOAT_EQ(AngleY(*block), 180.0f);
    EXPECT_TRUE(SameColor(block->FrameImage->Color(), YkStageQuizBlock::s_BackColor));
}

TEST_F(BlockTest, TurnLastsTwoThirdsOfASecondAndFollowsTheStageTimeFactor) {
    block->ReverseBlock(false, true);
    // At 0.015 a step the progress is about 0.9 after 0.6 s and reaches 1 after 67 steps, so the
    // turn ends between the two checks.
    w.World.Advance(0.6);
    EXPECT_TRUE(block->IsTurning());
    w.World.Advance(0.1);
    EXPECT_FALSE(block->IsTurning());

    // This is a static, so it must be back at 1 before the test ends. The check in between is an
    // EXPECT, which lets the test go on to that line even when it fails.
    YkScene_MainGame::TimeScale = 0.0f;
    block->ReverseBlock(false, false);
    w.World.Advance(1.0);
    EXPECT_FLOAT_EQ(block->EaseDelay(), 0.0f) << "the stage's own time factor holds the turn";
    YkScene_MainGame::TimeScale = 1.0f;
    w.World.Advance(1.0);
    EXPECT_TRUE(block->IsBack());
}

TEST_F(BlockTest, RedirectedTurnKeepsItsProgress) {
    int ends = 0;
    block->OnCompleteReverse = [&] { ++ends; };
    block->ReverseBlock(false, true);
    // About 20 steps: progress 0.3, near 157 degrees covered on the usual curve, so the front is
    // already open and its sound has played.
    w.World.Advance(0.2);
    const float progress = block->EaseDelay();
    ASSERT_GT(progress, 0.2f);
    ASSERT_FALSE(block->IsBack());
    EXPECT_EQ(w.Sounds["ReverseBlock"], 1);

    block->ReverseBlock(false, false);
    // One tick is enough: the covered angle now counts from the other side, so the card stands
    // beyond 90 degrees at once and the second sound plays.
    w.World.Tick();
    EXPECT_GE(block->EaseDelay(), progress) << "the turn goes on from where it was";
    EXPECT_TRUE(block->IsBack()) << "past 90 degrees on the way back at once";
    EXPECT_EQ(w.Sounds["ReverseBlock"], 2);
    // A fresh turn needs two thirds of a second; the redirected one ends within what remained.
    w.World.Advance(0.5);
    EXPECT_FALSE(block->IsTurning());
    // Both calls share one turn, so the action runs once, at the end of the redirected way.
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(AngleY(*block), 180.0f);
    EXPECT_EQ(w.Sounds["ReverseBlock"], 2);
}

TEST_F(BlockTest, AMatchedBlockTurnsWithoutItsEndAction) {
    // The card is opened first, with no action set, so that only the turn of the match could raise
    // the count.
    block->ReverseBlock(false, true);
    w.World.Advance(1.0);
    int ends = 0;
    block->OnCompleteReverse = [&] { ++ends; };
    block->Answer();
    w.World.Advance(1.0);
    EXPECT_TRUE(block->IsAnswer);
    EXPECT_TRUE(block->IsBack());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(w.Effects->HandedOutCount("Click"), 1u);
}

TEST_F(BlockTest, FeverColourHoldsThroughTurnsUntilDefaultEnds) {
    block->SetBlockColorType(YkStageQuizBlock::eBlockColorType::Fever1);
    // Longer than the 0.3 s tween, so the colour has arrived.
    w.World.Advance(0.4);
    EXPECT_TRUE(SameColor(block->FrameImage->Color(), YkStageQuizBlock::s_FeverColor1));
    // The turn passes 90 degrees, where the frame would take the front colour if the fever did not
    // hold it.
    block->ReverseBlock(false, true);
    w.World.Advance(1.0);
    EXPECT_TRUE(SameColor(block->FrameImage->Color(), YkStageQuizBlock::s_FeverColor1));

    block->SetBlockColorType(YkStageQuizBlock::eBlockColorType::Default);
    w.World.Advance(0.1);
    EXPECT_TRUE(block->ChangeColor()) << "the colour is the tween's until it ends";
    w.World.Advance(0.3);
    EXPECT_FALSE(block->ChangeColor());
    EXPECT_TRUE(SameColor(block->FrameImage->Color(), YkStageQuizBlock::s_FrontColor));
    // With the flag lowered, a turn sets the frame colour again.
    block->ReverseBlock(false, false);
    w.World.Advance(1.0);
    EXPECT_TRUE(SameColor(block->FrameImage->Color(), YkStageQuizBlock::s_BackColor));
}

TEST_F(BlockTest, TapsOnFrozenBlocksOrWhileBlockedDoNothing) {
    // Changes the data the block already holds; taps read the type each time, so nothing has to be
    // rebuilt.
    block->BlockData()->BlockType = eBlockType::Ice;
    block->OnClick_Item();
    EXPECT_FALSE(block->IsSelected());

    YkStageQuizBlock* other = w.Block(1);
    YkStageQuizBlock::s_canClick = false;
    other->OnClick_Item();
    EXPECT_FALSE(other->IsSelected());

    // Taps are allowed again here, both for the steps below and because the flag is shared by all
    // blocks.
    YkStageQuizBlock::s_canClick = true;
    other->OnClick_Item();
    EXPECT_TRUE(other->IsSelected()) << "a single tap only marks";
    other->OnClick_Item();
    EXPECT_FALSE(other->IsSelected()) << "a second tap removes the mark";
    // One selected card makes no pair, so neither result sound may play.
    EXPECT_EQ(w.Sounds["WrongBlock"] + w.Sounds["CorrectAnswer2"], 0);
}

TEST_F(BlockTest, MissingDataIsLoggedAndChangesNothing) {
    // Keeps the pointer itself, so the comparison below shows that the block holds the same object
    // and not just equal values.
    const YkBlockDataPtr before = block->BlockData();
    const size_t glyphs = block->FontRoot->ChildCount();
    block->Initialize(nullptr);
    block->ChangeBlockData(nullptr);
    // One entry from each of the two calls.
    EXPECT_EQ(w.World.Log().Count(engine::LogLevel::Error, "BlockData is null!"), 2u);
    EXPECT_EQ(block->BlockData(), before);
    EXPECT_EQ(block->FontRoot->ChildCount(), glyphs);
}

TEST_F(BlockTest, NewDataRebuildsTheFace) {
    auto data = std::make_shared<YkBlockData>();
    data->IntValue1 = {123, 0};
    block->ChangeBlockData(data);
    // Counted before any tick: glyphs that merely waited for the end of the frame under FontRoot
    // would be included.
    EXPECT_EQ(block->FontRoot->ChildCount(), 3u) << "the old glyphs leave the face at once";
    w.World.Tick();
    EXPECT_EQ(block->WaitDestroy->ChildCount(), 0u);
}

// Glyphs of a face that changed serve the next faces: each must come back as its template
// made it, whatever the last face did to its place, size and scale.
TEST_F(BlockTest, EveryFaceIsLaidOutAsComposedWhateverItsGlyphsShowedBefore) {
    auto make = [](eQuestionType type, int32_t value, int32_t second, eSeparatorType op) {
        auto data = std::make_shared<YkBlockData>();
        data->QuestionType = type;
        data->SeparatorType = op;
        data->IntValue1 = {value, second};
        return data;
    };
    // Must agree with the 60 given to Compose below, since the block takes its cell width from
    // here.
    AutoResizeGridLayoutGroup::s_CellSize = {60.0f, 60.0f};
    const std::vector<YkBlockDataPtr> faces = {
        // Narrow digits in a long row, a stacked fraction (template sizes, a stretched bar),
        // an expression whose minus is no bar, then the long row again.
        make(eQuestionType::Int, 9876543, 0, eSeparatorType::None), make(eQuestionType::Vf, 7, 9, eSeparatorType::None),
        make(eQuestionType::Int, 98, 76, eSeparatorType::Min),      make(eQuestionType::Vf, 1, 8, eSeparatorType::None),
        make(eQuestionType::Int, 9876543, 0, eSeparatorType::None),
    };
    for (size_t f = 0; f < faces.size(); ++f) {
        block->ChangeBlockData(faces[f]);
        const std::vector<YkFaceGlyph> want = YkBlockFace::Compose(*faces[f], 60);
        engine::SceneObject* face = block->FontRoot.Get();
        ASSERT_EQ(face->ChildCount(), want.size()) << "face " << f;
        for (size_t i = 0; i < want.size(); ++i) {
            const engine::RectTransform* g = face->Child(i)->GetRectTransform();
            // A glyph without a size of its own has to show the template's 24 by 24, even if its
            // last face had resized it.
            const engine::Vector2 size = want[i].HasSize ? want[i].Size : engine::Vector2{24.0f, 24.0f};
            // Equal to the bare offset only if the glyph came back at its template's place; a
            // leftover from the face before would show as a shift.
            EXPECT_EQ(g->AnchoredPosition(), want[i].Offset) << "face " << f << " glyph " << i;
            EXPECT_EQ(g->SizeDelta(), size) << "face " << f << " glyph " << i;
            // A glyph that was stretched as a bar must be back at scale one when it serves as
            // anything else.
            EXPECT_EQ(g->LocalScale(), want[i].IsBar ? want[i].Scale : engine::Vector3::One())
                << "face " << f << " glyph " << i;
        }
        w.World.Tick();
    }
}

TEST_F(BlockTest, TrapMarksBlinkWithTheBoardAndStopWhenMatched) {
    block->BlockData()->BlockType = eBlockType::Trap;
    // The type was changed after the stage had started, so the marks have to be started by hand.
    block->StartBlock();
    EXPECT_TRUE(block->TrapFrameImage->Owner().ActiveSelf());
    EXPECT_TRUE(block->IsTrapBlinking());
    w.World.Advance(0.5);
    const float alpha = block->TrapFrameImage->Color().a;
    EXPECT_GE(alpha, 0.1f);
    // The static starts at 0.5, above this limit, so the check passes only with a value that has
    // been driven since.
    EXPECT_LE(alpha, 0.4f);
    block->Answer();
    EXPECT_FALSE(block->TrapFrameImage->Owner().ActiveSelf());
    EXPECT_FALSE(block->IsTrapBlinking());
}

// One face to build and what it should show. The width is that of a single glyph, expected of
// every glyph in the case.
struct FaceCase {
    const char* name;
    float cellWidth;
    eQuestionType type;
    int32_t value, fraction;
    const char* rightWord;
    std::vector<std::string> glyphs;  // left to right
    float glyphWidth;
};

class BlockFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(BlockFace, GlyphsAreMadeFromTheRootTemplatesUnderTheFaceRoot) {
    const FaceCase& c = GetParam();
    StageWorld w;
    w.UsePool();
    w.StartStage({StageWorld::Record(2, 2)}, false);
    // Set before ChangeBlockData, which reads the cell size while it composes the face.
    AutoResizeGridLayoutGroup::s_CellSize = {c.cellWidth, c.cellWidth};
    auto data = std::make_shared<YkBlockData>();
    data->QuestionType = c.type;
    data->IntValue1 = {c.value, c.fraction};
    data->RightWord = c.rightWord;
    YkStageQuizBlock* block = w.Block(0);
    block->ChangeBlockData(data);

    engine::SceneObject* face = block->FontRoot.Get();
    std::vector<engine::RectTransform*> glyphs;
    for (size_t i = 0; i < face->ChildCount(); ++i) glyphs.push_back(face->Child(i)->GetRectTransform());
    // Children stand in the order they were made, which need not be their order on the card, so
    // they are sorted by position before the names are compared.
    std::sort(glyphs.begin(), glyphs.end(),
              [](auto* a, auto* b) { return a->AnchoredPosition().x < b->AnchoredPosition().x; });
    std::vector<std::string> names;
    for (auto* g : glyphs) {
        names.push_back(g->Owner().Name());
        EXPECT_FLOAT_EQ(g->SizeDelta().x, c.glyphWidth) << g->Owner().Name();
    }
    EXPECT_EQ(names, c.glyphs);
    // A lone glyph has to sit in the middle of the card.
    if (glyphs.size() == 1) {
        EXPECT_FLOAT_EQ(glyphs[0]->AnchoredPosition().x, 0.0f);
    }
}

// Three digits of 24 need 72: that fits a cell of 90, while in a cell of 60 each shrinks to 20. In
// the decimal case the number 5 alone would lose the zero after the point, so the word "05"
// supplies the digits.
INSTANTIATE_TEST_SUITE_P(
    Faces, BlockFace,
    ::testing::Values(
        FaceCase{"DecimalAnswerKeepsZerosAfterThePoint",
                 150.0f,
                 eQuestionType::Df,
                 0,
                 5,
                 "05",
                 {"Font0", "Font14", "Font0", "Font5"},
                 24.0f},
        FaceCase{
            "NarrowCellShrinksThreeDigits", 60.0f, eQuestionType::Int, 123, 0, "", {"Font1", "Font2", "Font3"}, 20.0f},
        FaceCase{"WideCellKeepsThreeDigits", 90.0f, eQuestionType::Int, 123, 0, "", {"Font1", "Font2", "Font3"}, 24.0f},
        FaceCase{"SingleGlyphKeepsItsTemplate", 60.0f, eQuestionType::Int, 7, 0, "", {"Font7"}, 24.0f}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace K7v::Yolkara
