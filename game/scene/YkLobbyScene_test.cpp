// The lobby as built and tapped on a drawn screen: the 0.3 s guard of the selection steps, the
// grade a stray value picks, locked and starred sub-stage buttons, the sign-in without a school
// service, the message popup's kept callbacks, and the back key closing the top popup.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/assets/ContentFolders.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkGameSceneBuilder.h"
#include "game/scene/YkLobbyBot.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/screens/PopupManager.h"
#include "game/screens/YkOptionManager.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/screens/YkSubStageInfo.h"
#include "game/server/LogInPanel.h"
#include "game/stage/YkBase.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Each test gets a freshly built lobby, drawn offscreen, and begins at the sign-in screen. Tests
// mostly act by tapping real positions, then read the result from YkLobbyBot::VisibleScreen, the
// static YkNetDataCenter fields and the lobby's own objects.
class LobbySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so TearDown must
        // cope with a half-finished setup.
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        KUtil::SeedRandom(3);
        // Quizzes is static and outlives a single test, so it is emptied before the scene is built
        // with its questions.
        YkNetDataCenter::Quizzes.clear();
        scene = YkGameSceneBuilder::Build(scenetest::ShippedQuestions());
        lobby = scene.Lobby;
        std::string error;
        renderer = engine::SdlRenderer::Offscreen(960, 540, error);
        ASSERT_TRUE(renderer) << error;
        // The render system is handed a raw pointer while the fixture keeps ownership, so TearDown
        // has to take it back before the renderer is destroyed.
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        // Counts effect sounds by name; a name not heard yet starts from zero. The lambda captures
        // the fixture, so it must not stay installed after the test.
        YkBase::OnEffectSound = [this](const std::string& name, float) { ++sounds[name]; };
        world.Tick();
        world.Tick();
        ASSERT_EQ(YkLobbyBot::VisibleScreen(), "login");
    }
    void TearDown() override {
        YkBase::OnEffectSound = nullptr;
        // Session is static too, and a test may store a lambda in it that refers to its own local
        // variables. Resetting it keeps the next test from calling into a dead frame.
        YkScene_Lobby::Session = {};
        engine::UiRenderSystem::Current().SetRenderer(nullptr);
    }

    // Paths start at the lobby's own object, so things on other canvases, such as the message
    // popup, are not reached through here. Callers must check for null.
    engine::SceneObject* Find(const std::string& path) { return lobby->Owner().Find(path); }
    // A tap at the middle of a UI object, as a finger makes it.
    void Tap(const std::string& path) {
        // ASSERT_NE leaves only this helper: a wrong path marks the test failed, yet the test
        // carries on with its next line.
        engine::SceneObject* obj = Find(path);
        ASSERT_NE(obj, nullptr) << path;
        const engine::Vector2 p = obj->GetRectTransform()->WorldRect().Center();
        auto& events = engine::EventSystem::Current();
        // Down and up share one pointer id and one point, so they form a single press. Going
        // through the event system rather than calling a handler lets a locked button refuse the
        // tap.
        events.PointerDown(-1, p);
        events.PointerUp(-1, p);
        world.Tick();
    }
    // Needs the sign-in popup to be open. Its one tap also counts as a button click in the sounds
    // map.
    void ToGrades() {
        Tap("Popup_Login/Panel/GuestButton");
        ASSERT_EQ(YkLobbyBot::VisibleScreen(), "grade");
    }

    // Members are destroyed in reverse order, so the world, declared first, outlives the renderer.
    yktest::World world{3};
    YkGameScene scene;
    YkScene_Lobby* lobby = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
    std::map<std::string, int> sounds;
};

TEST_F(LobbySceneTest, ASecondGradeTapWithinTheGuardIsIgnored) {
    ToGrades();
    Tap("Popup_GradeSelect/Panel/Grade5");
    // 0.1 s is inside the 0.3 s guard, so the Grade6 tap lands while the Grade5 step is still
    // running.
    world.Advance(0.1);
    Tap("Popup_GradeSelect/Panel/Grade6");
    EXPECT_EQ(YkNetDataCenter::Grade, eGrade::Es5);
    // Three clicks: the guest button in ToGrades, Grade5, and the ignored Grade6.
    EXPECT_EQ(sounds["ButtonClick"], 3) << "each tap clicks, guarded or not";
    // Together with the earlier 0.1 s this makes at least 0.4 s, past the guard, so the first
    // choice has gone through and IsSelect has dropped.
    world.Advance(0.3);
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "stage");
    EXPECT_EQ(YkNetDataCenter::Grade, eGrade::Es5);
    EXPECT_FALSE(lobby->IsSelect());
}

TEST_F(LobbySceneTest, AGradeOutsideThreeToSixSelectsThree) {
    // Two values below the range and one above it.
    for (int32_t grade : {1, 2, 7}) {
        lobby->OnClick_GradeSelect(grade);
        EXPECT_EQ(YkNetDataCenter::Grade, eGrade::Es3) << grade;
        // Outlasts the 0.3 s guard. Without the wait the next call would be ignored, and the check
        // would still pass on the grade left by the previous round.
        world.Advance(0.35);
    }
}

TEST_F(LobbySceneTest, ALockedSubStageCannotBePressedAndStarsShowWhatWasEarned) {
    ToGrades();
    // The first index is the grade itself, the second counts stages from zero: [4][1] is grade 4,
    // stage 2, as the title checked below confirms. The row is changed before the popup opens, so
    // the popup shows these values.
    auto& row = YkNetDataCenter::StageInfos[4][1];
    row[0]->StarCount = 2;
    row[1]->IsLock = false;
    Tap("Popup_GradeSelect/Panel/Grade4");
    world.Advance(0.35);
    Tap("Popup_StageSelect/Panel/Stage2");
    world.Advance(0.35);
    ASSERT_EQ(YkLobbyBot::VisibleScreen(), "substage");
    EXPECT_EQ(lobby->SubStage.StageTitle->GetText(), "4학년 2단계");

    YkSubStageInfo* first = lobby->SubStage.StageInfos[0].Get();
    EXPECT_EQ(first->StarImages[0]->Color().b, 1.0f);
    EXPECT_EQ(first->StarImages[1]->Color().b, 1.0f);
    // Two stars were earned, so the third image keeps the default colour.
    EXPECT_EQ(first->StarImages[2]->Color().b, YkSubStageInfo::DefaultStarColor.b);
    EXPECT_EQ(first->StarImages[2]->Color().a, YkSubStageInfo::DefaultStarColor.a);
    EXPECT_FALSE(first->LockMark->ActiveSelf());
    EXPECT_FALSE(lobby->SubStage.StageInfos[1]->LockMark->ActiveSelf());
    EXPECT_TRUE(lobby->SubStage.StageInfos[2]->LockMark->ActiveSelf());

    Tap("Popup_SubStageSelect/Panel/SubStage3");
    EXPECT_FALSE(lobby->IsSelect()) << "a locked sub-stage takes no tap";
    EXPECT_EQ(YkNetDataCenter::SubStage, 0);
    Tap("Popup_SubStageSelect/Panel/SubStage2");
    EXPECT_TRUE(lobby->IsSelect());
    // SubStage counts from one, while StageInfos counts from zero: button SubStage2 is
    // StageInfos[1] and stores 2.
    EXPECT_EQ(YkNetDataCenter::SubStage, 2);
    // Until the lobby is shown again, no other choice goes through.
    Tap("Popup_SubStageSelect/Panel/SubStage1");
    // Sub-stage 1 is not locked, so it is the choice already under way that refuses this tap.
    EXPECT_EQ(YkNetDataCenter::SubStage, 2);
    world.Advance(1.2);
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "game");
}

TEST_F(LobbySceneTest, WithoutASchoolServiceTheStartButtonSaysSoAndTheGuestPathLeadsOn) {
    Tap("Popup_Login/Panel/CloseButton");
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "lobby");
    Tap("StartButton");
    PopupManager* popup = PopupManager::Instance();
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->message->GetText(), YkScene_Lobby::NoServerMessage);
    EXPECT_FALSE(popup->cancelButton->ActiveSelf());
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "login") << "the sign-in, with its guest button, is open beneath";
    // The popup lies outside the lobby's object tree, so Tap cannot find its button and the press
    // is made by hand.
    engine::SceneObject* confirm = popup->popupBox->Find("Panel/ConfirmButton");
    ASSERT_NE(confirm, nullptr);
    const engine::Vector2 p = confirm->GetRectTransform()->WorldRect().Center();
    engine::EventSystem::Current().PointerDown(-1, p);
    engine::EventSystem::Current().PointerUp(-1, p);
    world.Tick();
    // Here the tap also closes the box. PopupManager::ConfirmButton by itself leaves it open, as
    // the last test shows.
    EXPECT_FALSE(popup->IsOpen());
    ToGrades();
    EXPECT_TRUE(YkNetDataCenter::IsGuest);
}

TEST_F(LobbySceneTest, TheSignInTakesTheTypedTextsAndThePasswordToggleShowsThem) {
    lobby->LoginInfo.Id->SetText("pupil7");
    lobby->LoginInfo.Password->SetText("secret");
    EXPECT_EQ(lobby->LoginInfo.Password->DisplayText(), "******");
    Tap("Popup_Login/Panel/ShowPassword");
    EXPECT_EQ(lobby->LoginInfo.Password->DisplayText(), "secret");
    // The argument says whether to switch, not which state to take: true flips the masking, false
    // leaves it as it is.
    lobby->OnClick_ChangePasswordContentType(false);
    EXPECT_EQ(lobby->LoginInfo.Password->DisplayText(), "secret") << "false changes nothing";
    bool asked = false;
    YkScene_Lobby::Session.Login = [&asked] { asked = true; };
    Tap("Popup_Login/Panel/LoginButton");
    EXPECT_EQ(YkNetDataCenter::User.UserID, "pupil7");
    EXPECT_EQ(YkNetDataCenter::User.Password, "secret");
    EXPECT_FALSE(YkNetDataCenter::IsGuest);
    EXPECT_TRUE(asked) << "the start asks the school session";
    YkScene_Lobby::Session.IsLogin = [] { return true; };
    lobby->OnClick_GameStart();
    EXPECT_EQ(lobby->LoginInfo.Id->GetText(), "") << "the typed texts are cleared";
    EXPECT_EQ(lobby->LoginInfo.Password->ContentType(), engine::InputField::eContentType::Password);
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "tutorial") << "the first start offers the tutorial";
    // Both popups are active at once, and VisibleScreen names the upper one, the tutorial.
    EXPECT_TRUE(lobby->Setting.Popup_GradeSelect->ActiveSelf()) << "over the grade popup";
    lobby->Setting.Popup_Tutorial->SetActive(false);
    lobby->OnClick_GameStart();
    EXPECT_FALSE(lobby->Setting.Popup_Tutorial->ActiveSelf()) << "offered once";
}

// The eye button of the login panel and the lobby's own toggle switch one state: a switch by
// either is seen by both, and one tap always turns the field the other way.
TEST_F(LobbySceneTest, ThePanelsShowPasswordAndTheLobbysToggleAreOneSwitch) {
    using eContentType = engine::InputField::eContentType;
    // The panel and LoginInfo are read side by side from here on, to show that they report the
    // same state after every switch.
    auto* panel = lobby->Setting.Popup_Login->GetComponent<LogInPanel>();
    ASSERT_NE(panel, nullptr);
    engine::InputField* password = lobby->LoginInfo.Password.Get();
    Tap("Popup_Login/Panel/ShowPassword");
    EXPECT_EQ(password->ContentType(), eContentType::Password) << "an empty field stays masked";
    EXPECT_FALSE(panel->isViewPW());

    // The toggle had no effect on the empty field, so text has to be there before the next tap can
    // reveal it.
    password->SetText("secret");
    Tap("Popup_Login/Panel/ShowPassword");
    EXPECT_EQ(password->DisplayText(), "secret");
    EXPECT_TRUE(panel->isViewPW());
    EXPECT_EQ(lobby->LoginInfo.PasswordContentType(), eContentType::Standard);

    lobby->OnClick_ChangePasswordContentType(true);
    EXPECT_EQ(password->DisplayText(), "******");
    EXPECT_FALSE(panel->isViewPW()) << "the panel sees the lobby's switch";
    // If the panel kept a flag of its own, it would still think the password was shown, and this
    // tap would only bring that flag back in line.
    Tap("Popup_Login/Panel/ShowPassword");
    EXPECT_EQ(password->DisplayText(), "secret") << "one tap shows it again, not two";

    // The password is showing at this point, so the reset has a state to undo.
    lobby->LoginInfo.Reset();
    EXPECT_FALSE(panel->isViewPW());
    password->SetText("secret");
    EXPECT_EQ(password->DisplayText(), "******") << "a reset masks the next password";
}

TEST_F(LobbySceneTest, TheBackKeyClosesTheTopPopupOneStepAtATime) {
    ToGrades();
    Tap("Popup_GradeSelect/Panel/Grade3");
    world.Advance(0.35);
    ASSERT_EQ(YkLobbyBot::VisibleScreen(), "stage");
    EXPECT_TRUE(YkScene_Lobby::OnBackKey());
    // Going back from the stage popup is given the same wait as going forward; the later steps
    // back are checked at once.
    world.Advance(0.35);
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "grade");
    scene.Options->OnClick_Open();
    EXPECT_TRUE(YkScene_Lobby::OnBackKey());
    EXPECT_FALSE(scene.Options->isActive()) << "the options close first";
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "grade");
    EXPECT_TRUE(YkScene_Lobby::OnBackKey());
    EXPECT_EQ(YkLobbyBot::VisibleScreen(), "lobby");
    // The return value tells the caller whether the key was used: true when something was closed,
    // false when nothing was open.
    EXPECT_FALSE(YkScene_Lobby::OnBackKey()) << "nothing left: the window may close";
}

TEST(PopupManagerTest, ASecondOpenIsDroppedAndAMissingCallbackKeepsTheStoredOne) {
    yktest::World world;
    PopupManager* popup = nullptr;
    engine::SceneObject* box = nullptr;
    engine::SceneObject* cancel = nullptr;
    engine::Text* message = nullptr;
    {
        // Set before it wakes, as in the scene: waking hides the box.
        engine::BuildScope build;
        engine::SceneObject* holder = engine::CreateUIObject("PopupManager");
        box = engine::CreateUIObject("Box", holder);
        cancel = engine::CreateUIObject("Cancel", box);
        message = engine::CreateUIObject("Message", box)->AddComponent<engine::Text>();
        popup = holder->AddComponent<PopupManager>();
        popup->popupBox = box;
        popup->cancelButton = cancel;
        popup->message = message;
    }
    // The instance is available once the build scope has ended and the component has woken.
    ASSERT_EQ(PopupManager::Instance(), popup);
    EXPECT_FALSE(box->ActiveSelf());
    int confirmed = 0, cancelled = 0, other = 0;
    popup->PopupOpen(
        true, "하나", [&] { ++confirmed; }, [&] { ++cancelled; });
    EXPECT_TRUE(box->ActiveSelf());
    EXPECT_TRUE(cancel->ActiveSelf());
    popup->PopupOpen(false, "둘", [&] { ++other; });
    EXPECT_EQ(message->GetText(), "하나") << "dropped while shown";
    popup->ConfirmButton();
    // The first callback ran, so the dropped second open replaced neither the text nor the stored
    // confirm step.
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(box->ActiveSelf()) << "the box stays until closed";
    // Hidden without closing (another screen took it down): a new open without a cancel step
    // keeps the stored one.
    box->SetActive(false);
    popup->PopupOpen(false, "셋", [&] { ++other; });
    EXPECT_EQ(message->GetText(), "셋");
    EXPECT_FALSE(cancel->ActiveSelf());
    popup->ConfirmButton();
    // The cancel button is hidden after this open, so the stored step is reached by calling the
    // method directly.
    popup->CancelButton();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(cancelled, 1) << "the earlier cancel step";
    popup->ClosePopup();
    EXPECT_FALSE(box->ActiveSelf());
    popup->ConfirmButton();
    popup->CancelButton();
    // Each counter stands at one, 1 + 1 + 1 = 3; a callback surviving ClosePopup would have raised
    // the sum.
    EXPECT_EQ(other + cancelled + confirmed, 3) << "closing forgets both";
}

}  // namespace
}  // namespace K7v::Yolkara
