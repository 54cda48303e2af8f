// The paint settings every pad shares: brush size, tool, and whether the shared settings apply
// (a surface that does not use them keeps its own).
#pragma once

#include <cstdint>

namespace engine {

enum class ePaintTool : int32_t { Brush = 0, Eraser = 1 };

class PaintController {
public:
    static PaintController& Instance();

    // Fraction of a surface's BrushScale: the slider of a pad sets it directly.
    float BrushSize = 0.15f;
    ePaintTool Tool = ePaintTool::Brush;
    bool UseSharedSettings = true;
};

}  // namespace engine
