// Board construction for every board shape and rule, and the matching rule.
#include "game/stage/YkStageQuizData.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkDataInfo_Question.h"
#include "game/content/YkNetData_Quiz.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Builds a question without going through a catalogue. Callers either push the result into the
// static queue that Build draws from, or call MakeAnswerText on it directly to get single blocks.
// The text must have the form the question type expects, such as "3+4" for Int or "(2)1/3+1/3" for
// Vf.
YkQuestionPtr MakeQuestion(eQuestionType type, std::string text) {
    auto q = std::make_shared<YkDataInfo_Question>();
    q->Grade = 5;
    q->Stage = 1;
    q->QuestionType = type;
    q->Question = std::move(text);
    return q;
}

// Distinct whole-number sums, so every expression has exactly one answer on the board.
void FillQueue(int count) {
    // The queue is static and outlives a board, so it is emptied first. After this it holds
    // exactly `count` questions, which the tests rely on when they expect it to be used up or to
    // run out.
    YkNetData_Quiz::s_CopyBlockDatas.clear();
    // The sums lie ten apart: i = 0 gives "1+1" = 2, i = 1 gives "11+1" = 12, i = 2 gives "21+1" =
    // 22. Equal sums would let an expression match another pair's answer.
    for (int i = 0; i < count; ++i)
        YkNetData_Quiz::s_CopyBlockDatas.push_back(MakeQuestion(eQuestionType::Int, std::to_string(10 * i + 1) + "+1"));
}

// The default of 2 for `answers` is the lower bound the board's AnswerCount gets. The
// parameterised board test repeats that 2 in its expected value, so the two must change together.
YkNetData_Quiz Record(int32_t x, int32_t y, int32_t traps, int32_t ice, int32_t answers = 2) {
    YkNetData_Quiz r;
    r.Grade = eGrade::Es5;
    r.Stage = 1;
    r.Question = "식과 답을 연결하세요.";
    r.BlockCountX = x;
    r.BlockCountY = y;
    r.TrapBlockCount = traps;
    r.IceBlockCount = ice;
    r.AnswerCount = answers;
    return r;
}

// Plays the board as a pupil could: any pair of two unfrozen blocks may be matched, and a
// matched neighbour melts the ice beside it. True when every pair gets matched in some order.
bool EveryPairMatchable(const YkStageQuizData& board) {
    // The play runs on copies of the block types and its own `matched` flags, so the board under
    // test stays as it was built. Each cell is dereferenced, so the board must have no null cells.
    const auto n = static_cast<int32_t>(board.BlockDatas.size());
    std::vector<eBlockType> type(static_cast<size_t>(n));
    std::vector<bool> matched(static_cast<size_t>(n), false);
    for (int32_t i = 0; i < n; ++i) type[static_cast<size_t>(i)] = board.BlockDatas[static_cast<size_t>(i)]->BlockType;
    // Sweeps repeat until one matches nothing. A second sweep can be needed when both cells of an
    // iced pair come before the block that melts the ice, as they were passed over while still
    // frozen. The loop ends because each round of progress sets two flags that are never cleared.
    for (bool progress = true; progress;) {
        progress = false;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = board.PartnerOf(i);
            // Checking `matched` for i alone is enough, since both cells of a pair are flagged
            // together. A negative j is the unpaired expression, which has nothing to be matched
            // with. Traps are not excluded and match like plain blocks.
            if (j < 0 || matched[static_cast<size_t>(i)] || type[static_cast<size_t>(i)] == eBlockType::Ice ||
                type[static_cast<size_t>(j)] == eBlockType::Ice)
                continue;
            for (int32_t cell : {i, j}) {
                matched[static_cast<size_t>(cell)] = true;
                // Only a block marked IceNeighbor melts anything, so ice whose neighbours were
                // left unmarked would stay frozen here and the board would fail. A melted block
                // becomes None, not IceNeighbor, so matching it later melts nothing further.
                if (type[static_cast<size_t>(cell)] != eBlockType::IceNeighbor) continue;
                for (int32_t nb : YkStageQuizData::NeighbourCells(cell, board.BlockCountX, n))
                    if (type[static_cast<size_t>(nb)] == eBlockType::Ice)
                        type[static_cast<size_t>(nb)] = eBlockType::None;
            }
            progress = true;
        }
    }
    // The unpaired expression of an odd board is passed over, as it can never be matched; a paired
    // cell still unmatched means its ice was never melted.
    for (int32_t i = 0; i < n; ++i)
        if (board.PartnerOf(i) >= 0 && !matched[static_cast<size_t>(i)]) return false;
    return true;
}

struct BoardCase {
    const char* name;
    int32_t x, y, traps, ice;
    NStageSetting rule;
};

// The fixture is built once per parameter, so one world serves all the seeds of a case. Whatever a
// seed needs fresh, the random state and the question queue, has to be reset inside the loop.
class BoardConstruction : public ::testing::TestWithParam<BoardCase> {
protected:
    yktest::World world;
};

TEST_P(BoardConstruction, HoldsItsPairsIceAndTraps) {
    const BoardCase& c = GetParam();
    // Enough seeds to meet the rare layouts: two ice passes once left about one board in a
    // hundred with a pair that no order of matches could free.
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        // Both generators are set from the same number, so the seed printed by a failing check is
        // enough to repeat its layout. This must come before the board is built, because the
        // constructor does the shuffling.
        KUtil::SeedRandom(seed);
        engine::Random::InitState(seed);
        const int32_t n = c.x * c.y;
        // One question per pair plus one for an odd cell: a 3 x 3 board has 9 / 2 = 4 pairs and 1
        // single cell, so 5 questions. One fewer would make the constructor throw, one more would
        // fail the check that the queue is empty.
        FillQueue(n / 2 + n % 2);
        YkStageQuizData board(Record(c.x, c.y, c.traps, c.ice), c.rule);
        ASSERT_EQ(board.BlockDatas.size(), static_cast<size_t>(n));
        EXPECT_TRUE(YkNetData_Quiz::s_CopyBlockDatas.empty()) << "one question per pair and one for the odd cell";

        int expressions = 0;
        int unpaired = 0;
        int ice = 0;
        int traps = 0;
        int plain = 0;
        for (int32_t i = 0; i < n; ++i) {
            const auto& b = board.BlockDatas[static_cast<size_t>(i)];
            // A fatal check, because the lines below and EveryPairMatchable dereference the block.
            // When it fails, the test body returns and the remaining seeds of the case are not
            // run.
            ASSERT_TRUE(b);
            expressions += b->IsExpression();
            const int32_t partner = board.PartnerOf(i);
            if (partner < 0) {
                ++unpaired;
                EXPECT_TRUE(b->IsExpression());
            } else {
                // The lookup has to work in both directions: from the expression to its answer and
                // from the answer back to the same cell.
                EXPECT_EQ(board.PartnerOf(partner), i);
                EXPECT_TRUE(YkStageQuizData::Compare(b, board.BlockDatas[static_cast<size_t>(partner)]));
            }
            ice += b->BlockType == eBlockType::Ice;
            traps += b->BlockType == eBlockType::Trap;
            plain += b->BlockType == eBlockType::None;
        }
        EXPECT_EQ(expressions, n / 2 + n % 2);
        EXPECT_EQ(unpaired, n % 2);

        // The record may ask for ice that the rule forbids. ThreeByThreePlain asks for one ice
        // block and one trap, and both counts must come out as 0.
        const int32_t iceWanted = c.rule.UseIceBlock ? c.ice : 0;
        EXPECT_EQ(board.IceBlockCount, iceWanted);
        EXPECT_EQ(board.TrapBlockCount, c.rule.UseTrapBlock ? c.traps : 0);
        // The catalogue's count of ice, whenever the board has room for it (these all have).
        EXPECT_EQ(ice, iceWanted) << "seed " << seed;
        for (int32_t i = 0; i < n; ++i) {
            if (board.BlockDatas[static_cast<size_t>(i)]->BlockType != eBlockType::Ice) continue;
            // Every neighbour marked; one of them belongs to another pair, free of ice.
            bool melter = false;
            for (int32_t nb : YkStageQuizData::NeighbourCells(i, c.x, n)) {
                // This also rules out two ice blocks side by side and a trap beside ice. Traps are
                // placed after the ice and take only blocks still of type None, so a marked
                // neighbour keeps its mark.
                EXPECT_EQ(board.BlockDatas[static_cast<size_t>(nb)]->BlockType, eBlockType::IceNeighbor);
                const int32_t mate = board.PartnerOf(nb);
                // The ice block's own partner does not count as a melter: that pair cannot be
                // matched until the ice is gone. Nor does the unpaired expression, whose mate is
                // -1. The mate must be free of ice too, or the neighbour could not be matched
                // first.
                melter |= nb != board.PartnerOf(i) && mate >= 0 &&
                          board.BlockDatas[static_cast<size_t>(mate)]->BlockType != eBlockType::Ice;
            }
            EXPECT_TRUE(melter) << "seed " << seed << ", ice in cell " << i;
        }
        EXPECT_TRUE(EveryPairMatchable(board)) << "seed " << seed;
        // Traps take plain blocks only, as many as asked for while plain ones last.
        EXPECT_EQ(traps, std::min(board.TrapBlockCount, traps + plain));
        // The sums are distinct, so the count of matches equals the number of pairs: 4 on a 3 x 3
        // board, against the record's 2. On the 4 x 1 and 2 x 2 boards both are 2.
        EXPECT_EQ(board.AnswerCount, std::max(YkStageQuizData::CountMatches(board.BlockDatas), 2));
    }
}

// The flags are given by position, so these three constants depend on the field order of
// NStageSetting. Reordering its fields would change the rules under test without a compile error.
constexpr NStageSetting Plain{false, false, false};
constexpr NStageSetting Traps{false, true, false};
constexpr NStageSetting TrapsAndIce{false, true, true};

// The name of each case becomes part of the test name, so it must be unique and made of letters
// and digits. MoreTrapsThanBlocks asks for 9 traps on 4 cells: all 4 become traps, no plain block
// is left, and the expected number is min(9, 4 + 0) = 4.
INSTANTIATE_TEST_SUITE_P(Shapes, BoardConstruction,
                         ::testing::Values(BoardCase{"ThreeByThreePlain", 3, 3, 1, 1, Plain},
                                           BoardCase{"ThreeByThreeTraps", 3, 3, 1, 1, Traps},
                                           BoardCase{"ThreeByThreeIce", 3, 3, 1, 1, TrapsAndIce},
                                           BoardCase{"FourByFourIce", 4, 4, 2, 1, TrapsAndIce},
                                           BoardCase{"FourByFourTwoIce", 4, 4, 3, 2, TrapsAndIce},
                                           BoardCase{"OneRow", 4, 1, 1, 1, TrapsAndIce},
                                           BoardCase{"MoreTrapsThanBlocks", 2, 2, 9, 0, Traps}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoardConstructionRules, IceWithoutRoomIsLeftOut) {
    yktest::World world;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        KUtil::SeedRandom(seed);
        FillQueue(1);
        // One pair on two cells: no other pair could ever melt an ice block.
        YkStageQuizData board(Record(2, 1, 0, 1), TrapsAndIce);
        // The only neighbour of either block is its own partner, which cannot melt it, and there
        // is no other pair to bring in. Placing fails for both halves before any type is changed,
        // so both blocks stay plain. No traps are asked for that could change them either.
        for (const auto& b : board.BlockDatas) EXPECT_EQ(b->BlockType, eBlockType::None);
    }
}

TEST(BoardConstructionRules, TakingFromAnEmptyQueueStops) {
    yktest::World world;
    FillQueue(3);
    // A 3 x 3 board takes 5 questions, so the fourth draw, still within the loop over the pairs,
    // finds the queue empty. The exception leaves the constructor and no board comes into being.
    EXPECT_THROW(YkStageQuizData(Record(3, 3, 0, 0), Plain), YkQuestionQueueEmpty);
}

TEST(BoardConstructionRules, AnswerCountIsTheLargerOfMatchesAndRecord) {
    yktest::World world;
    FillQueue(5);
    YkStageQuizData fewer(Record(3, 3, 0, 0, 2), Plain);
    // Five questions give four pairs and a fifth expression whose answer is not on the board, so 4
    // matches beat the record's 2.
    EXPECT_EQ(fewer.AnswerCount, 4);
    // The first board used up all five questions, so the queue is filled again before the next one
    // is built.
    FillQueue(5);
    YkStageQuizData more(Record(3, 3, 0, 0, 7), Plain);
    EXPECT_EQ(more.AnswerCount, 7);
}

TEST(BoardConstructionRules, QuestionWithoutOperatorLeavesItsCellsEmpty) {
    yktest::World world;
    YkNetData_Quiz::s_CopyBlockDatas.clear();
    // "12" has no operator, so neither block is made, yet the question still takes up its pair's
    // two cells. The pair from "3+4" fills the other two. Placing the trap and counting the
    // matches must both pass over the null cells.
    YkNetData_Quiz::s_CopyBlockDatas.push_back(MakeQuestion(eQuestionType::Int, "12"));
    YkNetData_Quiz::s_CopyBlockDatas.push_back(MakeQuestion(eQuestionType::Int, "3+4"));
    YkStageQuizData board(Record(2, 2, 1, 0), Traps);
    int empty = 0;
    for (const auto& b : board.BlockDatas) empty += !b;
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "Data Error!!"), 1u);
}

struct NeighbourCase {
    int32_t cell, columns, count;
    std::vector<int32_t> expected;
};

// No world is needed here: NeighbourCells is static and works on the three numbers alone.
class Neighbours : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(Neighbours, StayOnTheBoardAndInTheirRow) {
    const auto& c = GetParam();
    // The vectors are compared element by element, so the order above, below, left, right is
    // checked along with the cells themselves.
    EXPECT_EQ(YkStageQuizData::NeighbourCells(c.cell, c.columns, c.count), c.expected);
}

// Traced for cell 4 with 4 columns: above is 0, below is 8, 4 % 4 = 0 drops the left cell, so 3
// from the row before is not taken, and right is 5. For the last cell of 3 x 3, 8 + 3 = 11 is off
// the board and 8 % 3 = 2 is the last column, which leaves 5 and 7.
INSTANTIATE_TEST_SUITE_P(Cells, Neighbours,
                         ::testing::Values(NeighbourCase{0, 4, 16, {4, 1}},        // corner
                                           NeighbourCase{5, 4, 16, {1, 9, 4, 6}},  // middle
                                           NeighbourCase{15, 4, 16, {11, 14}},     // far corner
                                           NeighbourCase{4, 4, 16, {0, 8, 5}},     // left column
                                           NeighbourCase{2, 4, 4, {1, 3}},         // one row
                                           NeighbourCase{0, 1, 1, {}},             // one cell
                                           NeighbourCase{8, 3, 9, {5, 7}}));       // last of 3 x 3

struct CompareCase {
    const char* name;
    eQuestionType type;
    const char* expression;
    eQuestionType answerType;
    const char* answerOf;  // the answer block comes from this question
    bool match;
};

class CompareTable : public ::testing::TestWithParam<CompareCase> {
protected:
    yktest::World world;
};

TEST_P(CompareTable, MatchesOneExpressionWithTheAnswerOfEqualValue) {
    const auto& c = GetParam();
    // Two questions are made into blocks, and only the expression of the first and the answer of
    // the second are compared. That way a match has to come from equal values, not from the blocks
    // having been made together.
    YkBlockDataPtr expression, unused, answerExpression, answer;
    MakeQuestion(c.type, c.expression)->MakeAnswerText(expression, unused, true);
    MakeQuestion(c.answerType, c.answerOf)->MakeAnswerText(answerExpression, answer, true);
    ASSERT_TRUE(expression && answer);
    EXPECT_EQ(YkStageQuizData::Compare(expression, answer), c.match);
    EXPECT_EQ(YkStageQuizData::Compare(answer, expression), c.match) << "order does not matter";
}

// Some values behind the cases: 7/10-3/10 is 2/5 while 2+0.5 is 5/2; 0.3+0.03 is 33/100, not 1/3;
// whole 7÷2 is cut to 3, which equals 1+2 but not the mixed number 3 1/2; 5÷0 counts as 0 and so
// matches 1-1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareTable,
    ::testing::Values(
        CompareCase{"DecimalSum", eQuestionType::Df, "0.5+0.25", eQuestionType::Df, "0.7+0.05", true},
        CompareCase{"DecimalProduct", eQuestionType::Df, "0.5×0.5", eQuestionType::Df, "0.2+0.05", true},
        CompareCase{"DecimalWithWholeAnswer", eQuestionType::Df, "1.25+0.75", eQuestionType::Df, "1.5+0.5", true},
        CompareCase{"DecimalAgainstWholeNumberAnswer", eQuestionType::Df, "1.25+0.75", eQuestionType::Int, "1+1", true},
        // By value, whatever the kinds of the two blocks.
        CompareCase{"FractionAgainstADecimalWithItsDigits", eQuestionType::Vf, "7/10-3/10", eQuestionType::Df, "2+0.5",
                    false},
        CompareCase{"FractionAgainstADecimalWithItsDigitsToo", eQuestionType::Vf, "1/2+1/4", eQuestionType::Df, "3+0.4",
                    false},
        CompareCase{"DecimalAgainstAFractionsWholeAnswer", eQuestionType::Df, "1.4-0.4", eQuestionType::Vf, "1/2+1/2",
                    true},
        CompareCase{"DecimalAgainstADecimalsWholeAnswer", eQuestionType::Df, "1.4-0.4", eQuestionType::Df, "0.5+0.5",
                    true},
        CompareCase{"FractionAgainstADecimalOfItsValue", eQuestionType::Vf, "1/2+1/4", eQuestionType::Df, "0.5+0.25",
                    true},
        CompareCase{"DecimalAgainstAFractionOfItsValue", eQuestionType::Df, "0.5+0.25", eQuestionType::Vf, "1/2+1/4",
                    true},
        CompareCase{"DecimalAgainstAFractionOfAnotherValue", eQuestionType::Df, "0.3+0.03", eQuestionType::Vf, "1/3+0",
                    false},
        CompareCase{"WholeAgainstADecimalsWholeAnswer", eQuestionType::Int, "1+1", eQuestionType::Df, "1.5+0.5", true},
        CompareCase{"WholeAgainstAMixedNumber", eQuestionType::Int, "7÷2", eQuestionType::Vf, "(3)1/2+0", false},
        CompareCase{"DecimalRoundedToTwoPlaces", eQuestionType::Df, "0.1×0.1", eQuestionType::Df, "0.005+0.005", true},
        CompareCase{"DecimalMiss", eQuestionType::Df, "0.5+0.25", eQuestionType::Df, "0.5+0.5", false},
        CompareCase{"FractionToWhole", eQuestionType::Vf, "1/2+1/2", eQuestionType::Vf, "3/4+1/4", true},
        CompareCase{"FractionToZero", eQuestionType::Vf, "1/2-1/2", eQuestionType::Vf, "1/3-1/3", true},
        CompareCase{"FractionSum", eQuestionType::Vf, "1/2+1/3", eQuestionType::Vf, "1/3+1/2", true},
        CompareCase{"MixedNumbers", eQuestionType::Vf, "(2)1/3+1/3", eQuestionType::Vf, "(1)1/3+(1)1/3", true},
        CompareCase{"UnreducedEqual", eQuestionType::Vf, "2/4+1/4", eQuestionType::Vf, "1/2+1/4", true},
        CompareCase{"FractionMiss", eQuestionType::Vf, "1/2+1/3", eQuestionType::Vf, "1/2+1/4", false},
        CompareCase{"WholeDivisionTruncates", eQuestionType::Int, "7÷2", eQuestionType::Int, "1+2", true},
        CompareCase{"WholeDivisionByZero", eQuestionType::Int, "5÷0", eQuestionType::Int, "1-1", true},
        CompareCase{"WholeMiss", eQuestionType::Int, "12×3", eQuestionType::Int, "30+5", false},
        CompareCase{"WholeAgainstFractionAnswer", eQuestionType::Int, "1+1", eQuestionType::Vf, "1/2+1/3", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The board's count of matches reads the same rule: a fraction 2/5 and a decimal 2.5 are no
// pair, a fraction 3/4 and a decimal 0.75 are.
TEST(CompareRule, TheAnswerCountMatchesByValue) {
    yktest::World world;
    const auto cells = [](const char* fraction, const char* decimal) {
        YkBlockDataPtr e1, a1, e2, a2;
        MakeQuestion(eQuestionType::Vf, fraction)->MakeAnswerText(e1, a1, true);
        MakeQuestion(eQuestionType::Df, decimal)->MakeAnswerText(e2, a2, true);
        // Only the fraction's expression and the decimal's answer go on the board. With their own
        // partners left out, a count of 1 can come only from a match across the two kinds.
        return std::vector<YkBlockDataPtr>{e1, a2};
    };
    EXPECT_EQ(YkStageQuizData::CountMatches(cells("7/10-3/10", "2+0.5")), 0);
    // 1/2+1/4 is 3/4, and the shown 0.75 is read as 75/100 and reduced to 3/4, so the exact forms
    // agree.
    EXPECT_EQ(YkStageQuizData::CountMatches(cells("1/2+1/4", "0.5+0.25")), 1);
}

// A decimal expression's value is read as its answer shows it: each question's own answer always
// matches, up to the five digits the bank allows and far past them, and within the bank's
// numbers an answer a hundredth off never does (beyond them single precision itself runs out).
TEST(CompareRule, EveryDecimalMatchesItsOwnAnswerAndNoNeighbour) {
    yktest::World world;
    // The text is put together from whole numbers, so no float formatting can disturb the input:
    // 7920 hundredths become "79", "2" and "0", that is "79.20".
    const auto blocks = [](int64_t hundredths, const char* plus) {
        const std::string text = std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) +
                                 std::to_string(hundredths % 10);
        YkBlockDataPtr e, a;
        MakeQuestion(eQuestionType::Df, text + plus)->MakeAnswerText(e, a, true);
        return std::pair{e, a};
    };
    // The range runs to just under 200 000.00, so it crosses the 100 000 limit in ExpressionValue
    // and covers both ways of reading a decimal: by its hundredths below the limit, from its text
    // above. The step shares no factor with 100, so the last two digits run through all their
    // values.
    for (int64_t h = 1; h < 20000000; h += 7919) {
        const auto [e, a] = blocks(h, "+0");
        ASSERT_TRUE(YkStageQuizData::Compare(e, a)) << h;
    }
    for (int64_t h = 1; h < 100000; h += 37) {
        const auto [e, a] = blocks(h, "+0");
        ASSERT_TRUE(YkStageQuizData::Compare(e, a)) << h;
        // The other answer is exactly one hundredth larger: for h = 38 the expression is 0.38 and
        // the answer shown is 0.39. A comparison with a tolerance of a hundredth would fail here.
        ASSERT_FALSE(YkStageQuizData::Compare(e, blocks(h, "+0.01").second)) << h;
    }
}

TEST(CompareRule, TwoExpressionsOrTwoAnswersNeverMatch) {
    yktest::World world;
    YkBlockDataPtr e1, a1, e2, a2;
    MakeQuestion(eQuestionType::Int, "3+4")->MakeAnswerText(e1, a1, true);
    MakeQuestion(eQuestionType::Int, "5+2")->MakeAnswerText(e2, a2, true);
    // Both questions come to 7, so this match shows the values agree. The refusals that follow are
    // therefore due to the kinds of the blocks, not to their values.
    EXPECT_TRUE(YkStageQuizData::Compare(e1, a2));
    EXPECT_FALSE(YkStageQuizData::Compare(e1, e2));
    EXPECT_FALSE(YkStageQuizData::Compare(a1, a2));
    EXPECT_FALSE(YkStageQuizData::Compare(e1, nullptr));
}

}  // namespace
}  // namespace K7v::Yolkara
