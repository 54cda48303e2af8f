// A question text as the workbook could hold it: its expression and answer blocks (true and
// near-miss answers), the faces composed for both, the matching rule between them, and the
// content tool's own check of the text (which must not throw, and must leave the record as it was).
// Input: one byte for the question type, one for the board's cell width, then the text.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Random.h"
#include "fuzz/FuzzSupport.h"
#include "game/content/YkDataInfo_Question.h"
#include "game/content/YkQuestionChecker.h"
#include "game/stage/YkBlockFace.h"
#include "game/stage/YkStageQuizData.h"

using namespace K7v::Yolkara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    if (size < 2) return 0;
    const auto type = static_cast<eQuestionType>(data[0] % 3);
    const int32_t cellWidth = 40 + data[1];
    const std::string text(yolkara::fuzz::Bytes(data + 2, size - 2));
    engine::Random::InitState(1);

    {
        YkDataInfo_Question question;
        question.QuestionType = type;
        question.Question = text;
        for (const std::string& problem : YkQuestionChecker::CheckQuestion(question))
            if (problem.empty()) yolkara::fuzz::Fail("the check names a problem with no words");
        if (question.Question != text || question.QuestionType != type)
            yolkara::fuzz::Fail("the check changed the question it read");
    }

    for (bool isAnswer : {true, false}) {
        YkDataInfo_Question question;
        question.QuestionType = type;
        question.Question = text;
        std::shared_ptr<YkBlockData> expression;
        std::shared_ptr<YkBlockData> answer;
        question.MakeAnswerText(expression, answer, isAnswer);
        for (const auto& block : {expression, answer})
            if (block) (void)YkBlockFace::Compose(*block, cellWidth);
        if (YkStageQuizData::Compare(expression, answer) != YkStageQuizData::Compare(answer, expression))
            yolkara::fuzz::Fail("matching depends on the order of the two blocks");
        if (expression && YkStageQuizData::Compare(expression, expression))
            yolkara::fuzz::Fail("an expression matches itself");
    }
    return 0;
}
