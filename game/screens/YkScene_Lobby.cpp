// The lobby's handlers: the popups of the choice, their 0.3 s guard, the sign-in and guest paths,
// and the fade into the main game.
#include "game/screens/YkScene_Lobby.h"

#include "engine/anim/Tween.h"
#include "engine/async/Task.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KSceneManager.h"
#include "framework/runtime/KScheduler.h"
#include "framework/services/KSoundManager.h"
#include "framework/services/KWindowManager.h"
#include "framework/utilities/KLogger.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/PopupManager.h"
#include "game/screens/YkInformation.h"
#include "game/screens/YkOptionManager.h"
#include "game/screens/YkScene_Rank.h"
#include "game/screens/YkSubStageInfo.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkRoot.h"

namespace K7v::Yolkara {

namespace {

// The school session's hooks are installed once per run.
const bool s_resetRegistered =
    engine::ProcessReset::Register("YkScene_Lobby session", [] { YkScene_Lobby::Session = {}; });

constexpr const char* MainGameSceneName = "YkScene_MainGame";

// Looks at the popup's own flag, not at whether its parents are active. An unassigned popup counts
// as hidden.
bool Shown(const engine::Ref<engine::SceneObject>& ref) {
    const engine::SceneObject* obj = ref.Get();
    return obj && obj->ActiveSelf();
}

// Does nothing for an unassigned popup or one already in the wanted state, so callers need not
// check first.
void Show(const engine::Ref<engine::SceneObject>& ref, bool show) {
    if (engine::SceneObject* obj = ref.Get(); obj && obj->ActiveSelf() != show) obj->SetActive(show);
}

void Click() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
}

}  // namespace

void YkScene_Lobby::NSetting::closePopups() {
    for (auto* popup : {&Popup_Login, &Popup_GradeSelect, &Popup_StageSelect, &Popup_SubStageSelect, &Popup_Infomation,
                        &Popup_ComingSoon, &Popup_Tutorial})
        Show(*popup, false);
}

// Without a password field the answer is the masked type, the same state Reset returns to.
engine::InputField::eContentType YkScene_Lobby::NLoginInfo::PasswordContentType() const {
    const engine::InputField* password = Password.Get();
    return password ? password->ContentType() : engine::InputField::eContentType::Password;
}

void YkScene_Lobby::NLoginInfo::SetPasswordContentType(engine::InputField::eContentType type) {
    // Setting the content type redraws the field's text.
    if (engine::InputField* password = Password.Get()) password->SetContentType(type);
}

// Besides emptying both fields this masks the password again, so a field switched to readable text
// does not stay that way for the next sign-in.
void YkScene_Lobby::NLoginInfo::Reset() {
    if (engine::InputField* id = Id.Get()) id->SetText("");
    if (engine::InputField* password = Password.Get()) password->SetText("");
    SetPasswordContentType(engine::InputField::eContentType::Password);
}

void YkScene_Lobby::Awake() {
    s_instance = this;
    YkNetDataCenter::ResetStageInfo();
    // The rank screen opened from here comes back to the stage popup.
    YkScene_Rank::ShowLobbyStageSelect = [] {
        // The lobby is looked up when the hook runs instead of being captured here, so the hook
        // holds no pointer to a lobby that may be gone.
        if (YkScene_Lobby* lobby = Instance()) Show(lobby->Setting.Popup_StageSelect, true);
    };
}

void YkScene_Lobby::Start() {
    // A stage above 0 taken from the address makes OnClick_GradeSelect go straight to the
    // sub-stages.
    YkNetDataCenter::Stage = KUtil::GetStageInUrl();
}

void YkScene_Lobby::OnEnable() {
    if (KSoundManager* sound = KSoundManager::Instance()) sound->PlayBGM(YkBase::LobbyBGMName, true, false);
    KScene::OnEnable();
    // This is what frees the guard after OnClick_SubStageSelect, which takes it and schedules
    // nothing to release it.
    _isSelect = false;
}

void YkScene_Lobby::OnDisable() {
    Setting.closePopups();
    KScene::OnDisable();
}

void YkScene_Lobby::OnDestroy() {
    // If another lobby's Awake has already taken over, the instance and the rank hook belong to it
    // and must stay.
    if (s_instance.Get() == this) {
        s_instance.Reset();
        YkScene_Rank::ShowLobbyStageSelect = nullptr;
    }
}

// Tests and takes the guard in one step: the first click gets true, and later ones get false until
// scheduleSecond's callback or OnEnable clears it. A caller that gets true must see to one of the
// two.
bool YkScene_Lobby::beginSelect() {
    if (_isSelect) return false;
    _isSelect = true;
    return true;
}

// Runs the second half of a choice after SelectDelay. The callback holds a reference that is
// tested when it fires, so if the lobby is gone by then the step is dropped.
void YkScene_Lobby::scheduleSecond(std::function<void(YkScene_Lobby&)> second) {
    engine::Ref<YkScene_Lobby> self(this);
    KScheduler::Instance().Schedule(SelectDelay, [self, second = std::move(second)] {
        if (YkScene_Lobby* lobby = self.Get()) {
            // Released before the step runs, so the popup it opens can take a choice at once.
            lobby->_isSelect = false;
            second(*lobby);
        }
    });
}

// Works from the data centre's Grade and Stage, so both must be set before the call. A value out
// of range returns early and leaves the slots and title as they were.
void YkScene_Lobby::FillSubStages() {
    const auto grade = static_cast<size_t>(YkNetDataCenter::Grade);
    const int32_t stage = YkNetDataCenter::Stage;
    if (grade >= YkNetDataCenter::StageInfos.size() || stage < 1 || stage > YkNetDataCenter::MaxStage) return;
    // The grade is the index itself while stages count from 1: grade 4, stage 2 reads
    // StageInfos[4][1] and gives the title "4학년 2단계".
    const auto& row = YkNetDataCenter::StageInfos[grade][static_cast<size_t>(stage - 1)];
    // The slot's number also indexes the row, so there must be no more slots than the row has
    // entries.
    for (size_t i = 0; i < SubStage.StageInfos.size(); ++i)
        if (YkSubStageInfo* info = SubStage.StageInfos[i].Get()) info->InitInfo(row[i].get());
    if (engine::Text* title = SubStage.StageTitle.Get())
        title->SetText(std::to_string(static_cast<int32_t>(YkNetDataCenter::Grade)) + "학년 " + std::to_string(stage) +
                       "단계");
}

// ---- information, rank, coming soon, quit ----

void YkScene_Lobby::OnClick_OpenInfomation() {
    Click();
    engine::SceneObject* popup = Setting.Popup_Infomation.Get();
    // An open popup is left alone, so a second click does not run Init again.
    if (!popup || popup->ActiveSelf()) return;
    // Init comes before activation, so the popup is prepared by the time it appears.
    if (auto* info = popup->GetComponent<YkInformation>()) info->Init();
    popup->SetActive(true);
}

void YkScene_Lobby::OnClick_InfoClose() {
    Click();
    Show(Setting.Popup_Infomation, false);
}

void YkScene_Lobby::Onclick_OpenRank() {
    Click();
    YkRoot* root = YkRoot::Instance();
    KScene* rank = root ? root->Scene_Rank() : nullptr;
    if (!rank) {
        KLogger::WriteWarning("Scene_Rank is null!");
        return;
    }
    // The rank scene is switched on before its buttons are set up, and the lobby stays active
    // beneath it. OnBackKey relies on that when it looks for the rank screen.
    rank->GetSceneObject()->SetActive(true);
    if (auto* screen = dynamic_cast<IYkRankScreen*>(rank)) screen->initButton(true);
}

void YkScene_Lobby::OnClick_EndGame() {
    Click();
    engine::Application::Quit();
}

void YkScene_Lobby::OnClick_ComingSoon(bool isOpen) {
    Click();
    Show(Setting.Popup_ComingSoon, isOpen);
}

// ---- the start, sign-in and guest ----

void YkScene_Lobby::login() {
    // When a login hook is installed it takes over the whole sign-in, and the popups below are not
    // touched.
    if (Session.Login) {
        Session.Login();
        return;
    }
    // No school service: say so, and open the sign-in popup, whose guest button is the way in.
    Show(Setting.Popup_Login, true);
    if (PopupManager* popup = PopupManager::Instance())
        popup->PopupOpen(false, NoServerMessage, [] {
            // Looked up again because this runs later, when the message is answered.
            if (PopupManager* p = PopupManager::Instance()) p->ClosePopup();
        });
}

void YkScene_Lobby::OnClick_GameStart() {
    // An IsLogin hook that is not installed counts as not signed in.
    const bool loggedIn = Session.IsLogin && Session.IsLogin();
    // A guest plays without the school service.
    if (!loggedIn && !YkNetDataCenter::IsGuest) {
        login();
        return;
    }
    LoginInfo.Reset();
    // The tutorial is offered on the first start that gets this far; the flag then makes later
    // starts skip it.
    if (!_skipTutorial) {
        Show(Setting.Popup_Tutorial, true);
        _skipTutorial = true;
    }
    // Opened in either case, so on a first start the grade popup is already waiting behind the
    // tutorial.
    Show(Setting.Popup_GradeSelect, true);
    Click();
}

void YkScene_Lobby::OnClick_Login() {
    engine::Log::Info("OnClick_Login");
    YkNetDataCenter::User.UserID = LoginInfo.Id ? LoginInfo.Id->GetText() : std::string();
    YkNetDataCenter::User.Password = LoginInfo.Password ? LoginInfo.Password->GetText() : std::string();
    YkNetDataCenter::IsGuest = false;
}

void YkScene_Lobby::OnClick_GuestLogin() {
    // A hook that returns true has dealt with the guest itself. With no hook, or one that returns
    // false, the lobby goes on alone.
    if (Session.GuestLogin && Session.GuestLogin()) {
        Click();
        return;
    }
    // From now on OnClick_GameStart lets this player through without asking for a sign-in.
    YkNetDataCenter::IsGuest = true;
    Show(Setting.Popup_Login, false);
    Show(Setting.Popup_GradeSelect, true);
    Click();
}

void YkScene_Lobby::OnClick_ChangePasswordContentType(bool useChange) {
    // A call with false is ignored; each call with true flips the field between masked and
    // readable.
    if (!useChange) return;
    using eContentType = engine::InputField::eContentType;
    LoginInfo.SetPasswordContentType(
        LoginInfo.PasswordContentType() == eContentType::Password ? eContentType::Standard : eContentType::Password);
}

void YkScene_Lobby::OnClick_SignUp() {
    engine::Log::Info("OnClick_SignUp");
}

void YkScene_Lobby::OnClick_FindUserInfo() {
    engine::Log::Info("OnClick_FindUserInfo");
}

// ---- grade, stage and sub-stage ----

void YkScene_Lobby::OnClick_GradeSelect(int32_t grade) {
    Click();
    // The click sounds even when the guard refuses the choice.
    if (!beginSelect()) return;
    // A grade outside 3 to 6, such as 2 or 7, becomes Es3. It is stored at once, and the guard
    // keeps another choice from replacing it before the delayed step reads it.
    YkNetDataCenter::Grade = grade >= 3 && grade <= 6 ? static_cast<eGrade>(grade) : eGrade::Es3;
    scheduleSecond([](YkScene_Lobby& lobby) {
        Show(lobby.Setting.Popup_GradeSelect, false);
        // The stage is already known here, from the address or an earlier choice, so the stage
        // popup is skipped. The slots are filled before they are shown.
        if (YkNetDataCenter::Stage > 0) {
            lobby.FillSubStages();
            Show(lobby.Setting.Popup_SubStageSelect, true);
        } else {
            Show(lobby.Setting.Popup_StageSelect, true);
        }
    });
}

void YkScene_Lobby::OnClick_LobbyBack() {
    Click();
    // Closes at once, without the guard or the delay the other back buttons use.
    Show(Setting.Popup_StageSelect, false);
}

void YkScene_Lobby::OnClick_StageSelect(int32_t stage) {
    Click();
    if (!beginSelect()) return;
    YkNetDataCenter::Stage = stage;
    // Filled before the delay, so the sub-stage popup is complete when it opens.
    FillSubStages();
    scheduleSecond([](YkScene_Lobby& lobby) {
        Show(lobby.Setting.Popup_StageSelect, false);
        Show(lobby.Setting.Popup_SubStageSelect, true);
    });
}

void YkScene_Lobby::OnClick_GradeSelectBack() {
    Click();
    if (!beginSelect()) return;
    scheduleSecond([](YkScene_Lobby& lobby) {
        Show(lobby.Setting.Popup_StageSelect, false);
        if (!Shown(lobby.Setting.Popup_GradeSelect)) {
            // Without this reset the next grade choice would find a stage above 0 and skip the
            // stage popup.
            YkNetDataCenter::Stage = 0;
            Show(lobby.Setting.Popup_GradeSelect, true);
        } else if (lobby.isLoginFirst) {
            YkNetDataCenter::Stage = 0;
            lobby.isLoginFirst = false;
        }
    });
}

void YkScene_Lobby::OnClick_StageSelectBack() {
    Click();
    if (!beginSelect()) return;
    // Stage keeps its number here; picking another stage overwrites it, and going back to the
    // grades can clear it.
    scheduleSecond([](YkScene_Lobby& lobby) {
        Show(lobby.Setting.Popup_SubStageSelect, false);
        Show(lobby.Setting.Popup_StageSelect, true);
    });
}

void YkScene_Lobby::OnClick_SubStageSelect(int32_t stage) {
    Click();
    // The guard stays up until the lobby is shown again.
    if (!beginSelect()) return;
    YkNetDataCenter::SubStage = stage;
    // Captures nothing, so it can run at the end of the fade without depending on the lobby.
    const auto toMainGame = [] {
        KSceneManager* manager = KSceneManager::Instance();
        if (!manager) {
            KLogger::WriteError("KSceneManager is null!");
            return;
        }
        engine::Forget(manager->ChangeScene(MainGameSceneName), "The change to the main game");
    };
    KWindowManager* windows = KWindowManager::Instance();
    engine::Image* fade = windows ? windows->_fade_image.Get() : nullptr;
    // With no window manager or fade image the scene changes at once, without a fade.
    if (!fade) {
        toMainGame();
        return;
    }
    // Finishes a fade still running on the image first, so two tweens never drive its alpha
    // together.
    engine::Tweens::Complete(*fade);
    // The change of scene waits for the fade's end, when the image has reached full alpha.
    engine::Tweens::Fade(*fade, 1.0f, FadeDuration).SetEase(engine::eEase::InCirc).OnComplete(toMainGame);
}

// ---- hand-overs ----

void YkScene_Lobby::HideStageSelect() {
    Show(Setting.Popup_StageSelect, false);
}

void YkScene_Lobby::ShowSubStageSelect() {
    // Uses whatever grade and stage are set at this moment, so the caller has to set them first.
    FillSubStages();
    Show(Setting.Popup_SubStageSelect, true);
}

// Several popups can be open at once, so the order of the tests decides: with the tutorial over
// the grade popup the answer is "tutorial". The information and coming-soon popups are not named;
// whatever lies beneath them is reported.
std::string YkScene_Lobby::TopPopupName() const {
    if (Shown(Setting.Popup_Tutorial)) return "tutorial";
    if (Shown(Setting.Popup_SubStageSelect)) return "substage";
    if (Shown(Setting.Popup_StageSelect)) return "stage";
    if (Shown(Setting.Popup_GradeSelect)) return "grade";
    if (Shown(Setting.Popup_Login)) return "login";
    return "lobby";
}

// Closes one layer per key press, testing from the top layer down. True means the key was used up,
// even where nothing closes; false leaves it to the caller. The message popup and the options come
// before the lobby check, so they close even when there is no active lobby.
bool YkScene_Lobby::OnBackKey() {
    if (PopupManager::HasInstance() && PopupManager::Instance()->IsOpen()) {
        PopupManager::Instance()->ClosePopup();
        return true;
    }
    if (YkOptionManager* options = YkOptionManager::Instance(); options && options->isActive()) {
        options->OnClick_Close();
        return true;
    }
    YkScene_Lobby* lobby = Instance();
    if (!lobby || !lobby->IsActiveAndEnabled()) return false;
    YkRoot* root = YkRoot::Instance();
    // The lobby stays active under the rank screen, so this must come before the lobby's own
    // popups or the key would close one behind it.
    if (auto* rank = dynamic_cast<YkScene_Rank*>(root ? root->Scene_Rank() : nullptr);
        rank && rank->Owner().ActiveSelf()) {
        rank->OnClick_Back();
        return true;
    }
    NSetting& s = lobby->Setting;
    if (Shown(s.Popup_Infomation)) {
        lobby->OnClick_InfoClose();
        return true;
    }
    if (Shown(s.Popup_ComingSoon)) {
        lobby->OnClick_ComingSoon(false);
        return true;
    }
    // The tutorial's question stays until it is answered: its cancel is the way out.
    if (Shown(s.Popup_Tutorial)) return true;
    // These steps go through the back buttons' handlers and so share their guard: a second press
    // within the delay is used up without going back another step.
    if (Shown(s.Popup_SubStageSelect)) {
        lobby->OnClick_StageSelectBack();
        return true;
    }
    if (Shown(s.Popup_StageSelect)) {
        lobby->OnClick_GradeSelectBack();
        return true;
    }
    // Closed directly and at once, with no guard or delay, which leaves the bare lobby or the
    // sign-in popup beneath.
    if (Shown(s.Popup_GradeSelect)) {
        Click();
        Show(s.Popup_GradeSelect, false);
        return true;
    }
    if (Shown(s.Popup_Login)) {
        Click();
        Show(s.Popup_Login, false);
        return true;
    }
    return false;
}

}  // namespace K7v::Yolkara
