// The board through a stage: judging pairs (ice melting, trap marks, the reset after a wrong
// pair), leaving a board, the board turn in diagonal waves, shuffles, fever colours and the
// instruction line.
#include "game/stage/YkStageQuiz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/stage/YkStageTestWorld.h"

namespace K7v::Yolkara {
namespace {

using stagetest::StageWorld;

// Runs a real board inside a headless StageWorld and checks what one call or a stretch of
// simulated time does to it. SetUp installs the question pool, a test starts a stage from
// hand-made records, then taps or selects cells and reads blocks, effects and sounds after
// advancing the clock. The parameterised suites derive from this fixture and share its helpers. A
// block's type sits on its data object, so tests freeze or trap a cell by writing through
// BlockData(), and such a mark travels with the data when cells are exchanged.
class BoardTest : public ::testing::Test {
protected:
    // The pool must be in place before StartStage, since boards draw their sums from it.
    void SetUp() override { w.UsePool(); }

    // Moves the data of cells so that `pair` sits in the cells given.
    void PlacePair(std::pair<size_t, size_t> pair, size_t first, size_t second) {
        // Both data pointers are taken before either move, because the first exchange can displace
        // the second block. With the pair in cells 0 and 1 and targets 1 and 3, moving the first
        // to 1 puts the second into 0; it is still found by its pointer.
        const YkBlockDataPtr a = w.Block(pair.first)->BlockData();
        const YkBlockDataPtr b = w.Block(pair.second)->BlockData();
        MoveData(a, first);
        MoveData(b, second);
    }
    // Exchanges contents with the target cell, so no data is lost or doubled. Data already at its
    // target is left alone, because the loop then finds no other cell that holds it.
    void MoveData(const YkBlockDataPtr& data, size_t to) {
        for (size_t i = 0; i < w.BlockCount(); ++i)
            if (w.Block(i)->BlockData() == data && i != to) {
                // Held before the overwrite; otherwise the target's old content could not be given
                // to the source cell.
                const YkBlockDataPtr there = w.Block(to)->BlockData();
                w.Block(to)->ChangeBlockData(data);
                w.Block(i)->ChangeBlockData(there);
                return;
            }
    }
    std::vector<YkBlockDataPtr> Datas() const {
        std::vector<YkBlockDataPtr> out;
        for (size_t i = 0; i < w.BlockCount(); ++i) out.push_back(w.Block(i)->BlockData());
        return out;
    }

    StageWorld w;
};

TEST_F(BoardTest, FirstBoardIsBuiltShowingBacks) {
    w.StartStage({StageWorld::Record(3, 2), StageWorld::Record(3, 2)}, false);
    ASSERT_EQ(w.BlockCount(), 6u);
    EXPECT_EQ(w.Board->QuizIndex(), 0) << "the first board is shown, not skipped";
    for (size_t i = 0; i < w.BlockCount(); ++i) {
        EXPECT_TRUE(w.Block(i)->IsBack());
        // Compares pointers: a block holds the board's own data object, which is why later writes
        // through BlockData() are seen by the board.
        EXPECT_EQ(w.Block(i)->BlockData(), w.Board->QuizDatas[0]->BlockDatas[i]);
    }
    EXPECT_GT(AutoResizeGridLayoutGroup::s_CellSize.x, 0.0f);
}

TEST_F(BoardTest, OnlyRecordsOfTheCurrentGradeAndStageBecomeBoards) {
    // The foreign record goes first, so if it slipped through, index 1 would hold a 2-wide board
    // instead of the 3-wide one checked below.
    auto other = StageWorld::Record(2, 2);
    other->Stage = 2;
    w.StartStage({other, StageWorld::Record(2, 2), StageWorld::Record(3, 2)}, false);
    ASSERT_EQ(w.Board->QuizCount(), 2);
    EXPECT_EQ(w.Board->QuizDatas[1]->BlockCountX, 3);
    EXPECT_EQ(w.Board->AllAnswerCount, 20);
}

TEST_F(BoardTest, TappedMatchScoresAndKeepsTheBoard) {
    w.StartStage({StageWorld::Record(3, 2), StageWorld::Record(3, 2)});
    const auto [a, b] = w.FindPair();
    // Goes through the click handler, so judging follows from the second tap without a direct call
    // to CheckQuizAnswer.
    w.Block(a)->OnClick_Item();
    w.Block(b)->OnClick_Item();
    EXPECT_EQ(w.Sounds["CorrectAnswer2"], 1);
    EXPECT_FALSE(YkStageQuizBlock::s_canClick) << "taps wait for the scoring step";
    EXPECT_TRUE(w.Block(a)->IsAnswer);
    EXPECT_EQ(w.Board->CurrentQuiz()->AnswerCount, 2);
    // Score and tap release come in a delayed step; 0.35 s is enough for it to have run.
    w.World.Advance(0.35);
    EXPECT_EQ(w.Scene->State.Score, 100);
    EXPECT_EQ(w.Scene->State.CorrectCount, 1);
    // A second board is waiting, so index 0 shows that one match does not leave a board with open
    // pairs.
    EXPECT_EQ(w.Board->QuizIndex(), 0);
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
}

TEST_F(BoardTest, WrongPairBlocksTapsAndResetsAfterAThirdOfASecond) {
    w.StartStage({StageWorld::Record(3, 2, "A#B", eQuizType::Type2)});
    const auto [a, b] = w.FindWrongPair();
    // The trap is set after the board was built, so the mark expected below follows from the type
    // the data has at judging time.
    w.Block(b)->BlockData()->BlockType = eBlockType::Trap;
    // A filled blank gives the reset something to clear; the Type2 instruction with its one mark
    // supplies that blank.
    w.Board->BlankTexts().at(0)->SetText("7");
    w.Select(a);
    w.Select(b);
    bool isWrong = false;
    EXPECT_FALSE(w.Board->CheckQuizAnswer(isWrong));
    EXPECT_TRUE(isWrong);
    EXPECT_FALSE(YkStageQuizBlock::s_canClick);
    EXPECT_EQ(w.Effects->HandedOutCount("Wrong"), 1u) << "a trap in the pair shows the wrong mark";
    // The tween on the block's transform is the shake that a wrong pair gets outside fever.
    EXPECT_TRUE(engine::Tweens::IsTweening(w.Block(a)->GetTransform()));
    // The two steps bracket the reset: at 0.25 s the pair is still selected, at 0.35 s it has been
    // cleared and taps are open again.
    w.World.Advance(0.25);
    EXPECT_TRUE(w.Block(a)->IsSelected());
    w.World.Advance(0.1);
    EXPECT_FALSE(w.Block(a)->IsSelected());
    EXPECT_FALSE(w.Block(b)->IsSelected());
    EXPECT_EQ(w.Board->BlankTexts().at(0)->GetText(), "");
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
}

TEST_F(BoardTest, WrongPairDuringFeverDoesNotShakeAndWithoutTrapShowsNoMark) {
    w.StartStage({StageWorld::Record(3, 2)});
    // Fever is switched on after the stage has started, so it affects the judging here and not how
    // the board was built.
    w.Scene->Fever.IsFever = true;
    const auto [a, b] = w.FindWrongPair();
    w.Select(a);
    w.Select(b);
    bool isWrong = false;
    EXPECT_FALSE(w.Board->CheckQuizAnswer(isWrong));
    EXPECT_TRUE(isWrong);
    EXPECT_FALSE(engine::Tweens::IsTweening(w.Block(a)->GetTransform()));
    EXPECT_EQ(w.Effects->HandedOutCount("Wrong"), 0u);
}

TEST_F(BoardTest, OneSelectionIsNoVerdict) {
    w.StartStage({StageWorld::Record(3, 2)});
    w.Select(0);
    // Starts as true so that the check below proves the call writes false itself and does not
    // merely leave the flag untouched.
    bool isWrong = true;
    EXPECT_FALSE(w.Board->CheckQuizAnswer(isWrong));
    EXPECT_FALSE(isWrong);
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
}

// Cells count row by row from the top left: 0 1 2, then 3 4 5, then 6 7 8. The vectors hold these
// cell numbers, not positions within the pair.
struct IceCase {
    const char* name;
    size_t first, second;               // where the matched pair goes on a 3 × 3 board
    std::vector<size_t> iceNeighbours;  // which of the two are ice neighbours
    std::vector<size_t> ice;            // frozen cells
    size_t melted;                      // explosions expected
    std::vector<size_t> stayFrozen;
};

class IceMelting : public BoardTest, public ::testing::WithParamInterface<IceCase> {};

TEST_P(IceMelting, MeltsEachIceBlockOnce) {
    const IceCase& c = GetParam();
    w.StartStage({StageWorld::Record(3, 3)});
    // The pair is placed before any type is written. Types sit on the data, so a later exchange
    // would carry the marks off to other cells.
    PlacePair(w.FindPair(), c.first, c.second);
    for (size_t cell : c.iceNeighbours) w.Block(cell)->BlockData()->BlockType = eBlockType::IceNeighbor;
    for (size_t cell : c.ice) {
        w.Block(cell)->BlockData()->BlockType = eBlockType::Ice;
        // Changing the type alone does not prove the picture follows; StartBlock makes the block
        // show its ice, which the next line confirms.
        w.Block(cell)->StartBlock();
        ASSERT_TRUE(w.Block(cell)->IceImage->Owner().ActiveSelf());
    }
    w.Select(c.first);
    w.Select(c.second);
    bool isWrong = false;
    ASSERT_TRUE(w.Board->CheckQuizAnswer(isWrong));
    // Counts explosions rather than melted cells, so ice reached from both blocks of the pair
    // would show up here as 2 instead of 1.
    EXPECT_EQ(w.Effects->HandedOutCount("IceExplosion"), c.melted);
    // The matched blocks lose their neighbour mark within the call itself, even when, as in the
    // row-edge case, no ice was there to melt.
    for (size_t cell : c.iceNeighbours) EXPECT_EQ(w.Block(cell)->BlockData()->BlockType, eBlockType::None);
    // Gives the melting time to finish before the type and the ice picture are read.
    w.World.Advance(1.1);
    for (size_t cell : c.ice) {
        const bool stays = std::count(c.stayFrozen.begin(), c.stayFrozen.end(), cell) > 0;
        EXPECT_EQ(w.Block(cell)->BlockData()->BlockType, stays ? eBlockType::Ice : eBlockType::None) << cell;
        EXPECT_EQ(w.Block(cell)->IceImage->Owner().ActiveSelf(), stays) << cell;
    }
}

// In the first case cells 1 and 3 both touch cell 0, yet one explosion is expected. In the second,
// cell 4 touches 3 and 5, giving two. In the third the pair also touches cell 0, but without the
// neighbour mark nothing melts.
INSTANTIATE_TEST_SUITE_P(Board, IceMelting,
                         ::testing::Values(IceCase{"SharedIceMeltsOnce", 1, 3, {1, 3}, {0}, 1, {}},
                                           IceCase{"IceOnEachSideMeltsBoth", 4, 8, {4}, {3, 5}, 2, {}},
                                           IceCase{"PlainBlocksMeltNothing", 1, 3, {}, {0}, 0, {0}},
                                           // Cell 3 starts the second row: cell 2 ends the first and is no neighbour.
                                           IceCase{"RowEdgeDoesNotWrap", 3, 7, {3}, {2}, 0, {2}}),
                         [](const auto& info) { return info.param.name; });

// Describes the state of the second pair of a 2 × 2 board once the first pair has been matched.
struct LeaveCase {
    const char* name;
    int what;  // 0: the other pair is left open, 1: one of it is frozen, 2: one of it has no partner
    int32_t expectedIndex;
};

class LeavingABoard : public BoardTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingABoard, LeavesOnlyWhenNoOpenMatchRemains) {
    const LeaveCase& c = GetParam();
    w.StartStage({StageWorld::Record(2, 2), StageWorld::Record(2, 2)});
    const auto [a, b] = w.FindPair();
    w.Select(a);
    w.Select(b);
    bool isWrong = false;
    ASSERT_TRUE(w.Board->CheckQuizAnswer(isWrong));
    // Answered blocks are skipped by FindPair, so this second call yields the remaining pair.
    const auto [c1, c2] = w.FindPair();
    ASSERT_NE(c1, SIZE_MAX);
    if (c.what == 1) w.Block(c1)->BlockData()->BlockType = eBlockType::Ice;
    if (c.what == 2) {
        auto lonely = std::make_shared<YkBlockData>();
        // A value no block of the pool can match: the largest sum is 591+1 = 592.
        lonely->IntValue1 = {9999, 0};
        w.Block(c2)->ChangeBlockData(lonely);
    }
    // Answers are still counted as due in each case, so leaving the board must depend on whether
    // an open match exists and not on this count reaching zero.
    ASSERT_GT(w.Board->CurrentQuiz()->AnswerCount, 0);
    // True is expected for the kept board as well, so the return value does not tell whether the
    // board changed; the index does.
    EXPECT_TRUE(w.Board->BuildNextBlocks());
    EXPECT_EQ(w.Board->QuizIndex(), c.expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(Board, LeavingABoard,
                         ::testing::Values(LeaveCase{"OpenPairKeepsTheBoard", 0, 0},
                                           LeaveCase{"FrozenPartnerLeavesIt", 1, 1},
                                           LeaveCase{"UnpairedBlockLeavesIt", 2, 1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BoardTest, RunningOutOfBoardsKeepsTheLast) {
    w.StartStage({StageWorld::Record(2, 2)});
    for (size_t i = 0; i < w.BlockCount(); ++i) w.Block(i)->IsAnswer = true;
    // With no board left the call returns false and there is no current quiz, yet the four old
    // blocks stay on the screen.
    EXPECT_FALSE(w.Board->BuildNextBlocks());
    EXPECT_EQ(w.Board->CurrentQuiz(), nullptr);
    EXPECT_EQ(w.BlockCount(), 4u);
}

// Start times of every block's turns, recorded frame by frame.
struct TurnRecorder {
    // Keyed by cell. A cell gets an entry at its first turn, so the map's size is the number of
    // cells that have turned at least once.
    std::map<size_t, std::vector<double>> starts;
    // The state of the frame before, needed to tell the start of a turn from one still running.
    std::vector<bool> turning;
    bool dataChangedOnFront = false;
    bool timerReleasedEarly = false;

    // Ticks frame by frame and compares each block with the frame before. Times count from the
    // start of the run, so only differences between cells are meaningful. A block already turning
    // when the run begins is recorded at the first frame.
    void Run(StageWorld& w, double seconds, bool expectHeld) {
        std::vector<YkBlockDataPtr> data;
        for (double t = 0; t < seconds; t += yktest::World::Step) {
            const size_t n = w.BlockCount();
            turning.resize(n, false);
            data.resize(n);
            w.World.Tick();
            for (size_t i = 0; i < w.BlockCount(); ++i) {
                YkStageQuizBlock* b = w.Block(i);
                // A cell whose block no longer exists is passed over for this frame.
                if (!b) continue;
                // One entry per turn: the time is stored on the change from still to turning, not
                // on each frame of the turn.
                if (b->IsTurning() && !turning[i]) starts[i].push_back(t);
                turning[i] = b->IsTurning();
                // The first frame has no earlier data to compare with, so it merely fills the
                // list.
                if (data[i] && data[i] != b->BlockData() && !b->IsBack()) dataChangedOnFront = true;
                data[i] = b->BlockData();
            }
            // Until each cell has begun its first turn the board must hold the timer; after that,
            // letting go is no longer counted as early.
            if (expectHeld && starts.size() < w.BlockCount() && !w.Board->HoldsTime()) timerReleasedEarly = true;
        }
    }
};

TEST_F(BoardTest, BoardTurnRunsInDiagonalWavesAndHoldsTheTimer) {
    w.StartStage({StageWorld::Record(3, 2), StageWorld::Record(3, 2)});
    // Kept as plain pointers to compare identity later: a turn between boards of equal size must
    // reuse these very blocks.
    const std::vector<YkStageQuizBlock*> before = {w.Block(0), w.Block(1), w.Block(2),
                                                   w.Block(3), w.Block(4), w.Block(5)};
    // Marking all blocks answered leaves no open match, so the next call moves to the second
    // board.
    for (size_t i = 0; i < w.BlockCount(); ++i) w.Block(i)->IsAnswer = true;
    ASSERT_TRUE(w.Board->BuildNextBlocks());
    EXPECT_EQ(w.Board->QuizIndex(), 1);
    EXPECT_FALSE(YkStageQuizBlock::s_canClick);
    EXPECT_TRUE(w.Board->HoldsTime());

    TurnRecorder rec;
    w.World.Tick();
    rec.Run(w, 4.0, true);
    EXPECT_FALSE(rec.timerReleasedEarly);
    EXPECT_FALSE(rec.dataChangedOnFront) << "faces change only while their backs show";

    // To the back from the top-right corner (group r + (X - 1 - c)); to the front from the
    // bottom-left corner (group (Y - 1 - r) + c).
    const int backGroup[6] = {2, 1, 0, 3, 2, 1};
    const int frontGroup[6] = {1, 2, 3, 0, 1, 2};
    for (size_t i = 0; i < 6; ++i) {
        // A cell that did not turn would get an empty list here and fail the check, before the
        // loops below index into it.
        ASSERT_EQ(rec.starts[i].size(), 2u) << "cell " << i << " turns back and then front";
        EXPECT_EQ(w.Block(i), before[i]) << "a board of the same size keeps its blocks";
    }
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = 0; j < 6; ++j) {
            const double back = rec.starts[i][0] - rec.starts[j][0];
            const double front = rec.starts[i][1] - rec.starts[j][1];
            const int backSteps = backGroup[i] - backGroup[j];
            const int frontSteps = frontGroup[i] - frontGroup[j];
            // Groups start 0.16 s apart. Cell 3 against cell 1 is two steps, so 0.32 s within 0.04
            // s; the slack grows per step because starts are seen only at frame ends. Cells of one
            // group must start in the same frame.
            EXPECT_NEAR(back, 0.16 * backSteps, 0.02 * std::abs(backSteps) + 1e-6) << i << " vs " << j;
            EXPECT_NEAR(front, 0.16 * frontSteps, 0.02 * std::abs(frontSteps) + 1e-6) << i << " vs " << j;
        }
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(w.Block(i)->BlockData(), w.Board->QuizDatas[1]->BlockDatas[i]);
        // The answered flags set above must be gone, or the reused blocks would count as solved on
        // the new board.
        EXPECT_FALSE(w.Block(i)->IsAnswer);
        EXPECT_FALSE(w.Block(i)->IsBack());
    }
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
    EXPECT_FALSE(w.Board->HoldsTime());
}

TEST_F(BoardTest, BoardOfAnotherSizeIsRebuiltAfterTheBackTurn) {
    w.StartStage({StageWorld::Record(3, 2), StageWorld::Record(2, 2)});
    // Held as a Ref and not a plain pointer, so it can still be asked whether the block exists
    // after the rebuild has destroyed it.
    engine::Ref<YkStageQuizBlock> old = w.Block(0);
    for (size_t i = 0; i < w.BlockCount(); ++i) w.Block(i)->IsAnswer = true;
    ASSERT_TRUE(w.Board->BuildNextBlocks());
    w.World.Advance(5.0);
    EXPECT_TRUE(old.IsNull());
    ASSERT_EQ(w.BlockCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w.Block(i)->BlockData(), w.Board->QuizDatas[1]->BlockDatas[i]);
        EXPECT_FALSE(w.Block(i)->IsBack());
    }
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
    EXPECT_FALSE(w.Board->HoldsTime());
}

// Cells are assigned in order: the answered ones first, then the frozen ones, and what is left of
// the nine is eligible to turn.
struct ShuffleCase {
    const char* name;
    size_t answered;  // of the 9 cells, answered first
    size_t frozen;    // then made Ice or IceNeighbor
    size_t turned;
};

class Shuffle : public BoardTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(Shuffle, TurnsHalfTheEligibleBlocksAndPermutesThem) {
    const ShuffleCase& c = GetParam();
    w.StartStage({StageWorld::Record(3, 3)});
    std::set<size_t> eligible;
    for (size_t i = 0; i < 9; ++i) {
        if (i < c.answered)
            w.Block(i)->IsAnswer = true;
        else if (i < c.answered + c.frozen)
            w.Block(i)->BlockData()->BlockType = i % 2 ? eBlockType::Ice : eBlockType::IceNeighbor;
        else
            eligible.insert(i);
    }
    const std::vector<YkBlockDataPtr> before = Datas();
    w.Board->BlockShuffle();
    // One tick lets the turns begin, so that the turning blocks can be counted before any of them
    // finishes.
    w.World.Tick();
    size_t turning = 0;
    for (size_t i = 0; i < 9; ++i) turning += w.Block(i)->IsTurning() ? 1 : 0;
    EXPECT_EQ(turning, c.turned);
    // If nothing turns, the timer must not be held, as no turn would come to release it.
    EXPECT_EQ(w.Board->HoldsTime(), c.turned > 0);
    w.World.Advance(3.0);

    const std::vector<YkBlockDataPtr> after = Datas();
    size_t changed = 0;
    for (size_t i = 0; i < 9; ++i)
        if (after[i] != before[i]) {
            ++changed;
            EXPECT_TRUE(eligible.count(i)) << "cell " << i << " was not eligible";
        }
    // As many cells changed as turned, so no turned block got its own content back.
    EXPECT_EQ(changed, c.turned) << "every turned block gets another's content";
    // The same data objects before and after, in whatever order: the shuffle neither drops nor
    // doubles a block's content.
    EXPECT_EQ(std::multiset<YkBlockDataPtr>(after.begin(), after.end()),
              std::multiset<YkBlockDataPtr>(before.begin(), before.end()));
    EXPECT_TRUE(YkStageQuizBlock::s_canClick);
    EXPECT_FALSE(w.Board->HoldsTime());
    for (size_t i : eligible) EXPECT_FALSE(w.Block(i)->IsBack());
}

// Half is rounded down. Five eligible cells give 2 and seven give 3. Three would give 1, but a
// single block has nobody to exchange with, so nothing turns.
INSTANTIATE_TEST_SUITE_P(Board, Shuffle,
                         ::testing::Values(ShuffleCase{"ThreeEligibleTurnNothing", 6, 0, 0},
                                           ShuffleCase{"FiveEligibleExchangeTwo", 2, 2, 2},
                                           ShuffleCase{"SevenEligibleRotateThree", 2, 0, 3}),
                         [](const auto& info) { return info.param.name; });

// The width matters: on 3 columns the parity of the cell number already makes a checkerboard, on 4
// it does not, since cells 0 and 4 lie above one another and are both even.
struct FeverCase {
    const char* name;
    int32_t x, y;
};

class FeverColours : public BoardTest, public ::testing::WithParamInterface<FeverCase> {};

TEST_P(FeverColours, CheckerboardSwapsEveryHalfSecond) {
    const FeverCase& c = GetParam();
    w.StartStage({StageWorld::Record(c.x, c.y)});
    // One colour channel is enough to tell the two fever colours apart.
    auto colourOf = [&](int32_t cell) { return w.Block(static_cast<size_t>(cell))->FrameImage->Color().g; };
    auto checkerboard = [&] {
        for (int32_t r = 0; r < c.y; ++r)
            for (int32_t col = 0; col < c.x; ++col) {
                const int32_t cell = r * c.x + col;
                // Looking right and down from each cell covers every adjacent pair once; the
                // bounds keep the last column from being compared with the next row.
                if (col + 1 < c.x) {
                    EXPECT_NE(colourOf(cell), colourOf(cell + 1)) << cell;
                }
                if (r + 1 < c.y) {
                    EXPECT_NE(colourOf(cell), colourOf(cell + c.x)) << cell;
                }
            }
    };
    w.Board->SetPoppingBlocks(true);
    w.World.Advance(0.4);
    checkerboard();
    const float first = colourOf(0);
    // The samples at 0.4 s and 0.9 s lie one half-second period apart, so one swap falls between
    // them and cell 0 must show the other colour.
    w.World.Advance(0.5);
    checkerboard();
    EXPECT_NE(colourOf(0), first) << "the colours swap";

    w.Board->SetPoppingBlocks(false);
    // Leaves time for the frames to return to the front colour before it is compared.
    w.World.Advance(0.5);
    for (int32_t cell = 0; cell < c.x * c.y; ++cell) {
        EXPECT_FALSE(w.Block(static_cast<size_t>(cell))->ChangeColor());
        EXPECT_NEAR(colourOf(cell), YkStageQuizBlock::s_FrontColor.g, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Board, FeverColours,
                         ::testing::Values(FeverCase{"EvenColumns", 4, 3}, FeverCase{"OddColumns", 3, 3}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BoardTest, BoardBuiltDuringFeverStartsInFeverColours) {
    // Set before the stage starts, unlike in the other fever test, so the board has to pick up the
    // running fever while it is built.
    w.Scene->Fever.IsFever = true;
    w.StartStage({StageWorld::Record(3, 2)}, false);
    w.World.Advance(0.4);
    for (size_t i = 0; i < w.BlockCount(); ++i) {
        // Cell parity is enough on this 3-wide board: cell 3 starts the second row and is odd, the
        // opposite of cell 0 above it.
        const engine::Color expected = i % 2 == 0 ? YkStageQuizBlock::s_FeverColor2 : YkStageQuizBlock::s_FeverColor1;
        EXPECT_NEAR(w.Block(i)->FrameImage->Color().g, expected.g, 1e-3f) << i;
        EXPECT_TRUE(w.Block(i)->ChangeColor());
    }
}

TEST_F(BoardTest, TrapMarksVanishWhileTheBoardTurns) {
    w.StartStage({StageWorld::Record(2, 2), StageWorld::Record(2, 2)});
    w.World.Advance(0.5);
    // The transparency is one value shared by all blocks and is kept moving within these bounds
    // even though these records ask for no traps.
    EXPECT_GE(YkStageQuizBlock::TrapBlockAlpha, 0.1f);
    EXPECT_LE(YkStageQuizBlock::TrapBlockAlpha, 0.4f);
    for (size_t i = 0; i < w.BlockCount(); ++i) w.Block(i)->IsAnswer = true;
    w.Board->BuildNextBlocks();
    // Checked early in the turn, so the marks are gone from its start and not just once the new
    // board shows.
    w.World.Advance(0.1);
    EXPECT_FLOAT_EQ(YkStageQuizBlock::TrapBlockAlpha, 0.0f);
}

struct TextCase {
    const char* name;
    eQuizType type;
    const char* question;
    std::vector<std::string> pieces;  // "_" is a blank
};

class InstructionLine : public BoardTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(InstructionLine, SplitsAtTheBlankMarks) {
    const TextCase& c = GetParam();
    w.StartStage({StageWorld::Record(2, 2, c.question, c.type)}, false);
    w.World.Tick();
    std::vector<std::string> shown;
    engine::SceneObject* root = w.Board->QuestionRoot.Get();
    for (size_t i = 0; i < root->ChildCount(); ++i) {
        engine::SceneObject* child = root->Child(i);
        // Blanks are told apart by their object name, because both kinds of piece are children of
        // the same root in reading order.
        if (child->Name() == "QuestionBlank")
            shown.push_back("_");
        else
            shown.push_back(child->GetComponent<engine::Text>()->GetText());
    }
    EXPECT_EQ(shown, c.pieces);
    const auto blanks = std::count(c.pieces.begin(), c.pieces.end(), "_");
    // The board's own list of blanks must agree with the line, as answers are written through that
    // list.
    EXPECT_EQ(w.Board->BlankTexts().size(), static_cast<size_t>(blanks));
}

// A Type1 instruction keeps its mark as plain text. For Type2, a mark at the start leaves an empty
// text piece before the blank, while a mark at the end adds no empty piece after it.
INSTANTIATE_TEST_SUITE_P(Board, InstructionLine,
                         ::testing::Values(TextCase{"PlainInstruction", eQuizType::Type1, "A#B", {"A#B"}},
                                           TextCase{"BlankBetween", eQuizType::Type2, "A#B", {"A", "_", "B"}},
                                           TextCase{"BlankAtTheEnd", eQuizType::Type2, "A#", {"A", "_"}},
                                           TextCase{"BlankAtTheStart", eQuizType::Type2, "#B", {"", "_", "B"}},
                                           TextCase{"TwoBlanks", eQuizType::Type2, "A#B#", {"A", "_", "B", "_"}}),
                         [](const auto& info) { return info.param.name; });

// The pieces on the line, "_" for a blank, and every piece object the board has, shown or kept.
std::vector<std::string> ShownPieces(const engine::SceneObject& root) {
    std::vector<std::string> shown;
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        const engine::SceneObject* child = root.Child(i);
        shown.push_back(child->Name() == "QuestionBlank" ? "_" : child->GetComponent<engine::Text>()->GetText());
    }
    return shown;
}

// Collects identities from both the line and the store, so a piece that moves between them leaves
// the set unchanged. Objects on their way to destruction are left out, and a missing store is
// tolerated.
std::set<const engine::SceneObject*> PieceObjects(const engine::SceneObject& root, const engine::SceneObject* kept) {
    std::set<const engine::SceneObject*> all;
    for (const engine::SceneObject* holder : {&root, kept})
        for (size_t i = 0; holder && i < holder->ChildCount(); ++i)
            if (!holder->Child(i)->IsBeingDestroyed()) all.insert(holder->Child(i));
    return all;
}

TEST_F(BoardTest, TheLinesPiecesAreKeptBetweenBoardsAndEachBoardShowsItsOwnWithEmptyBlanks) {
    // The order covers a line that grows, shrinks to one text, grows again and finally stays the
    // same between two equal instructions.
    w.StartStage(
        {StageWorld::Record(2, 2, "A#B", eQuizType::Type2), StageWorld::Record(2, 2, "C#D#", eQuizType::Type2),
         StageWorld::Record(2, 2, "Plain", eQuizType::Type1), StageWorld::Record(2, 2, "C#D#", eQuizType::Type2),
         StageWorld::Record(2, 2, "C#D#", eQuizType::Type2)},
        false);
    w.World.Tick();
    engine::SceneObject* root = w.Board->QuestionRoot.Get();
    const engine::SceneObject* kept = w.Board->GetSceneObject()->Find("QuestionPieces");
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->ActiveInHierarchy()) << "kept pieces are never drawn";
    EXPECT_EQ(ShownPieces(*root), (std::vector<std::string>{"A", "_", "B"}));
    // Made with the stage: as many texts and blanks as its fullest board shows.
    const auto made = PieceObjects(*root, kept);
    // The fullest line, C#D#, needs two texts and two blanks. The first board shows three of these
    // four pieces, so one blank waits in the store.
    EXPECT_EQ(made.size(), 4u);
    // Leaves an answer in a blank that the next board uses again, to show that it comes back
    // empty.
    w.Board->BlankTexts().at(0)->SetText("7");

    const std::vector<std::vector<std::string>> next = {
        {"C", "_", "D", "_"}, {"Plain"}, {"C", "_", "D", "_"}, {"C", "_", "D", "_"}};
    for (size_t board = 0; board < next.size(); ++board) {
        // A copy of the line from before the turn, compared with the new line on the last board.
        const auto line = w.Board->QuestionTexts();
        // An unchanged line is not laid out anew, so its blanks need clearing all the same; the
        // second one is filled to show that this happens.
        if (board + 1 == next.size()) w.Board->BlankTexts().at(1)->SetText("9");
        for (size_t i = 0; i < w.BlockCount(); ++i) w.Block(i)->IsAnswer = true;
        w.Board->BuildNextBlocks();
        // Shorter than one 0.16 s wave step, so the line must change as the turn begins. The next
        // round then asks for another board while this turn is still running.
        w.World.Advance(0.1);
        EXPECT_EQ(ShownPieces(*root), next[board]) << "board " << board + 1;
        EXPECT_EQ(PieceObjects(*root, kept), made) << "a board turn makes or destroys no piece";
        for (const auto& blank : w.Board->BlankTexts()) EXPECT_EQ(blank->GetText(), "") << "the last board's answer";
        if (board + 1 == next.size()) {
            EXPECT_EQ(w.Board->QuestionTexts(), line) << "the same instruction keeps its line as it is";
        }
    }
}

}  // namespace
}  // namespace K7v::Yolkara
