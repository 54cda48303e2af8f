// One board description of the stage catalogue, and the shared queue of questions from which
// the boards of the current grade and stage are filled.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/content/YkDataInfo_Question.h"
#include "game/content/YkNetData.h"
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

// Taking a question from the empty queue: the pool holds too few questions for a board.
class YkQuestionQueueEmpty : public std::runtime_error {
public:
    YkQuestionQueueEmpty() : std::runtime_error("Queue empty.") {}
};

class YkNetData_Quiz : public YkNetData {
public:
    eGrade Grade = eGrade::None;
    int32_t Stage = 0;
    eQuizType QuizType = eQuizType::Type1;
    std::string Question;  // the instruction above the board
    int32_t TrapBlockCount = 1;
    int32_t IceBlockCount = 1;
    int32_t BlockCountX = 1;
    int32_t BlockCountY = 1;
    int32_t AnswerCount = 1;  // the least count of matches a board holds

    // First in, first out; the records stay owned by the question table.
    static std::deque<YkQuestionPtr> s_CopyBlockDatas;

    std::unique_ptr<KNetData> Clone() const override { return std::make_unique<YkNetData_Quiz>(*this); }

    // Refills the queue with the questions of one grade and stage, in random order, from the
    // data-table manager's question table.
    static void CopyAndShuffleBlockTexts(eGrade grade, int32_t stage);
    // The same from a given grade -> questions table.
    static void CopyAndShuffleBlockTexts(eGrade grade, int32_t stage,
                                         const std::map<int32_t, std::vector<YkQuestionPtr>>& questionDatas);

    // The next question of the queue; throws YkQuestionQueueEmpty when there is none.
    static YkQuestionPtr DequeueBlockData();

    // Questions one board of this record takes from the queue: one per pair of cells, and one
    // more for an odd cell.
    int32_t QuestionsNeeded() const;
    // Questions of one grade and stage in a table: the pool the queue is refilled from.
    static int32_t QuestionStock(eGrade grade, int32_t stage,
                                 const std::map<int32_t, std::vector<YkQuestionPtr>>& questionDatas);
    // One line for every grade and stage of `quizzes` whose pool holds fewer questions than its
    // largest board takes ("grade 5 stage 3: 4 questions, its 4 x 4 boards need 8"), in the
    // order the stages first appear; empty when every board can be built.
    static std::vector<std::string> ShortStages(const std::vector<std::shared_ptr<YkNetData_Quiz>>& quizzes,
                                                const std::map<int32_t, std::vector<YkQuestionPtr>>& questionDatas);
};

}  // namespace K7v::Yolkara
