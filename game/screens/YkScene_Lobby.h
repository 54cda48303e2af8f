// The lobby: the game's first screen. From it the pupil signs in or plays as a guest, reads their
// information, opens the rank screen, and picks grade, stage and sub-stage through popups; the
// chosen sub-stage fades into the main game. Selection steps are guarded for 0.3 s so that a
// second tap cannot start a second step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "framework/runtime/KScene.h"
#include "framework/runtime/KTypeName.h"
#include "game/stage/YkResultScreens.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace K7v::Yolkara {

class YkSubStageInfo;

class YkScene_Lobby : public KScene, public IYkLobbyScreen {
public:
    struct NSetting {
        engine::Ref<engine::SceneObject> Popup_Login;
        engine::Ref<engine::SceneObject> Popup_GradeSelect;
        engine::Ref<engine::SceneObject> Popup_StageSelect;
        engine::Ref<engine::SceneObject> Popup_SubStageSelect;
        engine::Ref<engine::SceneObject> Popup_Infomation;
        engine::Ref<engine::SceneObject> Popup_ComingSoon;
        engine::Ref<engine::SceneObject> Popup_Tutorial;  // none once the tutorial was cancelled

        void closePopups();
    };

    struct NLoginInfo {
        engine::Ref<engine::InputField> Id;
        engine::Ref<engine::InputField> Password;

        // Masked password or plain text. The field itself holds it, so that the login panel's
        // show-password button and this toggle are one switch.
        engine::InputField::eContentType PasswordContentType() const;
        void SetPasswordContentType(engine::InputField::eContentType type);
        void Reset();
    };

    struct NSubStage {
        engine::Ref<engine::Text> StageTitle;
        std::array<engine::Ref<YkSubStageInfo>, 9> StageInfos;
    };

    // The school session: whether the pupil is signed in, and the sign-in it starts. Until a
    // school service is configured both are empty, and the start button says so.
    struct NSession {
        std::function<bool()> IsLogin;
        std::function<void()> Login;
        // The guest button on the service's guest account; false leaves the guest to this device.
        std::function<bool()> GuestLogin;
    };
    static inline NSession Session;
    static inline const std::string NoServerMessage = "학교 서버가 설정되지 않았습니다. 게스트로 플레이해 주세요.";

    static YkScene_Lobby* Instance() { return s_instance.Get(); }

    static constexpr float SelectDelay = 0.3f;
    static constexpr float FadeDuration = 1.0f;

    NSetting Setting;
    NLoginInfo LoginInfo;
    NSubStage SubStage;
    bool isLoginFirst = false;

    bool IsSelect() const { return _isSelect; }
    bool SkipTutorial() const { return _skipTutorial; }
    void SetSkipTutorial(bool skip) { _skipTutorial = skip; }

    void OnClick_OpenInfomation();
    void OnClick_InfoClose();
    void Onclick_OpenRank();
    void OnClick_GameStart();
    void OnClick_EndGame();
    void OnClick_ComingSoon(bool isOpen);
    void OnClick_GradeSelect(int32_t grade);
    void OnClick_LobbyBack();
    void OnClick_StageSelect(int32_t stage);
    void OnClick_SubStageSelect(int32_t stage);
    void OnClick_GradeSelectBack();
    void OnClick_StageSelectBack();
    void OnClick_Login();
    void OnClick_GuestLogin();
    void OnClick_ChangePasswordContentType(bool useChange);
    void OnClick_SignUp();
    void OnClick_FindUserInfo();

    // Fills the nine sub-stage buttons from the catalogue of the current grade and stage.
    void FillSubStages();

    // IYkLobbyScreen: the stage hands the pupil back.
    void HideStageSelect() override;
    void ShowSubStageSelect() override;

    // The back key (Escape): closes the message popup, the options or the lobby's top popup,
    // taking the same step as that popup's back button. False when nothing was open there.
    static bool OnBackKey();

    // The popup a pupil sees on top now, by name: "login", "grade", "stage", "substage",
    // "tutorial", or "lobby" for the first page.
    std::string TopPopupName() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Runs `first` now and `second` SelectDelay later, unless a step is already running.
    bool beginSelect();
    void scheduleSecond(std::function<void(YkScene_Lobby&)> second);
    void login();

    static inline engine::Ref<YkScene_Lobby> s_instance;
    bool _isSelect = false;
    bool _skipTutorial = false;
};

}  // namespace K7v::Yolkara

K7V_TYPE_NAME(K7v::Yolkara::YkScene_Lobby, "K7v.Yolkara.YkScene_Lobby")
