// Places the children in a grid of equal cells: cell size, spacing, padding, the corner the first
// cell is in, the axis that fills first and an optional fixed column or row count.
#pragma once

#include <cstdint>

#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class eCorner : int32_t { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class eAxis : int32_t { Horizontal = 0, Vertical = 1 };
    enum class eConstraint : int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vector2 CellSize{100.0f, 100.0f};
    Vector2 Spacing;
    eCorner StartCorner = eCorner::UpperLeft;
    eAxis StartAxis = eAxis::Horizontal;
    eConstraint Constraint = eConstraint::Flexible;
    int32_t ConstraintCount = 2;

    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

protected:
    void SetCellsAlongAxis(int axis);
};

}  // namespace engine
