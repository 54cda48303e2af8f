// The board's grid: a grid layout whose cell size follows the board's column count, keeping the
// block frame picture's aspect.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/GridLayoutGroup.h"

namespace engine {
class RectTransform;
}

namespace K7v::Yolkara {

class AutoResizeGridLayoutGroup : public engine::GridLayoutGroup {
public:
    static constexpr int32_t MIN_COL_COUNT = 5;
    static constexpr int32_t MIN_ROW_COUNT = 4;
    static constexpr int32_t MAX_COL_COUNT = 7;
    static constexpr int32_t MAX_ROW_COUNT = 6;

    // The last computed cell size; block faces scale their glyphs to it.
    static inline engine::Vector2 s_CellSize{0.0f, 0.0f};

    // Sizes the cells for a board of colCnt × rowCnt before its blocks are made. Only the column
    // count matters: narrow boards keep the cells of a five-column board, wide ones those of a
    // seven-column board, and many rows simply overflow downwards.
    void CalculateCellSize(int32_t colCnt, int32_t rowCnt);

    // With this set, cells instead grow as large as the grid's rectangle holds the whole board,
    // in both directions and keeping the frame's aspect; boards smaller than FitMinCount a side
    // keep the cells of a board that size, so a small board does not turn into posters.
    bool FitBoard = false;
    int32_t FitMinCount = 4;

    int32_t XCount() const { return _xCount; }
    int32_t YCount() const { return _yCount; }

private:
    int32_t _xCount = 5;
    int32_t _yCount = 4;
    engine::Ref<engine::RectTransform> _rectTransform;
    engine::Vector2 _pLTRatio{0.0f, 0.0f};
    engine::Vector2 _pRBRatio{0.0f, 0.0f};
    engine::Vector2 _spacingRatio{0.0f, 0.0f};
    engine::Vector2 _textureSize{192.0f, 149.0f};  // the block frame picture
};

}  // namespace K7v::Yolkara
