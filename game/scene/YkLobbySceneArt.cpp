// Building the lobby, its popups, the options panel, the message popup and the splash.
#include "game/scene/YkLobbySceneArt.h"

#include <iterator>
#include <string>
#include <tuple>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RatioFitter.h"
#include "engine/ui/Text.h"
#include "game/scene/YkSceneKit.h"
#include "game/screens/FadeInOutManager.h"
#include "game/screens/PopupManager.h"
#include "game/screens/YkInformation.h"
#include "game/screens/YkOptionManager.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/screens/YkSubStageInfo.h"
#include "game/screens/YkTutorial.h"
#include "game/screens/YkTutorialQuizBlock.h"
#include "game/screens/effects/YkEffectTemplates.h"
#include "game/server/LogInPanel.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkRoot.h"

namespace K7v::Yolkara {
namespace {

using namespace SceneKit;

// Builds the object trees of the lobby, the options panel, the message popup and the splash, and
// wires them as it goes. Helpers make the recurring pieces, such as cards, pills and corner
// buttons; the Build functions place these and store the results in the fields of the owning
// component. The lobby component is added before its pages because they write into it. Order of
// creation is also order of drawing: a later sibling lies over an earlier one. Object names serve
// as paths for the lobby bot and the tests, so renaming one breaks its taps.
constexpr engine::Color Caption{0.78f, 0.74f, 0.88f, 1.0f};
constexpr engine::Color Field{0.10f, 0.08f, 0.15f, 1.0f};
constexpr engine::Color Disabled{0.45f, 0.42f, 0.52f, 1.0f};

// Every lobby button calls through the lobby's Ref, so a button outliving it does nothing.
template <class F>
auto OnLobby(YkScene_Lobby* lobby, F&& f) {
    // The returned handler holds this Ref and its own copy of f, so nothing in it refers to locals
    // of this function. The lobby is looked up at the moment of the press.
    engine::Ref<YkScene_Lobby> ref(lobby);
    return [ref, f = std::forward<F>(f)] {
        if (YkScene_Lobby* l = ref.Get()) f(*l);
    };
}

void Cover(engine::SceneObject* screen) {
    // Has to be the first child a screen gets, so that the rest is drawn over it; BuildLobby and
    // BuildSplash both call Cover before they add their own pictures.
    engine::SceneObject* backdrop = Full("Backdrop", screen);
    AddArt(backdrop, "stage/background", true);
    auto* cover = backdrop->AddComponent<engine::RatioFitter>();
    // Width over height of the reference resolution, so the background keeps its shape in a window
    // of other proportions.
    cover->AspectRatio = engine::Canvas::ReferenceResolution.x / engine::Canvas::ReferenceResolution.y;
}

engine::Text* Label(engine::SceneObject* obj, std::string text, int32_t size, const char* font = engine::Text::BoldFont,
                    engine::Color color = Ink) {
    engine::Text* t = AddText(obj, std::move(text), size);
    t->SetFont(font);
    t->SetColor(color);
    return t;
}

// A pill button with a label; `yolk` for the step forward, plain for the rest.
template <class F>
engine::Button* PillButton(const char* name, engine::SceneObject* parent, float x, float y, float w, float h,
                           const std::string& label, F&& onClick, bool yolk = true, int32_t size = 48) {
    engine::SceneObject* b = Box(name, parent, x, y, w, h);
    engine::Image* image = AddSlicedArt(b, "ui/pill", 40.0f, true);
    image->SetColor(yolk ? Yolk : engine::Color{0.55f, 0.50f, 0.68f, 1.0f});
    Label(Full("Label", b), label, size, engine::Text::ExtraBoldFont,
          yolk ? engine::Color{0.14f, 0.10f, 0.21f, 1.0f} : Ink);
    // Returned for callers that need the object behind the button, such as the tutorial's
    // BlockDescButton and the message popup's cancel button, which take its Owner().
    return AddButton(b, std::forward<F>(onClick));
}

// A popup: the dimmed screen, a framed card and its title; hidden at first.
engine::SceneObject* Popup(const char* name, engine::SceneObject* parent, float w, float h, const std::string& title,
                           engine::SceneObject** cardOut) {
    // The caller gets two objects: this full-screen one, which is shown and hidden, and through
    // cardOut the card on which the contents go. cardOut is written unconditionally and must not
    // be null.
    engine::SceneObject* popup = Full(name, parent);
    AddImage(popup, Shade, true);
    engine::SceneObject* card = Box("Panel", popup, 0.0f, 0.0f, w, h);
    AddSlicedArt(card, "ui/panel", 48.0f, true);
    // Centred on the card's top edge: on a card 760 high it sits at y 380, with half of its 124
    // units above the edge. BuildSubStages finds the heading by the names "Title" and "Word".
    engine::SceneObject* ribbon = Box("Title", card, 0.0f, h * 0.5f, 640.0f, 124.0f);
    AddArt(ribbon, "ui/ribbon_win");
    Label(Box("Word", ribbon, 0.0f, 6.0f, 520.0f, 96.0f), title, 56, engine::Text::ExtraBoldFont);
    popup->SetActive(false);
    *cardOut = card;
    return popup;
}

template <class F>
void CloseButton(engine::SceneObject* card, float w, float h, F&& onClick) {
    // Overhangs the card's top right corner a little: with w 1080 the centre is at 500 and the
    // right edge at 552, 12 beyond the card's 540.
    engine::SceneObject* b = Box("CloseButton", card, w * 0.5f - 40.0f, h * 0.5f - 40.0f, 104.0f, 104.0f);
    AddArt(b, "ui/button_close", true);
    AddButton(b, std::forward<F>(onClick));
}

template <class F>
void BackButton(engine::SceneObject* card, float w, float h, F&& onClick) {
    // The mirror image of CloseButton, over the top left corner: with w 1300 the centre is at x
    // -610.
    engine::SceneObject* b = Box("BackButton", card, -w * 0.5f + 40.0f, h * 0.5f - 40.0f, 104.0f, 104.0f);
    AddArt(b, "ui/button_back", true);
    AddButton(b, std::forward<F>(onClick));
}

engine::InputField* TextField(const char* name, engine::SceneObject* parent, float y, const std::string& hint) {
    // Set 20 to the left to leave room for the eye button: the field ends at x 360, and the eye,
    // 100 wide around 430, begins at 380.
    engine::SceneObject* obj = Box(name, parent, -20.0f, y, 760.0f, 100.0f);
    AddSlicedArt(obj, "ui/inset", 24.0f, true)->SetColor(Field);
    engine::Text* text = Label(Box("Text", obj, 0.0f, 0.0f, 700.0f, 80.0f), "", 44, engine::Text::DefaultFont);
    text->SetAlignment(engine::eTextAnchor::MiddleLeft);
    // The same box and alignment as the typed text, so the hint stands where the first letters
    // will appear.
    engine::Text* placeholder =
        Label(Box("Placeholder", obj, 0.0f, 0.0f, 700.0f, 80.0f), hint, 40, engine::Text::DefaultFont, Disabled);
    placeholder->SetAlignment(engine::eTextAnchor::MiddleLeft);
    auto* field = obj->AddComponent<engine::InputField>();
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    // The id and the password are both made here, so the limit holds for the two of them.
    field->SetCharacterLimit(32);
    return field;
}

void BuildFirstPage(YkScene_Lobby* lobby, engine::SceneObject* screen) {
    engine::SceneObject* logo = Box("Logo", screen, 0.0f, 250.0f, 1100.0f, 300.0f);
    Label(Box("Title", logo, 0.0f, 40.0f, 1100.0f, 220.0f), "욜카라", 200, engine::Text::ExtraBoldFont, Yolk);
    Label(Box("Subtitle", logo, 0.0f, -120.0f, 1100.0f, 80.0f), "식과 답의 짝을 찾아 알을 깨워요", 52,
          engine::Text::BoldFont, Caption);
    AddArt(Box("Egg", screen, -640.0f, 140.0f, 256.0f, 320.0f), "egg/egg_yellow_whole");
    AddArt(Box("Dino", screen, 650.0f, 120.0f, 320.0f, 320.0f), "egg/dino_green");
    // This page lies directly on the screen and not in a popup, so it stays in place behind the
    // popups that open over it.
    PillButton("StartButton", screen, 0.0f, -120.0f, 560.0f, 150.0f, "게임 시작",
               OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_GameStart(); }), true, 64);

    // The row along the bottom: information, rank, options, the shop that is coming, and quit.
    struct Entry {
        const char* Name;
        const char* Art;
        const char* Word;
    };
    const Entry entries[] = {{"InfoButton", "ui/button_info", "내 정보"},
                             {"RankButton", "ui/button_rank", "순위"},
                             {"OptionButton", "ui/button_option", "설정"},
                             {"ShopButton", "ui/button_shop", "상점"},
                             {"QuitButton", "ui/button_exit", "종료"}};
    // The five buttons are centred on the screen, at x -560, -280, 0, 280 and 560. The loop's
    // bound and the switch below follow the order of the table, so a new entry has to be added in
    // all three places; otherwise it would be left out or quit the game.
    for (int32_t i = 0; i < 5; ++i) {
        const Entry& e = entries[i];
        engine::SceneObject* b = Box(e.Name, screen, -560.0f + 280.0f * static_cast<float>(i), -370.0f, 200.0f, 200.0f);
        // Draws nothing, but gives the button a tappable area that takes in both the icon and the
        // word under it.
        AddImage(b, Clear, true);
        AddArt(Box("Icon", b, 0.0f, 24.0f, 128.0f, 128.0f), e.Art);
        Label(Box("Word", b, 0.0f, -76.0f, 220.0f, 56.0f), e.Word, 40);
        switch (i) {
            case 0:
                AddButton(b, OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_OpenInfomation(); }));
                break;
            case 1:
                AddButton(b, OnLobby(lobby, [](YkScene_Lobby& l) { l.Onclick_OpenRank(); }));
                break;
            case 2:
                // The options panel has a canvas of its own and is built after the lobby, so there
                // is no pointer to capture yet; the manager is looked up when the button is
                // pressed.
                AddButton(b, [] {
                    if (YkOptionManager* options = YkOptionManager::Instance()) options->OnClick_Open();
                });
                break;
            case 3:
                AddButton(b, OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_ComingSoon(true); }));
                break;
            default:
                AddButton(b, OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_EndGame(); }));
                break;
        }
    }
}

void BuildLogin(YkScene_Lobby* lobby, engine::SceneObject* screen) {
    constexpr float W = 1080.0f, H = 760.0f;
    engine::SceneObject* card = nullptr;
    engine::SceneObject* popup = Popup("Popup_Login", screen, W, H, "로그인", &card);
    lobby->Setting.Popup_Login = popup;
    // Closing needs nothing from the lobby: the popup is hidden and the first page behind it
    // shows. The click sound is therefore played here, and the Ref covers a popup that is already
    // gone.
    CloseButton(card, W, H, [ref = engine::Ref<engine::SceneObject>(popup)] {
        YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
        if (engine::SceneObject* p = ref.Get()) p->SetActive(false);
    });
    lobby->LoginInfo.Id = TextField("Id", card, 180.0f, "아이디");
    engine::InputField* password = TextField("Password", card, 50.0f, "비밀번호");
    password->SetContentType(engine::InputField::eContentType::Password);
    lobby->LoginInfo.Password = password;
    engine::SceneObject* eye = Box("ShowPassword", card, 430.0f, 50.0f, 100.0f, 100.0f);
    AddArt(eye, "ui/button_eye", true);
    // Wired by the login panel below: its toggle and the lobby's are one.
    auto* eyeButton = eye->AddComponent<engine::Button>();
    // One press makes two calls, and their order counts: the login takes in what was typed, and
    // the start goes on from there.
    PillButton("LoginButton", card, -230.0f, -150.0f, 420.0f, 120.0f, "로그인", OnLobby(lobby, [](YkScene_Lobby& l) {
                   l.OnClick_Login();
                   l.OnClick_GameStart();
               }));
    PillButton("GuestButton", card, 230.0f, -150.0f, 420.0f, 120.0f, "게스트로 하기",
               OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_GuestLogin(); }), false);
    // The service's refusal, under the fields; hidden until one comes.
    auto* panel = popup->AddComponent<LogInPanel>();
    // The panel and the lobby are given the same two fields, so both work on the same typed text.
    panel->idInput = lobby->LoginInfo.Id;
    panel->passwordInput = lobby->LoginInfo.Password;
    panel->viewPassword = eyeButton;
    // Fits the gap between the password field, which ends at y 0, and the buttons, which begin at
    // -90: the line takes up -15 to -75.
    engine::SceneObject* errorLine = Box("ErrorLine", card, 0.0f, -45.0f, 900.0f, 60.0f);
    panel->errorText = Label(errorLine, "", 34, engine::Text::BoldFont, engine::Color{1.0f, 0.45f, 0.40f, 1.0f});
    panel->errorObject = errorLine;
    errorLine->SetActive(false);
    // The x values line up with the login and guest buttons above. Both tuples must have the same
    // four types, or the list does not compile.
    for (const auto& [name, x, word, signUp] : {std::tuple{"SignUpButton", -230.0f, "회원가입", true},
                                                std::tuple{"FindButton", 230.0f, "아이디·비밀번호 찾기", false}}) {
        engine::SceneObject* b = Box(name, card, x, -270.0f, 420.0f, 70.0f);
        AddImage(b, Clear, true);
        Label(Full("Word", b), word, 36, engine::Text::BoldFont, Caption);
        // The choice is made while building, so the handler itself carries no flag.
        if (signUp)
            AddButton(b, OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_SignUp(); }));
        else
            AddButton(b, OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_FindUserInfo(); }));
    }
}

void BuildGrades(YkScene_Lobby* lobby, engine::SceneObject* screen) {
    constexpr float W = 1400.0f, H = 620.0f;
    engine::SceneObject* card = nullptr;
    engine::SceneObject* popup = Popup("Popup_GradeSelect", screen, W, H, "학년 고르기", &card);
    lobby->Setting.Popup_GradeSelect = popup;
    CloseButton(card, W, H, [ref = engine::Ref<engine::SceneObject>(popup)] {
        YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
        if (engine::SceneObject* p = ref.Get()) p->SetActive(false);
    });
    static constexpr const char* Eggs[] = {"egg/egg_yellow_whole", "egg/egg_green_whole", "egg/egg_blue_whole",
                                           "egg/egg_pink_whole"};
    // The grade is both label and argument, while place and egg count from zero: grade 3 is at x
    // -480 with Eggs[0], grade 6 at 480 with Eggs[3]. Another grade needs another egg in the
    // table.
    for (int32_t g = 3; g <= 6; ++g) {
        const std::string name = "Grade" + std::to_string(g);
        engine::SceneObject* b =
            Box(name.c_str(), card, -480.0f + 320.0f * static_cast<float>(g - 3), -20.0f, 280.0f, 380.0f);
        AddSlicedArt(b, "ui/inset", 24.0f, true);
        AddArt(Box("Egg", b, 0.0f, 50.0f, 160.0f, 200.0f), Eggs[g - 3]);
        Label(Box("Word", b, 0.0f, -130.0f, 260.0f, 80.0f), std::to_string(g) + "학년", 56,
              engine::Text::ExtraBoldFont);
        // The grade is captured by value, as the loop variable is gone by the time the button is
        // pressed.
        AddButton(b, OnLobby(lobby, [g](YkScene_Lobby& l) { l.OnClick_GradeSelect(g); }));
    }
}

void BuildStages(YkScene_Lobby* lobby, engine::SceneObject* screen) {
    constexpr float W = 1300.0f, H = 760.0f;
    engine::SceneObject* card = nullptr;
    engine::SceneObject* popup = Popup("Popup_StageSelect", screen, W, H, "단계 고르기", &card);
    lobby->Setting.Popup_StageSelect = popup;
    BackButton(card, W, H, OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_GradeSelectBack(); }));
    for (int32_t s = 1; s <= 6; ++s) {
        const std::string name = "Stage" + std::to_string(s);
        // Two rows of three, with the column taken from s - 1: stage 5 gives 4 % 3 = 1, the middle
        // column at x 0, and as it is above 3 it goes to the lower row at y -170.
        const float x = -400.0f + 400.0f * static_cast<float>((s - 1) % 3);
        const float y = (s <= 3 ? 130.0f : -170.0f);
        engine::SceneObject* b = Box(name.c_str(), card, x, y, 340.0f, 250.0f);
        AddSlicedArt(b, "ui/inset", 24.0f, true);
        Label(Box("Number", b, 0.0f, 20.0f, 300.0f, 140.0f), std::to_string(s), 110, engine::Text::ExtraBoldFont, Yolk);
        Label(Box("Word", b, 0.0f, -80.0f, 300.0f, 60.0f), "단계", 44);
        AddButton(b, OnLobby(lobby, [s](YkScene_Lobby& l) { l.OnClick_StageSelect(s); }));
    }
}

void BuildSubStages(YkScene_Lobby* lobby, engine::SceneObject* screen) {
    constexpr float W = 1300.0f, H = 940.0f;
    engine::SceneObject* card = nullptr;
    engine::SceneObject* popup = Popup("Popup_SubStageSelect", screen, W, H, "", &card);
    lobby->Setting.Popup_SubStageSelect = popup;
    // The title was passed in empty, and this reference lets the lobby write it once a stage is
    // chosen. The path has to match the names set in Popup, as the result of Find is used without
    // a check.
    lobby->SubStage.StageTitle = card->Find("Title/Word")->GetComponent<engine::Text>();
    BackButton(card, W, H, OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_StageSelectBack(); }));
    for (int32_t s = 1; s <= 9; ++s) {
        const std::string name = "SubStage" + std::to_string(s);
        const float x = -380.0f + 380.0f * static_cast<float>((s - 1) % 3);
        // The row comes from a whole-number division that is done before the cast: for sub-stage
        // 6, 5 / 3 is 1, so y is -40, and the box lands at -80 after the shift below. Its column
        // is 5 % 3 = 2, at x 380.
        const float y = 220.0f - 260.0f * static_cast<float>((s - 1) / 3);
        engine::SceneObject* b = Box(name.c_str(), card, x, y - 40.0f, 330.0f, 230.0f);
        engine::Image* face = AddSlicedArt(b, "ui/inset", 24.0f, true);
        Label(Box("Number", b, 0.0f, 30.0f, 300.0f, 120.0f), std::to_string(s), 96, engine::Text::ExtraBoldFont, Yolk);
        auto* info = b->AddComponent<YkSubStageInfo>();
        engine::Button* button = AddButton(b, OnLobby(lobby, [s](YkScene_Lobby& l) { l.OnClick_SubStageSelect(s); }));
        // Names the inset as the picture on which the button shows its state.
        button->SetTargetGraphic(face);
        info->Button = button;
        // Three stars 70 wide at x -80, 0 and 80, which leaves 10 between neighbours. The index
        // here is the star's place in StarImages.
        for (int32_t i = 0; i < 3; ++i)
            info->StarImages[static_cast<size_t>(i)] =
                AddArt(Box("Star", b, -80.0f + 80.0f * static_cast<float>(i), -70.0f, 70.0f, 70.0f), "ui/star");
        // Added after the number and the stars, so its shade dims them and the padlock stands on
        // top.
        engine::SceneObject* lock = Full("Lock", b);
        AddImage(lock, {0.05f, 0.04f, 0.09f, 0.6f});
        AddArt(Box("Icon", lock, 0.0f, 20.0f, 120.0f, 120.0f), "ui/icon_lock");
        info->LockMark = lock;
        // Stored from zero: sub-stage 1 is at index 0, in step with the catalogue's rows.
        lobby->SubStage.StageInfos[static_cast<size_t>(s - 1)] = info;
    }
}

void BuildInformation(YkScene_Lobby* lobby, engine::SceneObject* screen) {
    constexpr float W = 1100.0f, H = 820.0f;
    engine::SceneObject* card = nullptr;
    engine::SceneObject* popup = Popup("Popup_Infomation", screen, W, H, "내 정보", &card);
    lobby->Setting.Popup_Infomation = popup;
    CloseButton(card, W, H, OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_InfoClose(); }));
    auto* info = popup->AddComponent<YkInformation>();
    // Pairs a heading with the address of the reference that is to receive its value text, so one
    // loop can fill seven different fields. The addresses point into the component just added and
    // are used no later than this function.
    const std::tuple<const char*, engine::Ref<engine::Text>*> rows[] = {
        {"학교", &info->SchoolName},    {"학년", &info->Grade},         {"이름", &info->Name},
        {"번호", &info->Number},        {"선생님", &info->TeacherName}, {"최고 점수", &info->HighScore},
        {"최고 단계", &info->HighLevel}};
    // Rows step down by 84 from 250, so the seventh is at -254, well inside a card that reaches
    // down to -410.
    float y = 250.0f;
    for (const auto& [word, field] : rows) {
        engine::Text* key =
            Label(Box("Key", card, -250.0f, y, 340.0f, 70.0f), word, 42, engine::Text::BoldFont, Caption);
        key->SetAlignment(engine::eTextAnchor::MiddleLeft);
        // Left empty here; YkInformation holds the reference through which the text is set.
        engine::Text* value = Label(Box("Value", card, 170.0f, y, 520.0f, 70.0f), "", 44, engine::Text::ExtraBoldFont);
        value->SetAlignment(engine::eTextAnchor::MiddleLeft);
        *field = value;
        y -= 84.0f;
    }
}

void BuildComingSoon(YkScene_Lobby* lobby, engine::SceneObject* screen) {
    constexpr float W = 900.0f, H = 520.0f;
    engine::SceneObject* card = nullptr;
    engine::SceneObject* popup = Popup("Popup_ComingSoon", screen, W, H, "준비 중", &card);
    lobby->Setting.Popup_ComingSoon = popup;
    Label(Box("Text", card, 0.0f, 40.0f, 800.0f, 160.0f), "곧 만날 수 있어요!\n조금만 기다려 주세요.", 48);
    // The method that opens this popup also closes it: the shop button passes true, this one
    // false.
    PillButton("OkButton", card, 0.0f, -160.0f, 360.0f, 110.0f, "확인",
               OnLobby(lobby, [](YkScene_Lobby& l) { l.OnClick_ComingSoon(false); }));
}

// The example quiz: one pair of equal value among five grade-3 cards, and a wrong pair to try.
struct ExampleBlock {
    const char* Face;
    // Entered by hand and not worked out from Face, so the two must be kept in step: "72 ÷ 8" has
    // to carry 9.
    int32_t Value;
};
// "36 + 18" and "54" are the one pair of equal value; the others are worth 36, 40 and 9. A changed
// card must not bring in a second pair, or the quiz would have two answers.
constexpr ExampleBlock ExampleBlocks[] = {{"36 + 18", 54}, {"9 × 4", 36}, {"40", 40}, {"54", 54}, {"72 ÷ 8", 9}};

constexpr engine::Color BlockTint{66.0f / 255.0f, 56.0f / 255.0f, 82.0f / 255.0f, 1.0f};

void TutorialBlock(YkTutorial* tutorial, engine::SceneObject* parent, float x, float y, const ExampleBlock& e) {
    engine::SceneObject* obj = Box("TutorialBlock", parent, x, y, 250.0f, 194.0f);
    // The tap area lies on the block itself, so it does not depend on which of its faces is
    // showing.
    AddImage(obj, Clear, true);
    auto* block = obj->AddComponent<YkTutorialQuizBlock>();
    block->Value = e.Value;
    engine::SceneObject* front = Full("Front", obj);
    AddArt(front, "stage/block_frame")->SetColor(BlockTint);
    Label(Box("Face", front, 0.0f, 6.0f, 230.0f, 120.0f), e.Face, 60, engine::Text::ExtraBoldFont);
    engine::SceneObject* back = Full("Back", obj);
    AddArt(back, "stage/block_back");
    // Created after both faces, so the selection frame is drawn over whichever is up.
    engine::SceneObject* selected = Full("Selected", obj);
    AddArt(selected, "stage/block_select");
    block->Front = front;
    block->Back = back;
    block->Selected = selected;
    block->ClickEffect = YkEffectTemplates::Click();
    // The handler goes through a Ref for the same reason as the lobby's: the button may be pressed
    // when the block's component no longer exists.
    engine::Ref<YkTutorialQuizBlock> ref(block);
    AddButton(obj, [ref] {
        if (YkTutorialQuizBlock* b = ref.Get()) b->OnClick_Block();
    });
    (void)tutorial;
}

// A pointing hand for the hints: a yolk arrow that bobs beside what it points at.
engine::SceneObject* Hint(const char* name, engine::SceneObject* parent, float x, float y, const std::string& word) {
    engine::SceneObject* hint = Box(name, parent, x, y, 300.0f, 90.0f);
    AddSlicedArt(hint, "ui/pill", 40.0f)->SetColor(Yolk);
    Label(Full("Word", hint), word, 40, engine::Text::ExtraBoldFont, {0.14f, 0.10f, 0.21f, 1.0f});
    hint->SetActive(false);
    return hint;
}

engine::Text* PageText(engine::SceneObject* parent, const char* name, float x, float y, float w, float h,
                       int32_t size) {
    engine::Text* t = Label(Box(name, parent, x, y, w, h), "", size, engine::Text::BoldFont);
    // Anchored at the upper left, so the first line stays where it is while more text is written
    // out.
    t->SetAlignment(engine::eTextAnchor::UpperLeft);
    return t;
}

void BuildTutorial(YkScene_Lobby* lobby, engine::SceneObject* screen) {
    engine::SceneObject* root = Full("Popup_Tutorial", screen);
    // One shade on the root serves the explanation panel and its pages, which is why that panel is
    // put together by hand below and not with Popup, which would add a second shade.
    AddImage(root, Shade, true);
    auto* tutorial = root->AddComponent<YkTutorial>();
    engine::Ref<YkTutorial> ref(tutorial);
    // Turns a YkTutorial method into a button handler. The inner lambda copies the Ref and the
    // method pointer, so it stays valid after this function has returned.
    const auto call = [ref](void (YkTutorial::*fn)()) {
        return [ref, fn] {
            if (YkTutorial* t = ref.Get()) (t->*fn)();
        };
    };

    // The question.
    {
        constexpr float W = 1000.0f, H = 560.0f;
        engine::SceneObject* card = nullptr;
        engine::SceneObject* popup = Popup("Popup_OkCancle", root, W, H, "튜토리얼", &card);
        Label(Box("Text", card, 0.0f, 50.0f, 900.0f, 160.0f), "처음이군요!\n게임 방법을 알아볼까요?", 52);
        PillButton("OkButton", card, -200.0f, -150.0f, 340.0f, 110.0f, "좋아요", call(&YkTutorial::OnClick_OK));
        PillButton("CancelButton", card, 200.0f, -150.0f, 340.0f, 110.0f, "건너뛰기", call(&YkTutorial::OnClick_Cancel),
                   false);
        tutorial->Popup_OkCancle = popup;
    }

    // The explanation panel and its pages.
    constexpr float W = 1700.0f, H = 940.0f;
    engine::SceneObject* desc = Box("Popup_GameDesc", root, 0.0f, -20.0f, W, H);
    AddSlicedArt(desc, "ui/panel", 48.0f, true);
    engine::SceneObject* ribbon = Box("Title", desc, 0.0f, H * 0.5f, 640.0f, 124.0f);
    AddArt(ribbon, "ui/ribbon_win");
    Label(Box("Word", ribbon, 0.0f, 6.0f, 520.0f, 96.0f), "게임 방법", 56, engine::Text::ExtraBoldFont);
    CloseButton(desc, W, H, call(&YkTutorial::OnClick_Cancel));
    tutorial->Popup_GameDesc = desc;

    // The pages ControlDesc, FeverDesc and ItemDesc, and BlockDesc after them, are full-size
    // siblings on the one card, so the tutorial can change page by showing one and hiding another.
    engine::SceneObject* control = Full("ControlDesc", desc);
    tutorial->ControlDesc = control;
    tutorial->Desc = PageText(control, "Desc", -330.0f, 250.0f, 960.0f, 330.0f, 40);
    tutorial->NextDesc = PageText(control, "NextDesc", -330.0f, -280.0f, 960.0f, 220.0f, 40);
    engine::SceneObject* blocks = Box("Blocks", control, 0.0f, -10.0f, 1500.0f, 220.0f);
    // Five blocks 250 wide at a step of 300 run from x -600 to 600, so their outer edges at 725
    // stay within the holder's 750.
    for (size_t i = 0; i < std::size(ExampleBlocks); ++i)
        TutorialBlock(tutorial, blocks, -600.0f + 300.0f * static_cast<float>(i), 0.0f, ExampleBlocks[i]);
    // While the blocks take no taps they sit under a cream veil, on which the red and blue verdicts read.
    engine::SceneObject* blocking = Box("Blocking", blocks, 0.0f, 0.0f, 1560.0f, 240.0f);
    AddSlicedArt(blocking, "ui/pill", 40.0f, true)->SetColor({1.0f, 0.95f, 0.84f, 0.9f});
    tutorial->Blocking = blocking;
    // A child of the page, added after the whole row, so the verdict is drawn over the veil and
    // not under it.
    engine::Text* answer =
        Label(Box("AnswerDesc", control, 0.0f, -10.0f, 1200.0f, 200.0f), "", 72, engine::Text::ExtraBoldFont);
    tutorial->AnswerDesc = answer;
    engine::SceneObject* pencil = Box("OpenPaintButton", control, 680.0f, 280.0f, 112.0f, 112.0f);
    AddArt(pencil, "ui/button_notepad", true);
    AddButton(pencil, call(&YkTutorial::OnClick_OpenPaint));
    tutorial->PaintActing = Hint("PaintActing", control, 470.0f, 280.0f, "노트 열기 ▶");
    tutorial->BrushActing = Hint("BrushActing", control, 520.0f, 150.0f, "필기해 보세요");
    tutorial->ArrowActing = Hint("ArrowActing", control, 520.0f, -200.0f, "▲ 블럭을 눌러요");
    // The note pad belongs to the stage scene, which is built before the lobby. Without a root,
    // Paint stays unset.
    if (YkRoot* gameRoot = YkRoot::Instance()) tutorial->Paint = gameRoot->Paint;

    engine::SceneObject* fever = Full("FeverDesc", desc);
    tutorial->FeverDesc = fever;
    tutorial->FeverText = PageText(fever, "FeverText", 0.0f, 170.0f, 1400.0f, 330.0f, 44);
    engine::SceneObject* gauge = Box("FeverGuageDesc", fever, 0.0f, -150.0f, 1000.0f, 240.0f);
    AddArt(Box("Frame", gauge, 0.0f, 30.0f, 720.0f, 96.0f), "ui/fever_gauge_frame");
    engine::Image* fill = Filled(Box("Fill", gauge, 0.0f, 30.0f, 720.0f, 96.0f), Ink);
    fill->SetSprite(Art("ui/fever_gauge_fill"));
    // A still picture of a gauge that is part full: 0.7 of its 720 units, so about 504 are filled.
    fill->SetFillAmount(0.7f);
    AddArt(Box("Banner", gauge, 0.0f, -70.0f, 420.0f, 90.0f), "ui/fever_banner");
    // A child of the gauge's box, so the button appears together with the gauge. The bot takes
    // that box's being shown as its sign to press.
    PillButton("NextButton", gauge, 560.0f, -70.0f, 260.0f, 100.0f, "다음", call(&YkTutorial::OnClick_ItemDesc));
    tutorial->FeverGuageDesc = gauge;

    engine::SceneObject* items = Full("ItemDesc", desc);
    tutorial->ItemDesc = items;
    static constexpr const char* Icons[] = {"ui/item_double_score", "ui/item_stop_timer", "ui/item_hint"};
    // Rows at y 220, 40 and -140. The same index picks the icon, the row object and its text, so
    // the tutorial's item texts have to follow the order of Icons.
    for (size_t i = 0; i < 3; ++i) {
        engine::SceneObject* row = Box("Item", items, 0.0f, 220.0f - 180.0f * static_cast<float>(i), 1300.0f, 160.0f);
        AddArt(Box("Icon", row, -560.0f, 0.0f, 150.0f, 150.0f), Icons[i]);
        engine::Text* text = Label(Box("Text", row, 80.0f, 0.0f, 1080.0f, 100.0f), "", 46);
        text->SetAlignment(engine::eTextAnchor::MiddleLeft);
        tutorial->ItemGOs[i] = row;
        tutorial->ItemTexts[i] = text;
    }
    engine::Button* toBlocks = PillButton("BlockDescButton", items, 560.0f, -330.0f, 260.0f, 100.0f, "다음",
                                          call(&YkTutorial::OnClick_BlockDesc));
    // The object is kept, not the button, because what matters later is whether it is shown: the
    // bot waits for that before it moves on.
    tutorial->BlockDescButton = &toBlocks->Owner();

    engine::SceneObject* kinds = Full("BlockDesc", desc);
    tutorial->BlockDesc = kinds;
    // Picture over the frame, mark in the middle and caption; an empty mark means none.
    const std::tuple<const char*, const char*, const char*> cards[] = {
        {"stage/block_frame", "", "보통 블럭\n식과 답이 적혀 있어요."},
        {"stage/block_trap_frame", "stage/block_trap_back", "함정 블럭\n틀리면 게이지가 줄어요."},
        {"stage/block_ice", "", "얼음 블럭\n옆 블럭을 맞히면 녹아요."}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& [art, mark, word] = cards[i];
        const float x = -450.0f + 450.0f * static_cast<float>(i);
        engine::SceneObject* card = Box("Kind", kinds, x, 110.0f, 300.0f, 233.0f);
        AddArt(card, "stage/block_frame")->SetColor(BlockTint);
        // Both sides are character pointers, so comparing them directly would compare addresses;
        // the string compares the text. The ordinary block is skipped because its frame is already
        // there, while trap and ice get their picture on top.
        if (std::string(art) != "stage/block_frame") AddArt(Full("Over", card), art);
        // Tests the first character, which is the terminator for an empty mark. Of the three
        // cards, the trap block alone gets past it.
        if (*mark) AddArt(Box("Mark", card, 0.0f, 0.0f, 140.0f, 140.0f), mark);
        Label(Box("Word", kinds, x, -140.0f, 420.0f, 160.0f), word, 40);
    }
    PillButton("ExitButton", kinds, 560.0f, -330.0f, 260.0f, 100.0f, "마치기", call(&YkTutorial::OnClick_Exit));

    // The end.
    {
        constexpr float EW = 1000.0f, EH = 560.0f;
        engine::SceneObject* card = nullptr;
        // Created last within the tutorial, so it covers the explanation panel if that is still
        // open.
        engine::SceneObject* end = Popup("Popup_TutorialEnd", root, EW, EH, "준비 완료!", &card);
        Label(Box("Text", card, 0.0f, 50.0f, 900.0f, 160.0f), "이제 학년을 골라\n게임을 시작해 볼까요?", 52);
        // Uses the same method as the skip button and the closing cross, so these three ways out
        // share one path.
        PillButton("StartButton", card, 0.0f, -150.0f, 400.0f, 110.0f, "시작하기", call(&YkTutorial::OnClick_Cancel));
        tutorial->Popup_TutorialEnd = end;
    }
    lobby->Setting.Popup_Tutorial = root;
    // Hidden once the wiring is complete; the lobby opens it through Popup_Tutorial.
    root->SetActive(false);
}

}  // namespace

YkScene_Lobby* YkLobbySceneArt::BuildLobby(engine::SceneObject* canvas) {
    engine::SceneObject* screen = Full("YkScene_Lobby", canvas);
    Cover(screen);
    // Has to exist before the pages below, which store their popups, fields and texts in it.
    auto* lobby = screen->AddComponent<YkScene_Lobby>();
    BuildFirstPage(lobby, screen);
    BuildLogin(lobby, screen);
    BuildGrades(lobby, screen);
    BuildStages(lobby, screen);
    BuildSubStages(lobby, screen);
    BuildInformation(lobby, screen);
    BuildComingSoon(lobby, screen);
    // Over the grade popup, which the start button opens with it.
    BuildTutorial(lobby, screen);
    // A pupil arrives signed out: the sign-in comes first.
    lobby->Setting.Popup_Login->SetActive(true);
    // The login popup keeps its own active state under the hidden screen, so it is what a pupil
    // sees as soon as the screen is shown.
    screen->SetActive(false);
    return lobby;
}

YkOptionManager* YkLobbySceneArt::BuildOptions() {
    engine::SceneObject* canvasObject = engine::CreateUIObject("OptionCanvas");
    // Above canvases with a lower order, but below the message popup at 30, so a message can still
    // be read while the options are open.
    canvasObject->AddComponent<engine::Canvas>()->SetSortingOrder(15);
    // Shade and card are siblings, not parent and child, because the manager holds a reference to
    // each of them. The shade comes first so that the card lies over it.
    engine::SceneObject* fade = Full("OptionFade", canvasObject);
    AddImage(fade, Shade, true);
    constexpr float W = 900.0f, H = 620.0f;
    engine::SceneObject* card = Box("OptionPanel", canvasObject, 0.0f, 0.0f, W, H);
    AddSlicedArt(card, "ui/panel", 48.0f, true);
    engine::SceneObject* ribbon = Box("Title", card, 0.0f, H * 0.5f, 640.0f, 124.0f);
    AddArt(ribbon, "ui/ribbon_win");
    Label(Box("Word", ribbon, 0.0f, 6.0f, 520.0f, 96.0f), "설정", 56, engine::Text::ExtraBoldFont);
    auto* options = canvasObject->AddComponent<YkOptionManager>();
    options->OptionGO = card;
    options->OptionFadeGO = fade;
    // The order is on, then off.
    options->SoundSetting.SpeakerIcons = {Art("ui/icon_sound_on"), Art("ui/icon_sound_off")};
    engine::Ref<YkOptionManager> ref(options);
    for (const auto& [name, word, y, music] :
         {std::tuple{"MusicSwitch", "배경 음악", 90.0f, true}, std::tuple{"EffectSwitch", "효과음", -90.0f, false}}) {
        engine::SceneObject* row = Box(name, card, 0.0f, y, 720.0f, 140.0f);
        AddSlicedArt(row, "ui/inset", 24.0f, true);
        engine::Text* text = Label(Box("Word", row, -100.0f, 0.0f, 440.0f, 80.0f), word, 50);
        text->SetAlignment(engine::eTextAnchor::MiddleLeft);
        // Starts with the icon for sound on. The choice in the next statement yields the field
        // itself and not a copy, which works because both fields have the same type.
        engine::Image* icon = AddArt(Box("Icon", row, 260.0f, 0.0f, 112.0f, 112.0f), "ui/icon_sound_on");
        (music ? options->SoundSetting.BackgroundSoundImage : options->SoundSetting.EffectSoundImage) = icon;
        // The flag is copied under its own name because a structured binding cannot portably be
        // captured directly in C++17.
        AddButton(row, [ref, music = music] {
            if (YkOptionManager* o = ref.Get()) music ? o->OnClick_BackgroundSound() : o->OnClick_EffectSound();
        });
    }
    CloseButton(card, W, H, [ref] {
        if (YkOptionManager* o = ref.Get()) o->OnClick_Close();
    });
    return options;
}

void YkLobbySceneArt::BuildPopup() {
    engine::SceneObject* canvasObject = engine::CreateUIObject("PopupManager");
    // Higher than the options canvas at 15, so a message raised from there comes out on top.
    canvasObject->AddComponent<engine::Canvas>()->SetSortingOrder(30);
    engine::SceneObject* box = Full("PopupBox", canvasObject);
    AddImage(box, Shade, true);
    constexpr float W = 1100.0f, H = 560.0f;
    engine::SceneObject* card = Box("Panel", box, 0.0f, 0.0f, W, H);
    AddSlicedArt(card, "ui/panel", 48.0f, true);
    engine::Text* message = Label(Box("Message", card, 0.0f, 70.0f, 980.0f, 280.0f), "", 48);
    // The manager is asked for at the moment of the press; if it is gone, the click is heard and
    // nothing else happens. The cancel handler below works the same way.
    const auto confirm = [] {
        YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
        if (PopupManager::HasInstance()) PopupManager::Instance()->ConfirmButton();
    };
    const auto cancel = [] {
        YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
        if (PopupManager::HasInstance()) PopupManager::Instance()->CancelButton();
    };
    PillButton("ConfirmButton", card, 0.0f, -170.0f, 360.0f, 110.0f, "확인", confirm);
    engine::Button* cancelButton =
        PillButton("CancelButton", card, 210.0f, -170.0f, 360.0f, 110.0f, "취소", cancel, false);
    // With a cancel button the two share the row.
    auto* popup = canvasObject->AddComponent<PopupManager>();
    // The manager sits on the canvas object and not on this box, so hiding the box does not switch
    // off the manager that has to show it again.
    popup->popupBox = box;
    popup->cancelButton = &cancelButton->Owner();
    popup->message = message;
}

void YkLobbySceneArt::BuildSplash(const char* next) {
    engine::SceneObject* canvasObject = engine::CreateUIObject("SplashCanvas");
    canvasObject->AddComponent<engine::Canvas>();
    // Lies behind the picture and outside its canvas group, so it stays solid while the picture
    // fades, and the fade runs from black and back to black.
    AddImage(Full("Black", canvasObject), {0.0f, 0.0f, 0.0f, 1.0f});
    engine::SceneObject* picture = Full("Splash", canvasObject);
    auto* group = picture->AddComponent<engine::CanvasGroup>();
    // The fade starts from nothing. Without this the picture would flash up in full before the
    // fader's first step.
    group->SetAlpha(0.0f);
    Cover(picture);
    AddArt(Box("Egg", picture, 0.0f, 110.0f, 320.0f, 400.0f), "egg/egg_yellow_whole");
    Label(Box("Title", picture, 0.0f, -200.0f, 1100.0f, 200.0f), "욜카라", 160, engine::Text::ExtraBoldFont, Yolk);
    Label(Box("Maker", picture, 0.0f, -330.0f, 1100.0f, 70.0f), "K7v", 44, engine::Text::BoldFont, Caption);
    auto* fader = canvasObject->AddComponent<FadeInOutManager>();
    fader->canvasGroup = group;
    // The name must be registered with the engine by the time the fade ends, as that is when the
    // scene is loaded.
    fader->nextSceneName = next;
}

}  // namespace K7v::Yolkara
