// The lobby bot's steps, one tap at a time.
#include "game/scene/YkLobbyBot.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Texture.h"
#include "engine/paint/PaintSurface.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "framework/runtime/KScheduler.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkStageBot.h"
#include "game/screens/FadeInOutManager.h"
#include "game/screens/YkOptionManager.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/screens/YkTutorial.h"
#include "game/screens/YkTutorialQuizBlock.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

// Walks from the first screen to a played round by asking which popup is on top and pressing the
// button that leads on from it. Update waits out a pause, then acts on that popup, handing over to
// tutorialStep for the tutorial and to visitStep for one optional panel. Named buttons are pressed
// through Press, so a hidden or locked one refuses the bot, and a refused tap is tried again on
// the next frame. VisibleScreen asks in the order splash, rank, stage, lobby, because the rank
// screen opens over the stage and the stage over the lobby.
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

// Null is accepted, so the result of a Find can be passed straight in. True means that the press
// was delivered, not that the handler did anything with it.
bool YkLobbyBot::Press(engine::SceneObject* buttonObject) {
    if (!buttonObject || !buttonObject->ActiveInHierarchy()) return false;
    auto* button = buttonObject->GetComponent<engine::Button>();
    if (!button || !button->IsInteractable()) return false;
    button->OnClick.Invoke();
    return true;
}

// The path starts at the lobby's own object. A refused press is not counted.
bool YkLobbyBot::tap(const std::string& path) {
    YkScene_Lobby* lobby = YkScene_Lobby::Instance();
    if (!lobby || !Press(lobby->Owner().Find(path))) return false;
    ++_taps;
    return true;
}

void YkLobbyBot::Update() {
    if (_done) return;
    // Unscaled time keeps the bot's pace the same when the game's time scale changes.
    _wait -= engine::Engine::Current().UnscaledDeltaTime();
    if (_wait > 0.0f) return;
    YkScene_Lobby* lobby = YkScene_Lobby::Instance();
    // While the lobby is missing, hidden or busy with a choice there is nothing to tap. This is
    // where a finished round is noted, and _played keeps it until the lobby is back.
    if (!lobby || !lobby->IsActiveAndEnabled() || lobby->IsSelect()) {
        if (YkStageBot* bot = StageBot.Get(); bot && bot->SawResult()) _played = true;
        return;
    }
    const std::string top = lobby->TopPopupName();
    bool tapped = false;
    if (top == "tutorial") {
        if (engine::SceneObject* tutorial = lobby->Setting.Popup_Tutorial.Get()) tapped = tutorialStep(*tutorial);
    } else if (top == "login") {
        if (Guest) {
            tapped = tap("Popup_Login/Panel/GuestButton");
        } else if (!_signInPressed) {
            // Typed as a pupil would; the start then asks the school session.
            if (engine::InputField* id = lobby->LoginInfo.Id.Get()) id->SetText(SignIn);
            if (engine::InputField* password = lobby->LoginInfo.Password.Get()) password->SetText(Password);
            // Set from the press itself: a refused press is tried again, while a delivered one is
            // not repeated as the bot waits for the answer.
            _signInPressed = tapped = tap("Popup_Login/Panel/LoginButton");
        }
    } else if (top == "lobby" || (top == "grade" && Tutorial != eTutorial::Skip && !_startPressed)) {
        // The start button offers the tutorial to a pupil who has not seen it.
        _startPressed = true;
        // Press checks that the button is shown, not whether a popup lies over it, so this also
        // works from beneath the grade popup. That second route is taken once at most, as
        // _startPressed is set even when the tap is refused.
        tapped = tap("StartButton");
    } else if (top == "grade" && visitStep()) {
        return;
    } else if (top == "grade") {
        // The names must match those given in YkLobbySceneArt: Grade 4 gives "Grade4". With a name
        // that is not found the bot would go on trying without moving.
        tapped = tap("Popup_GradeSelect/Panel/Grade" + std::to_string(Grade));
    } else if (top == "stage") {
        tapped = tap("Popup_StageSelect/Panel/Stage" + std::to_string(Stage));
    } else if (top == "substage") {
        // This popup is met twice, first to choose the sub-stage and again after the round;
        // _played tells the two apart.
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
    // Without a tap _wait stays at or below zero, so the next frame tries again at once.
    if (tapped) _wait = Pause;
}

// Called once to open and once to close. With VisitSeconds at 2.0 and Pause at 0.5 the panel
// opens, is closed 2 seconds later, and after another half second the third call returns false,
// which lets the grade be chosen.
bool YkLobbyBot::visitStep() {
    if (Visit == eVisit::None || _visitStep == 2) return false;
    YkScene_Lobby* lobby = YkScene_Lobby::Instance();
    YkRoot* root = YkRoot::Instance();
    const bool open = _visitStep == 0;
    switch (Visit) {
        case eVisit::Info:
            open ? lobby->OnClick_OpenInfomation() : lobby->OnClick_InfoClose();
            break;
        case eVisit::Options:
            if (YkOptionManager* options = YkOptionManager::Instance())
                open ? options->OnClick_Open() : options->OnClick_Close();
            break;
        case eVisit::ComingSoon:
            lobby->OnClick_ComingSoon(open);
            break;
        case eVisit::NotePad: {
            if (!root) break;
            if (!open) {
                root->OnClick_ClosePaint();
                break;
            }
            root->OnClick_OpenPaint();
            // Once the pad has slid up: working out 36 + 18 in the margin.
            engine::Ref<engine::SceneObject> pad = root->Paint;
            // The pad is held by a Ref because it may be gone when the time comes. Scribble reads
            // the texture's size, so a surface without a texture has to be turned away here.
            KScheduler::Instance().Schedule(1.05f, [pad] {
                engine::SceneObject* p = pad.Get();
                auto* surface = p ? p->GetComponentInChildren<engine::PaintSurface>() : nullptr;
                if (surface && surface->GetTexture()) Scribble(*surface);
            });
            break;
        }
        case eVisit::None:
            break;
    }
    // Counted even when the panel's owner was missing, so an absent manager cannot hold the bot on
    // the grade popup.
    ++_visitStep;
    _wait = open ? VisitSeconds : Pause;
    return true;
}

// The surface must already have a texture. Points are scaled to its size: on a sheet 1000 wide, x
// 0.20 becomes 200.
void YkLobbyBot::Scribble(engine::PaintSurface& surface) {
    const float w = static_cast<float>(surface.GetTexture()->Width());
    const float h = static_cast<float>(surface.GetTexture()->Height());
    // Strokes in fractions of the sheet, y up: "36", "+18" under it, a rule and "54".
    static const std::vector<std::vector<engine::Vector2>> Strokes = {
        {{0.20f, 0.80f},
         {0.26f, 0.84f},
         {0.30f, 0.78f},
         {0.24f, 0.74f},
         {0.30f, 0.70f},
         {0.25f, 0.64f},
         {0.19f, 0.67f}},
        {{0.42f, 0.84f}, {0.35f, 0.74f}, {0.36f, 0.65f}, {0.42f, 0.64f}, {0.43f, 0.71f}, {0.36f, 0.72f}},
        {{0.10f, 0.52f}, {0.18f, 0.52f}},
        {{0.14f, 0.56f}, {0.14f, 0.48f}},
        {{0.25f, 0.58f}, {0.25f, 0.44f}},
        {{0.40f, 0.51f},
         {0.35f, 0.55f},
         {0.40f, 0.58f},
         {0.44f, 0.55f},
         {0.35f, 0.47f},
         {0.40f, 0.44f},
         {0.45f, 0.47f},
         {0.40f, 0.51f}},
        {{0.08f, 0.38f}, {0.50f, 0.38f}},
        {{0.30f, 0.32f}, {0.22f, 0.32f}, {0.21f, 0.26f}, {0.28f, 0.25f}, {0.29f, 0.19f}, {0.21f, 0.17f}},
        {{0.40f, 0.32f}, {0.35f, 0.22f}, {0.45f, 0.22f}},
        {{0.42f, 0.28f}, {0.42f, 0.15f}},
    };
    for (const auto& stroke : Strokes) {
        // A stroke needs at least one point, as front and back are read unchecked. The last point
        // is passed to ContinueStroke and again to EndStroke.
        surface.BeginStroke({stroke.front().x * w, stroke.front().y * h});
        for (size_t i = 1; i < stroke.size(); ++i) surface.ContinueStroke({stroke[i].x * w, stroke[i].y * h});
        surface.EndStroke({stroke.back().x * w, stroke.back().y * h});
    }
    surface.Render();
}

// Pages are tested from the last to the first, so a later page wins over an earlier one that is
// still shown. False means there is nothing to tap yet.
bool YkLobbyBot::tutorialStep(engine::SceneObject& popup) {
    YkTutorial* t = popup.GetComponent<YkTutorial>();
    if (!t) return false;
    const auto shown = [](const engine::Ref<engine::SceneObject>& ref) { return ref && ref->ActiveInHierarchy(); };
    // Paths here start at the tutorial popup and not at the lobby, so tap cannot be used and the
    // count is kept here.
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
    // The quiz once its instructions are written out, as a pupil reads them first.
    if (!shown(t->ControlDesc) || !shown(t->ArrowActing) || !YkTutorial::CanSelect || shown(t->Blocking)) return false;
    // A wrong pair first, as a pupil finding their way would, then the pair of equal value.
    std::vector<YkTutorialQuizBlock*> blocks;
    for (YkTutorialQuizBlock* b : t->Owner().GetComponentsInChildren<YkTutorialQuizBlock>())
        if (!b->IsTurning()) blocks.push_back(b);
    // Steps 0 and 1 tap the two blocks of a wrong pair, later steps those of a right one. With the
    // shipped cards, "36 + 18" with "9 × 4" is a wrong pair (54 and 36), and "36 + 18" with "54"
    // is the right one.
    const bool wrong = _tutorialStep < 2;
    for (YkTutorialQuizBlock* a : blocks)
        for (YkTutorialQuizBlock* b : blocks) {
            if (a == b || a->IsAnswer(*b) == wrong) continue;
            YkTutorialQuizBlock* next = (_tutorialStep % 2 == 0) ? a : b;
            // On an odd step the first block must be the one already selected, so that this tap
            // completes the pair begun by the step before.
            if (_tutorialStep % 2 == 1 && !a->IsSelected()) continue;
            ++_tutorialStep;
            ++_taps;
            next->OnClick_Block();
            return true;
        }
    return false;
}

}  // namespace K7v::Yolkara
