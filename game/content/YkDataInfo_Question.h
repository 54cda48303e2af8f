// One question of the pool: grade, stage, kind of numbers and the expression text, bound to
// the four columns of a grade sheet, and the making of its expression and answer blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/content/KDataInfo.h"
#include "game/content/YkBlockData.h"
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

class YkDataInfo_Question : public KDataInfo {
public:
    int32_t Grade = 0;                                // column 0; 3 to 6 in use
    int32_t Stage = 0;                                // column 1; 1 to 6
    eQuestionType QuestionType = eQuestionType::Int;  // column 2; the member name
    std::string Question;                             // column 3; rewritten without spaces by MakeAnswerText

    std::unique_ptr<KNetData> Clone() const override { return std::make_unique<YkDataInfo_Question>(*this); }

    // A sheet table whose row 0 (the header) is skipped.
    static const KDataTable& Table();
    const KDataTable& DataTable() const override { return Table(); }

    // Both blocks are assigned only when the text holds an operator; `isAnswer` false makes a
    // near-miss answer.
    void MakeAnswerText(std::shared_ptr<YkBlockData>& questionBlockData, std::shared_ptr<YkBlockData>& answerBlockData,
                        bool isAnswer);
};

// The question table owns the records; queues and boards share the same objects.
using YkQuestionPtr = std::shared_ptr<YkDataInfo_Question>;

}  // namespace K7v::Yolkara
