// The rank screen: filling the rows on every opening, and the way back to the lobby or to the
// result panel.
#include "game/screens/YkScene_Rank.h"

#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KSceneManager.h"
#include "framework/utilities/KLogger.h"
#include "framework/utilities/StringExtensions.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/YkListItem_Rank.h"
#include "game/screens/YkRankBook.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

namespace {
// The constant exists so that the call runs during static initialization. Both hooks are static
// and outlive any one screen, so they are registered together under one name.
const bool s_resetRegistered = engine::ProcessReset::RegisterInitial(
    "YkScene_Rank hooks", YkScene_Rank::ShowLobbyStageSelect, YkScene_Rank::ClassRanking);
}  // namespace

namespace {

constexpr const char* LobbySceneName = "YkScene_Lobby";

// A button that is not set is skipped, and SetActive is called only when the state really changes.
void ShowButton(const engine::Ref<engine::Button>& ref, bool show) {
    if (engine::Button* button = ref.Get(); button && button->Owner().ActiveSelf() != show)
        button->Owner().SetActive(show);
}

// Null when there is no root or the root has no stage screen. OnClick_Back takes null as "opened
// from the lobby", while OnClick_Replay gives up on it.
YkScene_MainGame* MainGame() {
    YkRoot* root = YkRoot::Instance();
    return root ? root->Scene_MainGame() : nullptr;
}

}  // namespace

void YkScene_Rank::OnEnable() {
    KScene::OnEnable();
    // Each activation fills the screen again from the current grade, stage and sub-stage, so these
    // must be set before the screen is activated.
    InitRankScene();
}

// Exit is left alone, so the way back stays in both cases.
void YkScene_Rank::initButton(bool lobby) {
    ShowButton(Setting.Replay, !lobby);
    ShowButton(Setting.Result, !lobby);
}

void YkScene_Rank::clearRows() {
    RankLst.clear();
    // The search goes through the objects under the content, not RankLst. A row already being
    // destroyed is skipped, so clearing again before it is gone does not destroy it twice.
    if (engine::SceneObject* content = Setting.ContentGo.Get())
        for (YkListItem_Rank* row : content->GetComponentsInChildren<YkListItem_Rank>())
            if (!row->Owner().IsBeingDestroyed()) engine::Destroy(row->GetSceneObject());
}

void YkScene_Rank::InitRankScene() {
    clearRows();
    _classRanking = false;
    // The number is taken before the class ranking is asked for, so that the answer can be matched
    // to this opening.
    const int32_t opening = ++_opening;
    const auto grade = static_cast<int32_t>(YkNetDataCenter::Grade);
    const int32_t stage = YkNetDataCenter::Stage;
    const int32_t subStage = YkNetDataCenter::SubStage;
    const std::vector<YkRankBook::NEntry> best = YkRankBook::Best(grade, stage, subStage);
    // The list comes highest first, so its front is the pupil's best: results 3100, 8800 and 5200
    // give rank 1 with 8800. An empty list gives rank 0, and front() is not touched.
    initMyInfo(best.empty() ? 0 : 1, best.empty() ? 0 : best.front().Score, PupilName());
    initRankList();
    // A class ranks one sub-stage at a time; opened from the lobby, the device's list stays.
    if (!ClassRanking || grade < 3 || stage < 1 || subStage < 1) return;
    engine::Ref<YkScene_Rank> self(this);
    // The device's list is already drawn, so the returned bool can be ignored: on false it simply
    // stays. The callback holds a Ref instead of a bare pointer because the answer may come after
    // the screen is gone.
    ClassRanking(grade, stage, subStage, [self, opening](const NClassRanking& ranking) {
        YkScene_Rank* screen = self.Get();
        // The number stops an answer from an earlier opening: asked at opening 1, it is dropped
        // once the screen is at 2. Closing does not change the number, so a screen closed and not
        // reopened is caught by the active check.
        if (!screen || screen->_opening != opening || !screen->Owner().ActiveInHierarchy()) return;
        screen->ShowClassRanking(ranking);
    });
}

void YkScene_Rank::ShowClassRanking(const NClassRanking& ranking) {
    clearRows();
    _classRanking = true;
    if (ranking.Me) {
        // The name is kept in the user data, where PupilName finds it for later device lists. An
        // empty name does not overwrite a known one.
        if (!ranking.Me->Name.empty()) YkNetDataCenter::User.UserName = ranking.Me->Name;
        initMyInfo(ranking.Me->Rank, ranking.Me->Score, ranking.Me->Name);
    } else
        initMyInfo(0, 0, PupilName());
    engine::SceneObject* content = Setting.ContentGo.Get();
    if (!Setting.ListItem || !content) {
        KLogger::WriteWarning("YkScene_Rank: no list row template or content");
        return;
    }
    RankLst.reserve(ranking.Ranks.size());
    // Ranks are shown as the service gives them, so equal scores may share one, unlike the
    // device's list, which counts positions.
    for (const NRankRow& entry : ranking.Ranks) addRow(*content, entry.Rank, entry.Name, entry.Score);
}

void YkScene_Rank::addRow(engine::SceneObject& content, int32_t rank, const std::string& id, int32_t score) {
    engine::SceneObject* rowObject = engine::Instantiate(*Setting.ListItem, &content);
    YkListItem_Rank* row = rowObject ? rowObject->GetComponentInChildren<YkListItem_Rank>(true) : nullptr;
    if (!row) {
        KLogger::WriteWarning("YkListItem_Rank is null!");
        return;
    }
    RankLst.emplace_back(row);
    row->InitItem(rank, id, score);
}

std::string YkScene_Rank::PupilName() {
    // The guest check comes first, so a name or login still held in the user data is not shown for
    // a guest.
    if (YkNetDataCenter::IsGuest) return GuestName;
    // A signed-in pupil's name is known once the service has ranked them; until then their login.
    if (!YkNetDataCenter::User.UserName.empty()) return YkNetDataCenter::User.UserName;
    if (!YkNetDataCenter::User.UserID.empty()) return YkNetDataCenter::User.UserID;
    return GuestName;
}

void YkScene_Rank::initMyInfo(int32_t rank, int32_t score, const std::string& id) {
    // The score has no such placeholder: without a result the row reads "-" and "0".
    if (engine::Text* text = Setting.MyRank.Get()) text->SetText(rank > 0 ? std::to_string(rank) : "-");
    if (engine::Text* text = Setting.MyScore.Get()) text->SetText(std::to_string(score));
    if (engine::Text* text = Setting.MyID.Get()) text->SetText(id);
}

void YkScene_Rank::initRankList() {
    engine::SceneObject* content = Setting.ContentGo.Get();
    if (!Setting.ListItem || !content) {
        KLogger::WriteWarning("YkScene_Rank: no list row template or content");
        return;
    }
    // Every row is one of this device's results; from the lobby (no sub-stage chosen) each says
    // which sub-stage it was made on.
    const int32_t subStage = YkNetDataCenter::SubStage;
    // Same query as in InitRankScene, so the first row agrees with the pupil's own row above the
    // list.
    const std::vector<YkRankBook::NEntry> best =
        YkRankBook::Best(static_cast<int32_t>(YkNetDataCenter::Grade), YkNetDataCenter::Stage, subStage);
    const std::string name = PupilName();
    RankLst.reserve(best.size());
    int32_t rank = 0;
    for (const YkRankBook::NEntry& entry : best) {
        ++rank;
        // With no sub-stage chosen, a guest's result from grade 5, stage 1, sub-stage 9 reads "게스트
        // 5학년 1-9".
        const std::string id = subStage > 0 ? name
                                            : name + "  " + std::to_string(entry.Grade) + "학년 " +
                                                  std::to_string(entry.Stage) + "-" + std::to_string(entry.SubStage);
        addRow(*content, rank, id, entry.Score);
    }
}

void YkScene_Rank::OnClick_Back() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    YkScene_MainGame* mainGame = MainGame();
    // The way back is read from the stage screen at the moment of the click. With the result panel
    // showing, closing this screen is enough to uncover it.
    if (!mainGame || !mainGame->IsResultShown()) {
        if (KSceneManager* manager = KSceneManager::Instance())
            engine::Forget(manager->ChangeScene(LobbySceneName), "The change back to the lobby");
        else
            KLogger::WriteError("KSceneManager is null!");
        // The scene change is started but not waited for, and the hook is called even when there
        // is no manager. An unset hook is skipped.
        if (ShowLobbyStageSelect) ShowLobbyStageSelect();
    }
    // Reached on each path, so the screen closes even if the change to the lobby fails.
    Owner().SetActive(false);
}

void YkScene_Rank::OnClick_Replay() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    YkScene_MainGame* mainGame = MainGame();
    if (!mainGame) {
        KLogger::WriteWarning("YkScene_MainGame is null!");
        return;
    }
    if (!mainGame->Owner().ActiveSelf()) mainGame->Owner().SetActive(true);
    // The game clock may still be stopped from the end of the last play.
    engine::Engine::Current().SetTimeScale(1.0f);
    // A reference, so the writes below change the running stage's own state. The three score
    // fields go to zero together, leaving no difference between them to count up.
    YkScene_MainGame::NState& state = mainGame->State;
    state.IsTracking = false;
    state.GoalScore = 0;
    state.ScoreLerpDelay = 0.0f;
    state.Score = 0;
    state.PrevScore = 0;
    state.Timer = YkScene_MainGame::NState::InitTimer;
    state.TrackingDelay = 0.0f;
    state.CorrectCount = 0;
}

}  // namespace K7v::Yolkara
