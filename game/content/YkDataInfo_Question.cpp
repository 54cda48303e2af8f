// The question record's column bindings and its answer making.
#include "game/content/YkDataInfo_Question.h"

namespace K7v::Yolkara {

const KDataTable& YkDataInfo_Question::Table() {
    static const KDataTable table = [] {
        KDataTable t;
        t.IsTable = true;
        t.IgnoreRows = {0};
        t.Fields.push_back(MakeField<YkDataInfo_Question>(0, "Grade", &YkDataInfo_Question::Grade));
        t.Fields.push_back(MakeField<YkDataInfo_Question>(1, "Stage", &YkDataInfo_Question::Stage));
        t.Fields.push_back(MakeField<YkDataInfo_Question>(2, "QuestionType", &YkDataInfo_Question::QuestionType));
        t.Fields.push_back(MakeField<YkDataInfo_Question>(3, "Question", &YkDataInfo_Question::Question));
        return t;
    }();
    return table;
}

void YkDataInfo_Question::MakeAnswerText(std::shared_ptr<YkBlockData>& /*questionBlockData*/,
                                         std::shared_ptr<YkBlockData>& /*answerBlockData*/, bool /*isAnswer*/) {}

}  // namespace K7v::Yolkara
