// The session store's start-up: the progress grid and the catalogue of 15 boards per stage.
#include "game/content/YkNetDataCenter.h"

#include "engine/core/ProcessReset.h"

namespace K7v::Yolkara {

std::vector<std::shared_ptr<YkNetData_Quiz>> YkNetDataCenter::Quizzes;
YkNetData_User YkNetDataCenter::User;
YkNetDataCenter::StageInfoGrid YkNetDataCenter::StageInfos;
bool YkNetDataCenter::IsGuest = false;
eGrade YkNetDataCenter::Grade = eGrade::None;
int32_t YkNetDataCenter::Stage = 0;
int32_t YkNetDataCenter::SubStage = 0;

namespace {

// The store lives for the whole process in the game; a new run starts with no pupil, no
// progress grid and no catalogue, as the game does before its root builds them.
const bool s_resetRegistered = engine::ProcessReset::Register("YkNetDataCenter session store", [] {
    YkNetDataCenter::Quizzes.clear();
    YkNetDataCenter::User = YkNetData_User{};
    YkNetDataCenter::StageInfos = YkNetDataCenter::StageInfoGrid{};
    YkNetDataCenter::IsGuest = false;
    YkNetDataCenter::Grade = eGrade::None;
    YkNetDataCenter::Stage = 0;
    YkNetDataCenter::SubStage = 0;
});

struct CatalogueRow {
    eGrade Grade;
    int32_t FirstStage, LastStage;
    int32_t BlockCountX, BlockCountY, AnswerCount, TrapBlockCount, IceBlockCount;
};

// Boards grow from 3 x 3 to 4 x 4 with the grade, and later stages ask for more matches,
// traps and ice.
constexpr CatalogueRow CatalogueRows[] = {
    {eGrade::Es3, 1, 3, 3, 3, 2, 1, 1}, {eGrade::Es3, 4, 6, 3, 3, 3, 1, 1}, {eGrade::Es4, 1, 6, 3, 3, 3, 1, 1},
    {eGrade::Es5, 1, 2, 4, 4, 5, 1, 1}, {eGrade::Es5, 3, 6, 4, 4, 5, 2, 1}, {eGrade::Es6, 1, 5, 4, 4, 7, 2, 2},
    {eGrade::Es6, 6, 6, 4, 4, 7, 3, 2},
};

constexpr int32_t BoardsPerStage = 15;

}  // namespace

void YkNetDataCenter::InitDatas() {
    for (int32_t g = static_cast<int32_t>(eGrade::Es3); g <= static_cast<int32_t>(eGrade::Es6); ++g) {
        for (int32_t m = 0; m < MaxStage; ++m) {
            for (int32_t s = 0; s < MaxSubStage; ++s) {
                auto info = std::make_shared<YkNetData_StageInfo>();
                info->IsLock = false;
                info->MainStage = m;
                info->SubStage = s;
                info->StarCount = 0;
                StageInfos[g][m][s] = std::move(info);
            }
            // The first sub-stage of every stage is always open.
            StageInfos[g][m][0]->IsLock = false;
        }
    }

    for (auto& quiz : Catalogue()) Quizzes.push_back(std::move(quiz));
}

std::vector<std::shared_ptr<YkNetData_Quiz>> YkNetDataCenter::Catalogue() {
    std::vector<std::shared_ptr<YkNetData_Quiz>> quizzes;
    for (const CatalogueRow& row : CatalogueRows) {
        for (int32_t stage = row.FirstStage; stage <= row.LastStage; ++stage) {
            for (int32_t i = 0; i < BoardsPerStage; ++i) {
                auto quiz = std::make_shared<YkNetData_Quiz>();
                quiz->Grade = row.Grade;
                quiz->Stage = stage;
                quiz->QuizType = eQuizType::Type1;
                quiz->Question = "식과 답을 연결하세요.";
                quiz->BlockCountX = row.BlockCountX;
                quiz->BlockCountY = row.BlockCountY;
                quiz->AnswerCount = row.AnswerCount;
                quiz->TrapBlockCount = row.TrapBlockCount;
                quiz->IceBlockCount = row.IceBlockCount;
                quizzes.push_back(std::move(quiz));
            }
        }
    }
    return quizzes;
}

void YkNetDataCenter::ResetStageInfo() {
    Grade = eGrade::None;
    Stage = 0;
    SubStage = 0;
}

}  // namespace K7v::Yolkara
