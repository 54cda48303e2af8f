// The lobby bot's steps, one tap at a time.
#include "game/scene/YkLobbyBot.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkStageBot.h"
#include "game/screens/FadeInOutManager.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

std::string YkLobbyBot::VisibleScreen() {
    if (engine::FindObjectOfType<FadeInOutManager>()) return "splash";
    YkRoot* root = YkRoot::Instance();
    if (KScene* rank = root ? root->Scene_Rank() : nullptr; rank && rank->Owner().ActiveInHierarchy()) return "rank";
    if (YkScene_MainGame* game = root ? root->Scene_MainGame() : nullptr; game && game->Owner().ActiveInHierarchy())
        return game->IsResultShown() ? "result" : "game";
    if (YkScene_Lobby* lobby = YkScene_Lobby::Instance(); lobby && lobby->IsActiveAndEnabled())
        return lobby->TopPopupName();
    return "lobby";
}

bool YkLobbyBot::Press(engine::SceneObject* buttonObject) {
    if (!buttonObject || !buttonObject->ActiveInHierarchy()) return false;
    auto* button = buttonObject->GetComponent<engine::Button>();
    if (!button || !button->IsInteractable()) return false;
    button->OnClick.Invoke();
    return true;
}

bool YkLobbyBot::tap(const std::string& path) {
    YkScene_Lobby* lobby = YkScene_Lobby::Instance();
    if (!lobby || !Press(lobby->Owner().Find(path))) return false;
    ++_taps;
    return true;
}

void YkLobbyBot::Update() {
    if (_done) return;
    _wait -= engine::Engine::Current().UnscaledDeltaTime();
    if (_wait > 0.0f) return;
    YkScene_Lobby* lobby = YkScene_Lobby::Instance();
    if (!lobby || !lobby->IsActiveAndEnabled() || lobby->IsSelect()) {
        if (YkStageBot* bot = StageBot.Get(); bot && bot->SawResult()) _played = true;
        return;
    }
    const std::string top = lobby->TopPopupName();
    bool tapped = false;
    if (top == "tutorial") {
        if (engine::SceneObject* tutorial = lobby->Setting.Popup_Tutorial.Get()) tapped = tutorialStep(*tutorial);
    } else if (top == "login") {
        if (Guest) tapped = tap("Popup_Login/Panel/GuestButton");
    } else if (top == "lobby" || (top == "grade" && Tutorial != eTutorial::Skip && !_startPressed)) {
        // The start button offers the tutorial to a pupil who has not seen it.
        _startPressed = true;
        tapped = tap("StartButton");
    } else if (top == "grade") {
        tapped = tap("Popup_GradeSelect/Panel/Grade" + std::to_string(Grade));
    } else if (top == "stage") {
        tapped = tap("Popup_StageSelect/Panel/Stage" + std::to_string(Stage));
    } else if (top == "substage") {
        if (_played) {
            _done = true;
            if (QuitWhenDone) engine::Engine::Current().RequestQuit();
            return;
        }
        // A stage other than the one picked was preset (a resumed sign-in): go back a step.
        if (YkNetDataCenter::Stage != Stage)
            tapped = tap("Popup_SubStageSelect/Panel/BackButton");
        else
            tapped = tap("Popup_SubStageSelect/Panel/SubStage" + std::to_string(SubStage));
    }
    if (tapped) _wait = Pause;
}

bool YkLobbyBot::tutorialStep(engine::SceneObject& tutorial) {
    (void)tutorial;
    return false;
}

}  // namespace K7v::Yolkara
