// Grid placement.
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

// Lays the children out in two passes: the horizontal one only fixes anchors and cell size, and
// the vertical one sets positions on both axes, because with a vertical start axis the column of a
// cell depends on how many rows fit the height. That pass works out the column and row counts,
// shrinks them to what the children fill, aligns that block through StartOffset and then turns
// each child's index into a cell.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const std::vector<RectTransform*>& children = RectChildren();
    const int32_t n = static_cast<int32_t>(children.size());
    if (axis == 0) {
        // The first pass sizes the cells; the second places them once both axes are known.
        for (RectTransform* c : children) {
            c->SetAnchors({0, 1}, {0, 1});
            c->SetSizeDelta(CellSize);
        }
        return;
    }
    if (n == 0) return;
    const Rect r = OwnRect().GetRect();
    int32_t countX = 1;
    int32_t countY = 1;
    const int32_t fixed = std::max(ConstraintCount, 1);
    if (Constraint == eConstraint::FixedColumnCount) {
        countX = fixed;
        // Rounds up so a part-filled last row counts: 5 children in 3 columns give (5 + 2) / 3 = 2
        // rows.
        countY = (n + countX - 1) / countX;
    } else if (Constraint == eConstraint::FixedRowCount) {
        countY = fixed;
        countX = (n + countY - 1) / countY;
    } else {
        const float stepX = CellSize.x + Spacing.x;
        const float stepY = CellSize.y + Spacing.y;
        // n cells have n - 1 gaps, so one spacing is added before dividing: width 320, cells of
        // 100 and spacing 10 give 330 / 110 = 3. The 0.001 keeps an exact fit from being floored
        // to 2 by rounding, and a step of zero or less never reaches the division.
        countX =
            stepX <= 0
                ? n
                : std::max(1, static_cast<int32_t>(std::floor(
                                  (r.width - static_cast<float>(Padding.Horizontal()) + Spacing.x + 0.001f) / stepX)));
        countY =
            stepY <= 0
                ? n
                : std::max(1, static_cast<int32_t>(std::floor(
                                  (r.height - static_cast<float>(Padding.Vertical()) + Spacing.y + 0.001f) / stepY)));
    }
    const int32_t cornerX = static_cast<int32_t>(StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(StartCorner) / 2;
    int32_t perMain = 1;
    int32_t actualX = 1;
    int32_t actualY = 1;
    if (StartAxis == eAxis::Horizontal) {
        perMain = countX;
        actualX = std::clamp(countX, 1, n);
        actualY = std::clamp(countY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = countY;
        actualY = std::clamp(countY, 1, n);
        actualX = std::clamp(countX, 1, (n + perMain - 1) / perMain);
    }
    const Vector2 required{static_cast<float>(actualX) * CellSize.x + static_cast<float>(actualX - 1) * Spacing.x,
                           static_cast<float>(actualY) * CellSize.y + static_cast<float>(actualY - 1) * Spacing.y};
    const Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int32_t i = 0; i < n; ++i) {
        int32_t px = 0;
        int32_t py = 0;
        if (StartAxis == eAxis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors within the used columns, not the possible ones: with 3 used, column 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(*children[static_cast<size_t>(i)], 0,
                          start.x + (CellSize.x + Spacing.x) * static_cast<float>(px), CellSize.x);
        SetChildAlongAxis(*children[static_cast<size_t>(i)], 1,
                          start.y + (CellSize.y + Spacing.y) * static_cast<float>(py), CellSize.y);
    }
}

}  // namespace engine
