// Stage previews built with the game's own board construction.
#include "game/stage/YkBoardPreview.h"

#include "game/content/YkNetDataCenter.h"
#include "game/content/YkNetData_Quiz.h"
#include "game/stage/YkStageQuizData.h"

namespace K7v::Yolkara {

namespace {

// Builds a stage's boards from the game's own quiz data and copies each into plain preview
// structs, with the block faces as text. PreviewBoards sets the session's choice, then for each
// matching record shuffles the block texts, constructs the stage data and walks its cells. A
// second pass over the same cells uses the game's Compare to list the pairs it accepts.
std::string FractionText(int32_t whole, std::pair<int32_t, int32_t> fraction) {
    std::string out;
    if (whole != 0) out = std::to_string(whole) + " ";
    return out + std::to_string(fraction.first) + "/" + std::to_string(fraction.second);
}

// Returns strings because '×' and '÷' take more than one byte as narrow text.
std::string SeparatorText(char16_t c) {
    switch (c) {
        case u'+':
            return "+";
        case u'-':
            return "-";
        case u'\u00D7':
            return "×";
        case u'\u00F7':
            return "÷";
        default:
            return "?";
    }
}

}  // namespace

std::string FaceText(const YkBlockData& b) {
    if (b.IsExpression()) return b.LeftWord + SeparatorText(b.Separator) + b.RightWord;
    switch (b.QuestionType) {
        case eQuestionType::Int:
            return std::to_string(b.IntValue1.first);
        case eQuestionType::Vf:
            // A denominator of 1 marks a whole result, so 1/2+1/2 reads "1"; otherwise a non-zero
            // whole part goes in front, as in "1 2/3".
            return b.IntValue1.second == 1 ? std::to_string(b.IntValue1.first) : FractionText(b.Value1, b.IntValue1);
        case eQuestionType::Df:
            // The decimals are kept as a word, so the zero in "05" survives and the face reads
            // 0.05.
            return b.LeftWord + "." + b.RightWord;
        default:
            return {};
    }
}

std::vector<YkPreviewBoard> PreviewBoards(eGrade grade, int32_t stage, int32_t subStage) {
    // These session values stay set after the call returns.
    YkNetDataCenter::Grade = grade;
    YkNetDataCenter::Stage = stage;
    YkNetDataCenter::SubStage = subStage;
    std::vector<YkPreviewBoard> boards;
    for (const auto& record : YkNetDataCenter::Quizzes) {
        if (!record || record->Grade != grade || record->Stage != stage) continue;
        YkNetData_Quiz::CopyAndShuffleBlockTexts(grade, stage);
        YkStageQuizData data(*record);
        YkPreviewBoard board;
        // Counts the boards kept so far, so skipped records leave no gap in the numbering.
        board.Index = static_cast<int32_t>(boards.size());
        board.Columns = data.BlockCountX;
        board.Rows = data.BlockCountY;
        board.QuizType = data.QuizType;
        board.Instruction = data.Question;
        board.AnswerCount = data.AnswerCount;
        board.TrapBlockCount = data.TrapBlockCount;
        board.IceBlockCount = data.IceBlockCount;
        for (size_t i = 0; i < data.BlockDatas.size(); ++i) {
            YkPreviewCell cell;
            cell.Cell = static_cast<int32_t>(i);
            // An empty slot still gets a cell, which keeps a cell's position in Cells equal to its
            // number, so Partner can be used as an index.
            if (const auto& block = data.BlockDatas[i]) {
                cell.Empty = false;
                cell.IsExpression = block->IsExpression();
                cell.Face = FaceText(*block);
                cell.Role = block->BlockType;
                cell.Partner = data.PartnerOf(cell.Cell);
            }
            board.Cells.push_back(std::move(cell));
        }
        const auto& cells = data.BlockDatas;
        // Tries the expressions in cell order against the answers in cell order, which gives
        // Accepts its order. With 8 of each on a 16-cell board that is 64 comparisons.
        for (size_t e = 0; e < cells.size(); ++e) {
            if (!cells[e] || !cells[e]->IsExpression()) continue;
            for (size_t a = 0; a < cells.size(); ++a)
                if (cells[a] && !cells[a]->IsExpression() && YkStageQuizData::Compare(cells[e], cells[a]))
                    board.Accepts.emplace_back(static_cast<int32_t>(e), static_cast<int32_t>(a));
        }
        boards.push_back(std::move(board));
    }
    return boards;
}

}  // namespace K7v::Yolkara
