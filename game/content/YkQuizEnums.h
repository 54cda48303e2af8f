// Enumerations of the quiz shared by the question records, the boards, the faces and the items,
// each with its name table (workbook cells and logs name members exactly).
#pragma once

#include <cstdint>

#include "framework/utilities/KEnum.h"

namespace K7v::Yolkara {

// Kind of numbers of a question or block; an answer whose value is whole is `Int`.
enum class eQuestionType : int32_t { Int = 0, Vf = 1, Df = 2, Max = 3 };

// Operator of an expression block; answer blocks carry `None`.
enum class eSeparatorType : int32_t { None = 0, Add = 1, Min = 2, Mul = 3, Div = 4, Max = 5 };

// How a board's instruction is shown: one line, or split at "#" marks that become blanks.
enum class eQuizType : int32_t { Type1 = 0, Type2 = 1, Max = 2 };

enum class eBlockType : int32_t { None = 0, Trap = 1, Ice = 2, IceNeighbor = 3 };

// The member value is the grade number itself; records and the school protocol carry plain ints.
enum class eGrade : int32_t { None = 0, Es1 = 1, Es2 = 2, Es3 = 3, Es4 = 4, Es5 = 5, Es6 = 6, Max = 7 };

// Index into the root's number-glyph templates; an operator's glyph is its eSeparatorType + 9.
enum class eFontType : int32_t {
    Zero = 0,
    One = 1,
    Two = 2,
    Three = 3,
    Four = 4,
    Five = 5,
    Six = 6,
    Seven = 7,
    Eight = 8,
    Nine = 9,
    Add = 10,
    Min = 11,
    Mul = 12,
    Div = 13,
    Dot = 14,
    Max = 15,
};

// The stage items by their icons, in the order of the item kinds (score bonus, stop timer, hint).
enum class eItemType : int32_t { Star = 0, SandGlass = 1, Magnifier = 2, Max = 3 };

// The operator characters in the order they are tried: "+", "-", "×" (U+00D7), "÷" (U+00F7).
// The game root publishes the same four as its Separator.
inline constexpr char16_t QuizSeparator[4] = {u'+', u'-', u'\u00D7', u'\u00F7'};

const KEnumInfo& EnumInfo(eQuestionType);
const KEnumInfo& EnumInfo(eSeparatorType);
const KEnumInfo& EnumInfo(eQuizType);
const KEnumInfo& EnumInfo(eBlockType);
const KEnumInfo& EnumInfo(eGrade);
const KEnumInfo& EnumInfo(eFontType);
const KEnumInfo& EnumInfo(eItemType);

}  // namespace K7v::Yolkara
