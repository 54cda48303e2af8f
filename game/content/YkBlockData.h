// One cell of a board: an expression (two operands and an operator) or an answer (one value),
// with the numbers both the matching rule and the block faces read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

class YkBlockData {
public:
    eQuestionType QuestionType = eQuestionType::Int;
    eSeparatorType SeparatorType = eSeparatorType::None;  // None marks an answer block
    eBlockType BlockType = eBlockType::None;
    char16_t Separator = 0;  // "+", "-", "×" or "÷" on expressions; 0 on answers
    // Expression: the operand texts; decimal answer with a point: the digits either side of it.
    // Left empty where nothing is set.
    std::string LeftWord;
    std::string RightWord;
    int32_t Value1 = 0;  // whole part of the left operand or of a fraction answer
    std::pair<int32_t, int32_t> IntValue1{0, 0};
    int32_t Value2 = 0;  // whole part of the right operand
    std::pair<int32_t, int32_t> IntValue2{0, 0};
    std::pair<float, float> FloatValue{0.0f, 0.0f};

    bool IsExpression() const { return SeparatorType != eSeparatorType::None; }
};

}  // namespace K7v::Yolkara
