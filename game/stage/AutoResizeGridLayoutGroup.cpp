// Cell sizing of the board's grid.
#include "game/stage/AutoResizeGridLayoutGroup.h"

#include <algorithm>

#include "engine/core/ProcessReset.h"
#include "engine/core/Transform.h"

namespace K7v::Yolkara {

namespace {
// Derives the cell size from the rectangle's width and publishes it in a static that the latest
// calculation on whichever grid overwrites; the registration hands that static to the process
// reset.
const bool s_resetRegistered =
    engine::ProcessReset::RegisterInitial("AutoResizeGridLayoutGroup cell size", AutoResizeGridLayoutGroup::s_CellSize);
}  // namespace

void AutoResizeGridLayoutGroup::CalculateCellSize(int32_t colCnt, int32_t rowCnt) {
    if (!_rectTransform) _rectTransform = &OwnRect();
    _xCount = colCnt;
    _yCount = rowCnt;
    Constraint = eConstraint::FixedColumnCount;
    ConstraintCount = colCnt;

    const float rectWidth = _rectTransform->GetRect().width;
    // Gaps follow the real column count while the divisor is clamped: three columns subtract two
    // gaps but divide by five.
    const float usable =
        rectWidth - (static_cast<float>(Padding.Left + Padding.Right) + Spacing.x * static_cast<float>(colCnt - 1));
    const float width = usable / static_cast<float>(std::clamp(colCnt, MIN_COL_COUNT, MAX_COL_COUNT));
    const float height = width * _textureSize.y / _textureSize.x;
    CellSize = {width, height};
    s_CellSize = CellSize;
}

}  // namespace K7v::Yolkara
