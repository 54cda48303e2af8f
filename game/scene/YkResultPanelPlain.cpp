// The plain result panel's stars, unlocking and buttons.
#include "game/scene/YkResultPanelPlain.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/content/YkNetDataCenter.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageQuiz.h"

namespace K7v::Yolkara {

// Both limits belong to the lower grade: of 20 matches, 6 (0.3) give no star, 7 to 13 (up to 0.65)
// give one, and 14 or more give two. A total of zero counts as a ratio of 0, not a division by
// zero.
int32_t YkResultPanelPlain::StarsFor(bool isSuccess, int32_t correct, int32_t allAnswers) {
    if (isSuccess) return 3;
    const float ratio = allAnswers > 0 ? static_cast<float>(correct) / static_cast<float>(allAnswers) : 0.0f;
    if (ratio <= 0.3f) return 0;
    return ratio <= 0.65f ? 1 : 2;
}

// Clears the press latch, then grades the round. Without a game it counts 0 correct, and without a
// board it takes 20 as the total.
void YkResultPanelPlain::SetResult(bool isSuccess) {
    _isSelect = false;
    YkRoot* root = YkRoot::Instance();
    YkScene_MainGame* game = root ? root->Scene_MainGame() : nullptr;
    YkStageQuiz* board = root ? root->StageQuiz() : nullptr;
    const int32_t stars = StarsFor(isSuccess, game ? game->State.CorrectCount : 0, board ? board->AllAnswerCount : 20);
    // A negative grade turns into a huge value here, so the single upper comparison below rejects
    // it too.
    const auto grade = static_cast<size_t>(YkNetDataCenter::Grade);
    const int32_t stage = YkNetDataCenter::Stage;
    const int32_t sub = YkNetDataCenter::SubStage;
    // Outside these ranges no progress is written, but the panel still shows its word and stars.
    if (grade < YkNetDataCenter::GradeSlots && stage >= 1 && stage <= YkNetDataCenter::MaxStage && sub >= 1 &&
        sub <= YkNetDataCenter::MaxSubStage) {
        auto& row = YkNetDataCenter::StageInfos[grade][static_cast<size_t>(stage - 1)];
        if (auto& info = row[static_cast<size_t>(sub - 1)]) info->StarCount = stars;
        if (isSuccess) {
            // Sub-stages count from 1 and the row from 0, so `sub` is already the index of the
            // next one: clearing 2 unlocks index 2, the third. The last one points back at itself.
            const size_t next =
                sub < YkNetDataCenter::MaxSubStage ? static_cast<size_t>(sub) : static_cast<size_t>(sub - 1);
            if (auto& info = row[next]) info->IsLock = false;
        }
    }
    if (engine::Text* t = Title.Get()) t->SetText(isSuccess ? "성공!" : "시간 종료");
    if (engine::Text* t = Stars.Get()) t->SetText(std::string(static_cast<size_t>(stars), '*'));
}

// The click sounds on every press, but only the first gets true until SetResult or
// ResetSelectButton clears the latch.
bool YkResultPanelPlain::select() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    if (_isSelect) return false;
    _isSelect = true;
    return true;
}

void YkResultPanelPlain::OnClick_Exit() {
    if (!select()) return;
    if (YkScene_MainGame* game = YkRoot::Instance() ? YkRoot::Instance()->Scene_MainGame() : nullptr)
        game->OnClick_Exit();
}

void YkResultPanelPlain::OnClick_Rank() {
    if (!select()) return;
    if (YkScene_MainGame* game = YkRoot::Instance() ? YkRoot::Instance()->Scene_MainGame() : nullptr)
        game->OnClick_Rank();
}

void YkResultPanelPlain::OnClick_Replay() {
    if (!select()) return;
    // Opens the latch again before the game acts, so the buttons still answer after a replay
    // press.
    _isSelect = false;
    if (YkScene_MainGame* game = YkRoot::Instance() ? YkRoot::Instance()->Scene_MainGame() : nullptr)
        game->OnClick_Replay();
}

}  // namespace K7v::Yolkara
