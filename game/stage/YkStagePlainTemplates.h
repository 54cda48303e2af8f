// Plain stand-ins for the board's templates (a block, the fifteen glyphs, an instruction piece
// and a blank): every part the board and its blocks reach is there, drawn as flat colour.
#pragma once

#include <array>

#include "engine/core/Template.h"
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

class YkStagePlainTemplates {
public:
    // A block: frame, back, face root, parking for old glyphs, selection mark, hint frame, the
    // two trap marks and the ice cover, with its button bound to the block's tap.
    static engine::TemplatePtr Block();
    // Glyph "Font<index>": a 24 × 24 image anchored at the centre of the face root.
    static std::array<engine::TemplatePtr, static_cast<size_t>(eFontType::Max)> NumberFonts();
    // An instruction piece: a text on the template's root.
    static engine::TemplatePtr QuestionText();
    // A blank: a box with a text inside.
    static engine::TemplatePtr QuestionBlank();
};

}  // namespace K7v::Yolkara
