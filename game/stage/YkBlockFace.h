// The face of a block as glyphs: which glyph templates to make, in which order, and where each
// one goes relative to the block's centre. Whole numbers and decimals form one centred row;
// fractions stack numerator, bar and denominator, with the whole part to their left.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

struct YkFaceGlyph {
    eFontType Font = eFontType::Zero;
    // Moved from the template's place at the block centre: x to the right, y up.
    engine::Vector2 Offset;
    // Set size, or none to keep the template's.
    bool HasSize = false;
    engine::Vector2 Size;
    // The fraction bar: the minus glyph stretched.
    bool IsBar = false;
    engine::Vector3 Scale = engine::Vector3::One();
};

class YkBlockFace {
public:
    static constexpr int32_t Width = 24;  // glyph cell
    static constexpr int32_t Height = 24;
    static constexpr int32_t Spacing = 3;  // overlap of neighbouring row glyphs

    // The glyphs in the order they are made (the last made is the leftmost of a row).
    // `cellWidth` is the board's cell width, truncated.
    static std::vector<YkFaceGlyph> Compose(const YkBlockData& data, int32_t cellWidth);
    // The same into `out` (emptied first), whose storage a caller keeps from face to face.
    static void Compose(const YkBlockData& data, int32_t cellWidth, std::vector<YkFaceGlyph>& out);
};

}  // namespace K7v::Yolkara
