// The board's real block and glyph templates, drawn from the stage art, and the component that
// sizes a block's face to the card it sits on.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/core/Texture.h"
#include "engine/core/Transform.h"
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

class YkRoot;
class YkStageQuiz;

// Which glyph a glyph object shows, for the face fitting.
class YkBlockGlyph : public engine::Component {
public:
    eFontType Font = eFontType::Zero;
};

// Scales the face root so the face fills its card: the glyphs are laid out in fixed units by the
// face composer, while cards grow and shrink with the board's cell size. Every face on a board
// gets the same glyph size (that of a stacked fraction filling the card's height); a face too
// wide for its card is shrunk further so no glyph ever leaves it. A face is first re-spaced the
// way the glyph pictures are drawn to be set, about its centre: in a row digits close, the point
// closer, operators apart; in a stacked face its columns (whole parts, stacks, operators) with
// even gaps, wider round the operators, and centred.
class YkBlockFaceFit : public engine::Component {
public:
    // Face height, in composer units, that the card's inner height holds: a stacked fraction
    // (numerator and denominator centres 24 apart from the bar, glyphs 24 high, pictures a
    // little larger than their cells).
    static constexpr float ReferenceFaceHeight = 80.0f;
    // A face of one row may grow this much beyond the shared glyph size, since it has the
    // card's whole height to itself.
    static constexpr float RowBoost = 1.3f;
    // How much taller than wide a face's glyphs may be set when the card's width holds it back.
    static constexpr float MaxCondense = 1.5f;
    // Centre-to-centre distances in a row, as shares of a glyph picture's width.
    static constexpr float DigitAdvance = 0.7f;
    static constexpr float PointAdvance = 0.45f;
    static constexpr float OperatorAdvance = 0.9f;
    // Clear space between the columns of a stacked face (whole part, stack, operator), as
    // shares of a glyph picture's height.
    static constexpr float PartGap = 0.1f;
    static constexpr float OperatorGap = 0.22f;
    // A whole part of several digits is set tight, closer than the gap that parts it from its
    // fraction, so "11 1/5" reads as eleven and a fifth and never as one, one and a fifth.
    static constexpr float WholeAdvance = 0.6f;
    static constexpr float WholeGap = 0.3f;

    // The spacing's lists take room for a long face when the card is made: a face turned up
    // for the first time in the middle of a round then allocates nothing.
    YkBlockFaceFit() {
        _row.reserve(FaceRoom);
        _xs.reserve(FaceRoom);
        _items.reserve(FaceRoom);
        _columns.reserve(FaceRoom);
    }

    // Spaces and scales the face now; LateUpdate keeps it current as glyphs and cells change.
    void Fit();
    float FittedScale() const { return _scale; }

protected:
    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }

private:
    // False for a stacked face, which is spaced by its columns instead.
    bool spaceRow();
    void spaceStack();

    struct Item {
        engine::RectTransform* Rect;
        float Lo;
        float Hi;
    };
    struct Column {
        size_t First;
        size_t Count;
        float Lo;
        float Hi;
        bool Operator;
        bool Whole;  // digits side by side on one line: a whole part
    };

    float _scale = 1.0f;
    // Working lists of the fitting, which runs every frame: kept so it never allocates.
    static constexpr size_t FaceRoom = 16;
    std::vector<engine::RectTransform*> _row;
    std::vector<float> _xs;
    std::vector<Item> _items;
    std::vector<Column> _columns;
};

class YkBlockArt {
public:
    // How much larger than its layout cell a glyph picture is drawn: the pictures' ink is 0.7 of
    // their width, so at this size neighbouring digits of one number sit close as the art asks.
    static constexpr float GlyphPictureScale = 1.2f;

    // The card: tinted frame (the block sets its colour), back face with the trap bomb on it,
    // face root over the frame's inner panel, parking for old glyphs, selection mark, pulsing
    // dotted hint frame with its magnifier, hazard trap frame with its warning badge and ice cover,
    // with its button bound to the block's tap.
    static engine::TemplatePtr Block();
    // Glyph "Font<index>" for every eFontType: a cell anchored at the centre of the face root
    // with its picture inside.
    static std::array<engine::TemplatePtr, static_cast<size_t>(eFontType::Max)> NumberFonts();
    // The glyph templates' pictures.
    static std::vector<engine::TexturePtr> GlyphPictures();
    // Puts both into the game root's resource setting and the board.
    static void Install(YkRoot& root, YkStageQuiz& quiz);
};

}  // namespace K7v::Yolkara
