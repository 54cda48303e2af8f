// What a stage would put on its boards, for teachers and content authors: every board of a
// grade and stage built as the game builds it, described cell by cell.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/content/YkBlockData.h"
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

struct YkPreviewCell {
    int32_t Cell = 0;
    bool Empty = true;  // no block: its question could not be made into blocks
    bool IsExpression = false;
    std::string Face;
    eBlockType Role = eBlockType::None;
    int32_t Partner = -1;  // the cell of the block made with this one; -1 for none
};

struct YkPreviewBoard {
    int32_t Index = 0;
    int32_t Columns = 0;
    int32_t Rows = 0;
    eQuizType QuizType = eQuizType::Type1;
    std::string Instruction;
    int32_t AnswerCount = 0;
    int32_t TrapBlockCount = 0;
    int32_t IceBlockCount = 0;
    std::vector<YkPreviewCell> Cells;
    // Every (expression cell, answer cell) that the game's matching takes, in cell order: more
    // than the made pairs when two questions share a value, so a board's other readings show.
    std::vector<std::pair<int32_t, int32_t>> Accepts;
};

// The face as text: "(2)1/3+3/4" for an expression, "36", "2 1/3", "3/4" or "0.05" for answers.
std::string FaceText(const YkBlockData& block);

// Builds the boards of the catalogue records of that grade and stage under the sub-stage's rule.
// Needs the question table loaded and the session store initialised; sets the session's choice
// of grade, stage and sub-stage. Throws YkQuestionQueueEmpty when the pool is too small.
std::vector<YkPreviewBoard> PreviewBoards(eGrade grade, int32_t stage, int32_t subStage);

}  // namespace K7v::Yolkara
