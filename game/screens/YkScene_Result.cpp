// The result panel: what a finished stage earns in the progress grid, the glow's pulse and the
// buttons that hand over to the stage screen.
#include "game/screens/YkScene_Result.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KLogger.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/YkRankBook.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkRound.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageQuiz.h"

namespace K7v::Yolkara {

namespace {

// Turns the end of a stage into what the player sees and what is kept. SetResult switches crown or
// skull, wakes the panel, writes the stars to the progress grid, records the score and fills the
// star pictures; Update then pulses the glow from the time since the panel was enabled. The button
// handlers meet in onButton, where _isSelect lets one press through until OnEnable or
// ResetSelectButton clears it. Grade, stage and sub-stage come from the static YkNetDataCenter, so
// they must be chosen before SetResult runs.
void Show(const engine::Ref<engine::SceneObject>& ref, bool show) {
    if (engine::SceneObject* object = ref.Get(); object && object->ActiveSelf() != show) object->SetActive(show);
}

void SetAlpha(const engine::Ref<engine::Image>& ref, float alpha) {
    if (engine::Image* image = ref.Get()) {
        engine::Color color = image->Color();
        color.a = alpha;
        image->SetColor(color);
    }
}

// Looked up on each use and null when there is no root, so callers check the pointer first.
YkScene_MainGame* MainGame() {
    YkRoot* root = YkRoot::Instance();
    return root ? root->Scene_MainGame() : nullptr;
}

}  // namespace

void YkScene_Result::OnEnable() {
    KScene::OnEnable();
    _radian = 0.0f;
    _isSelect = false;
}

void YkScene_Result::OnDisable() {
    KScene::OnDisable();
}

void YkScene_Result::Update() {
    _radian += engine::Time::DeltaTime();
    // The absolute value makes the glow repeat every pi seconds, and the clamp holds it flat near
    // both ends. At 1 s, |cos 1| is about 0.54 and passes unchanged; at 1.5 s it is about 0.07 and
    // becomes 0.2.
    const float alpha = std::clamp(std::fabs(std::cos(_radian)), MinAlpha, MaxAlpha);
    SetAlpha(Setting.CrownGrowImage, alpha);
    SetAlpha(Setting.SkullGrowImage, alpha);
}

void YkScene_Result::PrepareAhead() {
    if (Setting.StarSprite && Setting.StarSprite->Tex)
        engine::UiRenderSystem::Current().PrepareAhead(*GetSceneObject(), Setting.StarSprite->Tex);
}

void YkScene_Result::SetResult(bool isSuccess) {
    // Both labels go off first, so a panel reused after the opposite result shows just one.
    for (const auto& label : Setting.Lables) Show(label, false);
    Show(Setting.CrownRoot, isSuccess);
    Show(Setting.SkullRoot, !isSuccess);
    Show(Setting.Lables[isSuccess ? 0 : 1], true);
    // A panel already active is not enabled again, so its pulse and _isSelect carry on.
    if (!Owner().ActiveSelf()) Owner().SetActive(true);
    const int32_t stars = countStars(isSuccess);
    updateStageInfo(isSuccess, stars);
    // The score is recorded after a failure as well as a success.
    if (YkScene_MainGame* mainGame = MainGame())
        YkRankBook::Record(static_cast<int32_t>(YkNetDataCenter::Grade), YkNetDataCenter::Stage,
                           YkNetDataCenter::SubStage, mainGame->State.Score);
    // A count of -1 shows as no stars here, while updateStageInfo has left the kept stars alone.
    showStars(std::max(stars, 0));
}

int32_t YkScene_Result::countStars(bool isSuccess) {
    if (isSuccess) return 3;
    YkScene_MainGame* mainGame = MainGame();
    if (!mainGame) return -1;
    YkRoot* root = YkRoot::Instance();
    YkStageQuiz* board = root ? root->StageQuiz() : nullptr;
    return FailureStars(mainGame->State.CorrectCount, board ? board->AllAnswerCount : 0);
}

void YkScene_Result::showStars(int32_t stars) {
    _earnedStars = stars;
    // Every picture is set either way, so a lower result empties earlier ones: 1 star fills index
    // 0 and empties 1 and 2.
    for (size_t i = 0; i < Setting.Stars.size(); ++i)
        if (engine::Image* star = Setting.Stars[i].Get())
            star->SetSprite(static_cast<int32_t>(i) < stars ? Setting.StarSprite : Setting.EmptyStarSprite);
}

int32_t YkScene_Result::FailureStars(int32_t correctCount, int32_t allAnswerCount) {
    return YkRound::Stars(false, correctCount, allAnswerCount);
}

void YkScene_Result::updateStageInfo(bool isSuccess, int32_t stars) {
    const auto grade = static_cast<int32_t>(YkNetDataCenter::Grade);
    const int32_t stage = YkNetDataCenter::Stage;
    const int32_t subStage = YkNetDataCenter::SubStage;
    // Stage and sub-stage count from 1 but index from 0, so this check must come before the
    // lookups below; a stage of 0 would wrap to a huge index.
    if (grade < 0 || grade >= YkNetDataCenter::GradeSlots || stage < 1 || stage > YkNetDataCenter::MaxStage ||
        subStage < 1 || subStage > YkNetDataCenter::MaxSubStage) {
        KLogger::WriteWarning("No stage chosen: the result is not kept");
        return;
    }
    auto& subStages = YkNetDataCenter::StageInfos[static_cast<size_t>(grade)][static_cast<size_t>(stage - 1)];
    YkNetData_StageInfo* info = subStages[static_cast<size_t>(subStage - 1)].get();
    if (!info) {
        KLogger::WriteWarning("StageInfo is null!");
        return;
    }

    if (isSuccess) {
        info->StarCount = 3;
        // The ninth sub-stage has no next one; it stays open itself.
        const size_t next = static_cast<size_t>(std::min(subStage, YkNetDataCenter::MaxSubStage - 1));
        // The one-based subStage, used as a zero-based index, already names the following entry:
        // after sub-stage 1, index 1 is the second. After 9, min(9, 8) gives index 8, the ninth
        // itself.
        if (YkNetData_StageInfo* nextInfo = subStages[next].get()) nextInfo->IsLock = false;
        return;
    }

    // Replaces the kept count even when it is lower, so a failure can turn 3 stars into 1 or 0.
    if (stars >= 0) info->StarCount = stars;
}

void YkScene_Result::OnClick_Exit() {
    onButton(eButton::Exit);
}
void YkScene_Result::OnClick_Rank() {
    onButton(eButton::Rank);
}
void YkScene_Result::OnClick_Replay() {
    onButton(eButton::Replay);
}

void YkScene_Result::onButton(eButton button) {
    // Plays before the flag is looked at, so a press that is held off still clicks.
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    if (_isSelect) return;
    // Set before the hand-over, so the stage screen can already see it through IsSelectButton.
    _isSelect = true;
    YkScene_MainGame* mainGame = MainGame();
    if (!mainGame) {
        KLogger::WriteWarning("YkScene_MainGame is null!");
        return;
    }
    switch (button) {
        case eButton::Exit:
            mainGame->OnClick_Exit();
            break;
        case eButton::Rank:
            mainGame->OnClick_Rank();
            break;
        case eButton::Replay:
            mainGame->OnClick_Replay();
            break;
    }
}

}  // namespace K7v::Yolkara
