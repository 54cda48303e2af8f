// The school session's hooks into the lobby and the main game.
#include "game/server/YkSchoolSession.h"

#include "engine/core/SceneObject.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/screens/YkScene_Rank.h"
#include "game/server/LogInPanel.h"
#include "game/server/NetworkManager.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

namespace {

// Fills the callbacks of the lobby, the ranking screen, the main game and NetworkManager with
// functions that pass calls between them. InstallSchoolSession sets them once, and they run later,
// when a screen or the network code calls them. They capture nothing: the lobby and its popup are
// looked up on each call, and a missing one is skipped, because the lobby may not exist at that
// moment.
engine::SceneObject* LoginPopup() {
    YkScene_Lobby* lobby = YkScene_Lobby::Instance();
    return lobby ? lobby->Setting.Popup_Login.Get() : nullptr;
}

}  // namespace

void InstallSchoolSession() {
    if (!NetworkManager::IsConfigured()) return;
    // Made now so that the blocked window is checked every frame from the start.
    NetworkManager::Instance();

    YkScene_Lobby::Session.IsLogin = [] { return NetworkManager::isLogin; };
    // A stored uuid logs in directly. Otherwise the first press opens the popup, and a press while
    // it is open sends what was typed. With no popup nothing happens.
    YkScene_Lobby::Session.Login = [] {
        if (!NetworkManager::uuid.empty()) {
            NetworkManager::Login();
            return;
        }
        engine::SceneObject* popup = LoginPopup();
        if (popup && popup->ActiveSelf())
            NetworkManager::AndroidLogin(false);
        else if (popup)
            popup->SetActive(true);
    };
    YkScene_Lobby::Session.GuestLogin = [] {
        // False tells the caller that no guest login was started.
        if (NetworkManager::guestLoginId.empty()) return false;
        NetworkManager::AndroidLogin(true);
        return true;
    };
    NetworkManager::TypedCredentials = [] {
        YkScene_Lobby* lobby = YkScene_Lobby::Instance();
        // Stays a pair of empty strings without a lobby; a missing field leaves only its own half
        // empty.
        std::pair<std::string, std::string> typed;
        if (!lobby) return typed;
        if (engine::InputField* id = lobby->LoginInfo.Id.Get()) typed.first = id->GetText();
        if (engine::InputField* password = lobby->LoginInfo.Password.Get()) typed.second = password->GetText();
        return typed;
    };
    NetworkManager::Hooks.ShowLoginError = [](const std::string& error) {
        engine::SceneObject* popup = LoginPopup();
        if (LogInPanel* panel = popup ? popup->GetComponent<LogInPanel>() : nullptr) panel->ErrorPopup(error);
    };
    NetworkManager::Hooks.HideLoginPanel = [] {
        if (engine::SceneObject* popup = LoginPopup()) popup->SetActive(false);
    };
    YkScene_Rank::ClassRanking = [](int32_t grade, int32_t stage, int32_t subStage, YkScene_Rank::RankingFill fill) {
        return NetworkManager::RequestRank(grade, stage, subStage, std::move(fill));
    };
    YkScene_MainGame::OnSubStageCleared = [](int32_t score, int32_t stars) {
        // Guests' clears are not reported.
        if (NetworkManager::isGuestLogin) return;
        // Grade, stage and sub-stage are read when the clear happens, not when the hook is
        // installed.
        NetworkManager::StageClear(static_cast<int32_t>(YkNetDataCenter::Grade), YkNetDataCenter::Stage,
                                   YkNetDataCenter::SubStage, score, stars);
    };
}

}  // namespace K7v::Yolkara
