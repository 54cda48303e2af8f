// The board grid's cell size: only the column count matters, clamped to five to seven.
#include "game/stage/AutoResizeGridLayoutGroup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Checks the cell size with two parameterised suites, each building a fresh UI object with a known
// rectangle and a grid on it. The first works out the expected width by hand from padding, spacing
// and a divisor given in the table; the second sets FitBoard and measures the whole board against
// the rectangle. Both also read the static cell size, which holds the latest calculation, so it is
// compared right after the call.
struct CellCase {
    const char* name;
    int32_t columns, rows;
    float divisor;
};

class CellSize : public ::testing::TestWithParam<CellCase> {
protected:
    yktest::World world;
};

TEST_P(CellSize, FollowsTheClampedColumnCount) {
    const CellCase& c = GetParam();
    engine::SceneObject* object = engine::CreateUIObject("StageBlockRoot");
    object->GetRectTransform()->SetRootSize({1920.0f, 1080.0f});
    // The grid reads its own rectangle, so 1000 is the width the expectation starts from; the
    // height of 600 does not enter it.
    object->GetRectTransform()->SetSizeDelta({1000.0f, 600.0f});
    auto* grid = object->AddComponent<AutoResizeGridLayoutGroup>();
    grid->Padding.Left = 10;
    grid->Padding.Right = 20;
    grid->Padding.Top = 500;  // vertical padding plays no part
    grid->Spacing = {6.0f, 4.0f};

    grid->CalculateCellSize(c.columns, c.rows);
    // Padding takes 30, and the gaps follow the real column count while the divisor is the clamped
    // one. Three columns give (1000 - 30 - 12) / 5 = 191.6, and eight give (1000 - 30 - 42) / 7,
    // about 132.6.
    const float width = (1000.0f - 30.0f - 6.0f * static_cast<float>(c.columns - 1)) / c.divisor;
    EXPECT_FLOAT_EQ(grid->CellSize.x, width);
    EXPECT_FLOAT_EQ(grid->CellSize.y, width * 149.0f / 192.0f);
    EXPECT_FLOAT_EQ(AutoResizeGridLayoutGroup::s_CellSize.x, width);
    EXPECT_FLOAT_EQ(AutoResizeGridLayoutGroup::s_CellSize.y, grid->CellSize.y);
    EXPECT_EQ(grid->Constraint, engine::GridLayoutGroup::eConstraint::FixedColumnCount);
    // The constraint and both counts keep the board's real numbers; clamping touches the divisor
    // alone, so eight columns are still laid out as eight.
    EXPECT_EQ(grid->ConstraintCount, c.columns);
    EXPECT_EQ(grid->XCount(), c.columns);
    EXPECT_EQ(grid->YCount(), c.rows);
}

// Columns lie below, inside and above the range of five to seven. The six-column case has nine
// rows, more than MAX_ROW_COUNT, to show that rows change neither the size nor the stored count.
INSTANTIATE_TEST_SUITE_P(Grid, CellSize,
                         ::testing::Values(CellCase{"FourColumnsGetAFifth", 4, 4, 5.0f},
                                           CellCase{"ThreeColumnsGetAFifth", 3, 3, 5.0f},
                                           CellCase{"FiveColumns", 5, 4, 5.0f}, CellCase{"SixColumns", 6, 9, 6.0f},
                                           CellCase{"EightColumnsGetASeventh", 8, 4, 7.0f}),
                         [](const auto& info) { return info.param.name; });

// Fitted to the board: the cells grow until the whole board meets the rectangle's width or its
// height, and small boards keep the cells of a four by four one.
struct FitCase {
    const char* name;
    int32_t columns, rows;
    float width, height;  // the rectangle
    bool heightBound;
};

class FittedCellSize : public ::testing::TestWithParam<FitCase> {
protected:
    yktest::World world;
};

TEST_P(FittedCellSize, FillsTheRectangleInOneDirection) {
    const FitCase& c = GetParam();
    engine::SceneObject* object = engine::CreateUIObject("StageBlockRoot");
    object->GetRectTransform()->SetRootSize({1920.0f, 1080.0f});
    object->GetRectTransform()->SetSizeDelta({c.width, c.height});
    auto* grid = object->AddComponent<AutoResizeGridLayoutGroup>();
    grid->FitBoard = true;
    grid->Spacing = {8.0f, 8.0f};
    grid->CalculateCellSize(c.columns, c.rows);

    const float cols = static_cast<float>(std::max(c.columns, 4));
    const float rows = static_cast<float>(std::max(c.rows, 4));
    const float boardW = grid->CellSize.x * cols + 8.0f * (cols - 1.0f);
    const float boardH = grid->CellSize.y * rows + 8.0f * (rows - 1.0f);
    EXPECT_LE(boardW, c.width + 0.01f);
    EXPECT_LE(boardH, c.height + 0.01f);
    EXPECT_NEAR(c.heightBound ? boardH : boardW, c.heightBound ? c.height : c.width, 0.01f);
    EXPECT_FLOAT_EQ(grid->CellSize.y, grid->CellSize.x * 149.0f / 192.0f);
    EXPECT_FLOAT_EQ(AutoResizeGridLayoutGroup::s_CellSize.x, grid->CellSize.x);
}

INSTANTIATE_TEST_SUITE_P(Grid, FittedCellSize,
                         ::testing::Values(FitCase{"FourByFourOnAWideArea", 4, 4, 1260.0f, 940.0f, true},
                                           FitCase{"ThreeByThreeAsFourByFour", 3, 3, 1260.0f, 940.0f, true},
                                           FitCase{"SixColumnsMeetTheSides", 6, 4, 1260.0f, 940.0f, false},
                                           FitCase{"ManyRowsMeetTheBottom", 5, 7, 1260.0f, 940.0f, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace K7v::Yolkara
