// The lobby bot's steps, one tap at a time.
#include "game/scene/YkLobbyBot.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkStageBot.h"
#include "game/screens/FadeInOutManager.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/screens/YkTutorial.h"
#include "game/screens/YkTutorialQuizBlock.h"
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

bool YkLobbyBot::tutorialStep(engine::SceneObject& popup) {
    YkTutorial* t = popup.GetComponent<YkTutorial>();
    if (!t) return false;
    const auto shown = [](const engine::Ref<engine::SceneObject>& ref) { return ref && ref->ActiveInHierarchy(); };
    const auto press = [this, &popup](const char* path) {
        if (!Press(popup.Find(path))) return false;
        ++_taps;
        return true;
    };
    if (shown(t->Popup_OkCancle))
        return press(Tutorial == eTutorial::Cancel ? "Popup_OkCancle/Panel/CancelButton"
                                                   : "Popup_OkCancle/Panel/OkButton");
    if (shown(t->Popup_TutorialEnd)) return press("Popup_TutorialEnd/Panel/StartButton");
    if (shown(t->BlockDesc)) return press("Popup_GameDesc/BlockDesc/ExitButton");
    if (shown(t->BlockDescButton)) return press("Popup_GameDesc/ItemDesc/BlockDescButton");
    if (shown(t->FeverGuageDesc)) return press("Popup_GameDesc/FeverDesc/FeverGuageDesc/NextButton");
    if (!shown(t->ControlDesc) || !YkTutorial::CanSelect || shown(t->Blocking)) return false;
    // A wrong pair first, as a pupil finding their way would, then the pair of equal value.
    std::vector<YkTutorialQuizBlock*> blocks;
    for (YkTutorialQuizBlock* b : t->Owner().GetComponentsInChildren<YkTutorialQuizBlock>())
        if (!b->IsTurning()) blocks.push_back(b);
    const bool wrong = _tutorialStep < 2;
    for (YkTutorialQuizBlock* a : blocks)
        for (YkTutorialQuizBlock* b : blocks) {
            if (a == b || a->IsAnswer(*b) == wrong) continue;
            YkTutorialQuizBlock* next = (_tutorialStep % 2 == 0) ? a : b;
            if (_tutorialStep % 2 == 1 && !a->IsSelected()) continue;
            ++_tutorialStep;
            ++_taps;
            next->OnClick_Block();
            return true;
        }
    return false;
}

}  // namespace K7v::Yolkara
