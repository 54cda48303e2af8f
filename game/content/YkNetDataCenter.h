// The process-wide store of the session: the pupil, the chosen grade, stage and sub-stage, the
// progress of every sub-stage and the catalogue of boards. Lives in memory only; progress that
// must survive goes to the school service.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/content/YkNetData_Quiz.h"
#include "game/content/YkNetData_StageInfo.h"
#include "game/content/YkNetData_User.h"
#include "game/content/YkQuizEnums.h"

namespace K7v::Yolkara {

class YkNetDataCenter {
public:
    static constexpr int32_t MaxStage = 6;
    static constexpr int32_t MaxSubStage = 9;
    static constexpr int32_t GradeSlots = 7;  // grades 0 to 6; only 3 to 6 are filled

    // [grade][stage - 1][sub-stage - 1]; empty (null) where no progress exists.
    using StageInfoGrid =
        std::array<std::array<std::array<std::shared_ptr<YkNetData_StageInfo>, MaxSubStage>, MaxStage>, GradeSlots>;

    YkNetDataCenter() = delete;

    static std::vector<std::shared_ptr<YkNetData_Quiz>> Quizzes;
    static YkNetData_User User;
    static StageInfoGrid StageInfos;
    static bool IsGuest;
    static eGrade Grade;
    static int32_t Stage;     // 1 to MaxStage; 0 = none chosen
    static int32_t SubStage;  // 1 to MaxSubStage; 0 = none chosen

    // Builds the progress grid and appends the catalogue (a second call appends it again).
    static void InitDatas();
    // A fresh copy of the catalogue InitDatas appends: 15 boards for each grade and stage.
    static std::vector<std::shared_ptr<YkNetData_Quiz>> Catalogue();
    // Forgets the choice of grade, stage and sub-stage; the pupil and the progress stay.
    static void ResetStageInfo();
};

}  // namespace K7v::Yolkara
