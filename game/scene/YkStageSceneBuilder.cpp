// Building the stage scene: managers, canvases, the board, the stage screen and its parts.
#include "game/scene/YkStageSceneBuilder.h"

#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KSceneManager.h"
#include "framework/runtime/KScheduler.h"
#include "framework/services/KSoundManager.h"
#include "framework/services/KWindowManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/YkScene_Rank.h"
#include "game/screens/YkScene_Result.h"
#include "game/screens/YkScreenPlainTemplates.h"
#include "game/screens/effects/YkEffectTemplates.h"
#include "game/stage/AutoResizeGridLayoutGroup.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageItem.h"
#include "game/scene/YkBlockArt.h"
#include "game/stage/YkStageQuiz.h"

namespace K7v::Yolkara {
namespace {

// ---- look of the plain stage screen ----
constexpr engine::Color Backdrop{0.11f, 0.09f, 0.16f, 1.0f};
constexpr engine::Color Panel{0.20f, 0.17f, 0.28f, 0.95f};
constexpr engine::Color Gauge{1.0f, 0.67f, 0.05f, 1.0f};
constexpr engine::Color GaugeShadow{1.0f, 0.25f, 0.03f, 1.0f};
constexpr engine::Color Ink{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color Shade{0.0f, 0.0f, 0.0f, 0.55f};
constexpr engine::Color Clear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr int32_t TextSize = 48;
constexpr int32_t BigTextSize = 160;

// A box at (x, y) from the parent's centre, w × h in reference pixels.
engine::SceneObject* Box(const char* name, engine::SceneObject* parent, float x, float y, float w, float h) {
    engine::SceneObject* obj = engine::CreateUIObject(name, parent);
    engine::RectTransform* rt = obj->GetRectTransform();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetAnchoredPosition({x, y});
    rt->SetSizeDelta({w, h});
    return obj;
}

engine::SceneObject* Full(const char* name, engine::SceneObject* parent) {
    engine::SceneObject* obj = engine::CreateUIObject(name, parent);
    obj->GetRectTransform()->StretchToParent();
    return obj;
}

engine::Image* AddImage(engine::SceneObject* obj, engine::Color color, bool raycast = false) {
    auto* image = obj->AddComponent<engine::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

engine::Text* AddText(engine::SceneObject* obj, std::string text, int32_t size = TextSize) {
    auto* t = obj->AddComponent<engine::Text>();
    t->SetText(std::move(text));
    t->SetFontSize(size);
    t->SetColor(Ink);
    t->SetAlignment(engine::eTextAnchor::MiddleCenter);
    t->SetRaycastTarget(false);
    return t;
}

// A picture of content/art/<folder>/<name>; a missing one is logged and the box stays plain.
engine::SpritePtr Art(const std::string& name) {
    const std::string path = "Art/" + name;
    engine::SpritePtr sprite = engine::Resources::Load<engine::Sprite>(path);
    if (!sprite) engine::Log::Error("The picture " + path + " is missing.");
    return sprite;
}

// The same picture nine-sliced with an even border, so frames keep their corners at any size.
engine::SpritePtr SlicedArt(const std::string& name, float border) {
    engine::SpritePtr sprite = Art(name);
    if (!sprite) return sprite;
    auto sliced = std::make_shared<engine::Sprite>(*sprite);
    sliced->Border = {border, border, border, border};
    return sliced;
}

engine::Image* AddArt(engine::SceneObject* obj, const std::string& name, bool raycast = false) {
    engine::Image* image = AddImage(obj, Ink, raycast);
    image->SetSprite(Art(name));
    return image;
}

engine::Image* AddSlicedArt(engine::SceneObject* obj, const std::string& name, float border, bool raycast = false) {
    engine::Image* image = AddImage(obj, Ink, raycast);
    image->SetSprite(SlicedArt(name, border));
    image->SetType(engine::Image::eType::Sliced);
    return image;
}

engine::Image* Filled(engine::SceneObject* obj, engine::Color color) {
    engine::Image* image = AddImage(obj, color);
    image->SetType(engine::Image::eType::Filled);
    image->SetFillMethod(engine::Image::eFillMethod::Horizontal);
    image->SetFillAmount(0.0f);
    return image;
}

template <class F>
engine::Button* AddButton(engine::SceneObject* obj, F&& onClick) {
    auto* button = obj->AddComponent<engine::Button>();
    button->OnClick.AddListener(std::forward<F>(onClick));
    return button;
}

// The countdown over the board: a dimmed screen, the burst and the disc, and the words and
// numbers on the disc in a large yolk colour the pupil reads at a glance.
engine::TemplatePtr CountDownTemplate() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "CountDown";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) {
        root.GetRectTransform()->StretchToParent();
        engine::Image* background = AddImage(&root, Shade);
        AddArt(Box("Burst", &root, 0.0f, 0.0f, 900.0f, 900.0f), "ui/countdown_burst");
        AddArt(Box("Disc", &root, 0.0f, 0.0f, 640.0f, 640.0f), "ui/countdown_circle");
        engine::Text* text = AddText(Box("DurationText", &root, 0.0f, 0.0f, 1400.0f, 320.0f), "", BigTextSize);
        text->SetColor({1.0f, 0.82f, 0.25f, 1.0f});
        auto* countdown = root.AddComponent<YkStageCountDown>();
        countdown->BackgroundImage = background;
        countdown->DurationText = text;
    };
    return tmpl;
}

// A piece of the instruction line; the line's row gives it an equal share of the bar.
engine::TemplatePtr QuestionTextTemplate() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "QuestionText";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) { AddText(&root, "", 52); };
    return tmpl;
}

// A blank of the instruction line: the dashed yolk box, with the answer written into it.
engine::TemplatePtr QuestionBlankTemplate() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "QuestionBlank";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) {
        AddSlicedArt(&root, "stage/blank_box", 24.0f);
        AddText(Full("Text", &root), "", 52)->SetColor({1.0f, 0.82f, 0.25f, 1.0f});
    };
    return tmpl;
}

void BuildBoard(YkStageQuiz* board, engine::SceneObject* boardObject) {
    // Backings first, so the instruction line and the cards draw over them.
    AddSlicedArt(Box("BoardPanel", boardObject, 0.0f, -60.0f, 1060.0f, 840.0f), "stage/board_panel", 48.0f);
    AddSlicedArt(Box("InstructionBar", boardObject, 0.0f, 420.0f, 1100.0f, 130.0f), "stage/instruction_bar", 40.0f);
    engine::SceneObject* question = Box("QuestionRoot", boardObject, 0.0f, 420.0f, 1040.0f, 100.0f);
    auto* row = question->AddComponent<engine::HorizontalLayoutGroup>();
    row->ChildControlWidth = true;
    row->ChildControlHeight = true;
    row->Spacing = 12.0f;
    engine::SceneObject* blockRoot = Box("StageBlockRoot", boardObject, 0.0f, -60.0f, 1000.0f, 780.0f);
    // Boards narrower or shorter than the grid's area sit in its middle, on the backing.
    blockRoot->AddComponent<AutoResizeGridLayoutGroup>()->ChildAlignment = engine::eTextAnchor::MiddleCenter;
    board->QuestionRoot = question;
    board->StageBlockRoot = blockRoot;
    board->WrongRoot = Full("WrongRoot", boardObject);
    // The drawn card: frame, back, marks and ice (the glyphs are set on the root).
    board->StageBlockTemplate = YkBlockArt::Block();
    board->QuestionTextTemplate = QuestionTextTemplate();
    board->QuestionBlankTemplate = QuestionBlankTemplate();
}

void BuildHud(YkScene_MainGame* game, engine::SceneObject* screen) {
    auto& gui = game->GuiSetting;
    engine::SceneObject* hud = Box("Hud", screen, -760.0f, 0.0f, 360.0f, 1000.0f);
    AddSlicedArt(hud, "ui/panel", 48.0f);
    AddArt(Box("TimerIcon", hud, -115.0f, 400.0f, 88.0f, 88.0f), "ui/icon_timer");
    gui.Timer = AddText(Box("Timer", hud, 40.0f, 400.0f, 240.0f, 90.0f), "5 : 00", 64);
    AddArt(Box("ScoreIcon", hud, -115.0f, 290.0f, 80.0f, 80.0f), "ui/icon_score");
    gui.Score = AddText(Box("Score", hud, 40.0f, 290.0f, 240.0f, 80.0f), "0", 56);

    // The gauge pictures share one frame: fill and shadow cover the frame's track exactly.
    engine::SceneObject* feverRoot = Box("FeverRoot", hud, -15.0f, 160.0f, 300.0f, 40.0f);
    gui.FeverRoot = feverRoot;
    AddArt(feverRoot, "ui/fever_gauge_frame");
    gui.FeverTrackingGuage = Filled(Full("FeverTrackingGuage", feverRoot), {1.0f, 0.45f, 0.2f, 1.0f});
    gui.FeverTrackingGuage->SetSprite(Art("ui/fever_gauge_shadow"));
    gui.FeverMainGuage = Filled(Full("FeverMainGuage", feverRoot), Ink);
    gui.FeverMainGuage->SetSprite(Art("ui/fever_gauge_fill"));
    engine::Text* rate = AddText(Box("FeverGuageRate", feverRoot, 0.0f, -48.0f, 300.0f, 48.0f), "0%", 36);
    gui.FeverGuageRate = rate;
    gui.FeverEggImage = AddArt(Box("FeverEggImage", hud, 140.0f, 170.0f, 64.0f, 80.0f), "egg/egg_yellow_whole");
    AddArt(Box("FeverIcon", hud, -150.0f, 112.0f, 44.0f, 44.0f), "ui/icon_fever");

    engine::SceneObject* combo = Box("ComboImage", hud, -45.0f, -20.0f, 230.0f, 72.0f);
    gui.ComboImage = AddArt(combo, "ui/combo");
    gui.ComboText = AddText(Box("ComboText", combo, 165.0f, 0.0f, 110.0f, 90.0f), "0", 72);
    gui.ComboText->SetColor({1.0f, 0.82f, 0.25f, 1.0f});
    combo->SetActive(false);

    engine::SceneObject* glow = Full("VignettingRoot", screen);
    gui.VignettingRoot = glow;
    // The glow picture cut into its four edges: each edge shakes about its own centre, so the
    // shake never pulls the glow in over the board.
    if (engine::SpritePtr edges = Art("effects/edge_glow")) {
        constexpr float W = 1920.0f, H = 1080.0f, Band = 216.0f, Side = 288.0f;
        // Sprite rectangles count from the picture's bottom edge.
        for (const auto& [name, x, y, w, h, px, py] :
             {std::tuple{"Top", 0.0f, (H - Band) * 0.5f, W, Band, 0.0f, H - Band},
              std::tuple{"Bottom", 0.0f, (Band - H) * 0.5f, W, Band, 0.0f, 0.0f},
              std::tuple{"Left", (Side - W) * 0.5f, 0.0f, Side, H - 2.0f * Band, 0.0f, Band},
              std::tuple{"Right", (W - Side) * 0.5f, 0.0f, Side, H - 2.0f * Band, W - Side, Band}}) {
            auto part = std::make_shared<engine::Sprite>(*edges);
            part->PixelRect = {px, py, w, h};
            engine::Image* image = AddImage(Box(name, glow, x, y, w, h), Ink);
            image->SetSprite(std::move(part));
            gui.FeverVignetting.emplace_back(image);
        }
    }
    glow->SetActive(false);

    // Along the bottom edge, under the board, clear of the instruction line.
    engine::SceneObject* fever = Box("FeverFever", screen, 0.0f, -505.0f, 1100.0f, 70.0f);
    auto* scroll = fever->AddComponent<engine::RawImage>();
    if (engine::SpritePtr strip = Art("ui/fever_strip")) scroll->SetTexture(strip->Tex);
    scroll->SetRaycastTarget(false);
    gui.FeverFever = scroll;
    fever->SetActive(false);
    engine::SceneObject* banner = Box("FeverImage", screen, 0.0f, 0.0f, 1200.0f, 260.0f);
    gui.FeverImage = AddArt(banner, "ui/fever_banner");
    banner->SetActive(false);
}

std::array<YkStageItem*, 3> BuildItems(engine::SceneObject* screen) {
    static constexpr const char* Names[] = {"Item_BonusScore", "Item_StopTimer", "Item_Hint"};
    static constexpr const char* Icons[] = {"ui/item_double_score", "ui/item_stop_timer", "ui/item_hint"};
    std::array<YkStageItem*, 3> items{};
    for (int32_t i = 0; i < 3; ++i) {
        // The whole 180 px square takes the tap; the pictures only draw.
        engine::SceneObject* obj =
            Box(Names[i], screen, 790.0f, 230.0f - 240.0f * static_cast<float>(i), 180.0f, 180.0f);
        AddImage(obj, Clear, true);
        engine::SceneObject* glow = Box("EffectRoot", obj, 0.0f, 0.0f, 240.0f, 240.0f);
        AddArt(glow, "ui/item_active_glow");
        AddArt(Full("Icon", obj), Icons[i]);
        // The cover matches the icon's round badge, so it shrinks with it.
        engine::Image* cool = AddArt(Full("CoolTime", obj), "ui/item_cooldown");
        cool->SetType(engine::Image::eType::Filled);
        cool->SetFillMethod(engine::Image::eFillMethod::Radial360);
        engine::SceneObject* badge = Box("CountBadge", obj, 62.0f, 62.0f, 64.0f, 64.0f);
        AddArt(badge, "ui/item_count_badge");
        engine::Text* count = AddText(Full("Count", badge), "", 40);
        auto* item = obj->AddComponent<YkStageItem>();
        item->ItemCountText = count;
        item->ItemDurationImage = cool;
        item->EffectRoot = glow;
        engine::Ref<YkStageItem> ref(item);
        AddButton(obj, [ref, i] {
            if (YkStageItem* it = ref.Get()) it->OnSelectItem(i);
        });
        items[static_cast<size_t>(i)] = item;
    }
    return items;
}

void BuildPanels(YkScene_MainGame* game, engine::SceneObject* screen) {
    auto& gui = game->GuiSetting;
    engine::Ref<YkScene_MainGame> ref(game);
    const auto call = [ref](void (YkScene_MainGame::*fn)()) {
        return [ref, fn] {
            if (YkScene_MainGame* g = ref.Get()) (g->*fn)();
        };
    };
    for (const auto& [name, x, art, fn] :
         {std::tuple{"PauseButton", 860.0f, "ui/button_pause", &YkScene_MainGame::OnClick_PauseGame},
          std::tuple{"HelpButton", 735.0f, "ui/button_help", &YkScene_MainGame::OnClick_Help}}) {
        engine::SceneObject* b = Box(name, screen, x, 470.0f, 112.0f, 112.0f);
        AddArt(b, art, true);
        AddButton(b, call(fn));
    }
    engine::SceneObject* notepad = Box("NotePadButton", screen, 790.0f, -440.0f, 112.0f, 112.0f);
    AddArt(notepad, "ui/button_notepad", true);
    AddButton(notepad, [] {
        if (YkRoot* root = YkRoot::Instance()) root->OnClick_OpenPaint();
    });

    // Pause and help: a dimmed screen with a framed card; the help card pictures a matched pair
    // and says the rules, the items and fever in a few short lines.
    static constexpr const char* HelpLines =
        "식과 답이 같은 카드 두 장을 눌러 짝을 맞춰요.\n"
        "틀리면 카드가 흔들리고 콤보가 끊겨요.\n"
        "연속으로 맞히면 게이지가 차고 피버가 시작돼요.\n"
        "피버 동안에는 점수를 더 많이 받아요.\n"
        "아이템: 점수 두 배, 시간 멈춤, 힌트.";
    for (const auto& [name, title, height] :
         {std::tuple{"PausePopup", "일시 정지", 460.0f}, std::tuple{"HelpPopup", "도움말", 900.0f}}) {
        const bool help = std::string(name) == "HelpPopup";
        engine::SceneObject* popup = Full(name, screen);
        AddImage(popup, Shade, true);
        engine::SceneObject* card = Box("Panel", popup, 0.0f, 0.0f, help ? 1280.0f : 760.0f, height);
        AddSlicedArt(card, "ui/panel", 48.0f);
        const float top = height * 0.5f;
        AddText(Box("Text", card, 0.0f, top - 90.0f, 700.0f, 110.0f), title, 72);
        if (help) {
            AddArt(Box("PairPicture", card, 0.0f, top - 260.0f, 560.0f, 190.0f), "ui/help_pair");
            engine::Text* lines = AddText(Box("Rules", card, 0.0f, -60.0f, 1160.0f, 360.0f), HelpLines, 44);
            lines->SetAlignment(engine::eTextAnchor::MiddleCenter);
        }
        engine::SceneObject* resume = Box("ContinueButton", card, 0.0f, -top + 110.0f, 360.0f, 110.0f);
        AddSlicedArt(resume, "ui/panel", 48.0f, true)->SetColor({1.0f, 0.82f, 0.25f, 1.0f});
        AddText(Full("Label", resume), "계속하기");
        AddButton(resume, call(&YkScene_MainGame::Onclick_Continue));
        popup->SetActive(false);
        (help ? gui.HelpPopup : gui.PausePopup) = popup;
    }

    engine::SceneObject* result = Full("YkScene_Result", screen);
    AddImage(result, Shade, true);
    auto* panel = result->AddComponent<YkScene_Result>();
    engine::SceneObject* box = Box("Panel", result, 0.0f, 0.0f, 900.0f, 700.0f);
    AddImage(box, Panel);
    auto& setting = panel->Setting;
    for (const auto& [name, label, color, root, grow] :
         {std::tuple{"CrownRoot", "★ ★ ★", Gauge, &setting.CrownRoot, &setting.CrownGrowImage},
          std::tuple{"SkullRoot", "✕", GaugeShadow, &setting.SkullRoot, &setting.SkullGrowImage}}) {
        engine::SceneObject* mark = Box(name, box, 0.0f, 250.0f, 500.0f, 130.0f);
        *grow = AddImage(Full("Grow", mark), color);
        AddText(Full("Mark", mark), label, 96);
        mark->SetActive(false);
        *root = mark;
    }
    for (size_t i = 0; i < setting.Lables.size(); ++i) {
        engine::SceneObject* label = Box(i == 0 ? "LabelClear" : "LabelTimeOut", box, 0.0f, 130.0f, 800.0f, 90.0f);
        AddText(label, i == 0 ? "클리어!" : "시간 종료", 72);
        label->SetActive(false);
        setting.Lables[i] = label;
    }
    gui.ResultScore = AddText(Box("ResultScore", box, 0.0f, 40.0f, 800.0f, 70.0f), "0");
    gui.ResultUseItemCount = AddText(Box("ResultUseItemCount", box, 0.0f, -40.0f, 800.0f, 70.0f), "0");
    gui.ResultRemainTime = AddText(Box("ResultRemainTime", box, 0.0f, -120.0f, 800.0f, 70.0f), "0 : 00");
    engine::Ref<YkScene_Result> panelRef(panel);
    const auto panelCall = [panelRef](void (YkScene_Result::*fn)()) {
        return [panelRef, fn] {
            if (YkScene_Result* p = panelRef.Get()) (p->*fn)();
        };
    };
    int32_t column = -1;
    for (const auto& [name, label, fn] : {std::tuple{"ExitButton", "나가기", &YkScene_Result::OnClick_Exit},
                                          std::tuple{"RankButton", "순위", &YkScene_Result::OnClick_Rank},
                                          std::tuple{"ReplayButton", "다시하기", &YkScene_Result::OnClick_Replay}}) {
        engine::SceneObject* b = Box(name, box, 280.0f * static_cast<float>(column++), -260.0f, 240.0f, 100.0f);
        AddImage(b, Shade, true);
        AddText(Full("Label", b), label, 40);
        AddButton(b, panelCall(fn));
    }
    result->SetActive(false);
    gui.YkScene_Result = panel;

    engine::SceneObject* blocker = Full("IgnoreInputPanel", screen);
    AddImage(blocker, Clear, true);
    blocker->SetActive(false);
    gui.IgnoreInputPanel = blocker;
    gui.CountDownTemplate = CountDownTemplate();
}

YkScene_Rank* BuildRank(engine::SceneObject* canvas) {
    engine::SceneObject* screen = Full("YkScene_Rank", canvas);
    AddImage(screen, Backdrop, true);
    auto* rank = screen->AddComponent<YkScene_Rank>();
    auto& setting = rank->Setting;
    setting.ListItem = YkScreenPlainTemplates::RankListItem();
    engine::SceneObject* mine = Box("MyInfo", screen, 0.0f, 420.0f, 1200.0f, 90.0f);
    AddImage(mine, Panel);
    setting.MyRank = AddText(Box("MyRank", mine, -450.0f, 0.0f, 200.0f, 80.0f), "");
    setting.MyID = AddText(Box("MyID", mine, 0.0f, 0.0f, 500.0f, 80.0f), "");
    setting.MyScore = AddText(Box("MyScore", mine, 450.0f, 0.0f, 300.0f, 80.0f), "");
    engine::SceneObject* scroll = Box("ScrollView", screen, 0.0f, -40.0f, 1200.0f, 760.0f);
    setting.ScrollViewGo = scroll;
    engine::SceneObject* content = Box("Content", scroll, 0.0f, 0.0f, 1200.0f, 760.0f);
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    grid->CellSize = {1200.0f, 80.0f};
    grid->Constraint = engine::GridLayoutGroup::eConstraint::FixedColumnCount;
    grid->ConstraintCount = 1;
    setting.ContentGo = content;
    engine::Ref<YkScene_Rank> ref(rank);
    const auto call = [ref](void (YkScene_Rank::*fn)()) {
        return [ref, fn] {
            if (YkScene_Rank* r = ref.Get()) (r->*fn)();
        };
    };
    int32_t row = 0;
    for (const auto& [name, label, fn, slot] :
         {std::tuple{"Exit", "뒤로", &YkScene_Rank::OnClick_Back, &setting.Exit},
          std::tuple{"Replay", "다시하기", &YkScene_Rank::OnClick_Replay, &setting.Replay},
          std::tuple{"Result", "결과", &YkScene_Rank::OnClick_Result, &setting.Result}}) {
        engine::SceneObject* b = Box(name, screen, 800.0f, 300.0f - 140.0f * static_cast<float>(row++), 220.0f, 100.0f);
        AddImage(b, Panel, true);
        AddText(Full("Label", b), label, 40);
        *slot = AddButton(b, call(fn));
    }
    screen->SetActive(false);
    return rank;
}

}  // namespace

YkStageScene YkStageSceneBuilder::Build(const YkStageChoice& choice, engine::TextAssetPtr questions, bool withSound) {
    YkStageScene out;
    KScheduler::Instance();
    {
        engine::BuildScope build;
        YkEffectTemplates::CreateManager();

        engine::SceneObject* windows = engine::CreateUIObject("KWindowManager");
        windows->AddComponent<engine::Canvas>()->SetSortingOrder(10);
        auto* windowManager = windows->AddComponent<KWindowManager>();
        engine::SceneObject* post = engine::CreateUIObject("PostCanvas");
        auto* postCanvas = post->AddComponent<engine::Canvas>();
        postCanvas->SetSortingOrder(20);
        windowManager->PostCanvas = postCanvas;
        engine::SceneObject* fade = Full("FadeImage", post);
        windowManager->_fade_image = AddImage(fade, {0.0f, 0.0f, 0.0f, 1.0f});

        KSoundManager* sound =
            withSound ? engine::CreateObject("KSoundManager")->AddComponent<KSoundManager>() : nullptr;

        engine::SceneObject* rootObject = engine::CreateObject("YkRoot");
        out.Root = rootObject->AddComponent<YkRoot>();
        out.Root->ResourceSetting.NumberFonts = YkBlockArt::NumberFonts();
        out.Root->GameSetting.StartScene = "YkScene_MainGame";
        out.Root->GameSetting.DataInfoJson = std::move(questions);

        engine::SceneObject* canvas = engine::CreateUIObject("GameCanvas");
        canvas->AddComponent<engine::Canvas>();
        AddArt(canvas, "stage/background");
        auto* scenes = canvas->AddComponent<KSceneManager>();

        engine::SceneObject* screen = Full("YkScene_MainGame", canvas);
        out.MainGame = screen->AddComponent<YkScene_MainGame>();
        engine::SceneObject* boardObject = Box("StageQuiz", screen, 0.0f, 0.0f, 1100.0f, 1000.0f);
        out.Board = boardObject->AddComponent<YkStageQuiz>();
        BuildBoard(out.Board, boardObject);
        BuildHud(out.MainGame, screen);
        out.Items = BuildItems(screen);
        BuildPanels(out.MainGame, screen);
        YkScene_Rank* rank = BuildRank(canvas);

        out.Root->Manager.SceneManager = scenes;
        out.Root->Manager.SoundManager = sound;
        out.Root->Manager.Scene_MainGame = out.MainGame;
        out.Root->Manager.StageQuiz = out.Board;
        out.Root->Manager.Scene_Rank = rank;
        // The scene manager opens it when the root asks for its start screen.
        screen->SetActive(false);
    }
    // After the root's wake-up has prepared the session, and before the screen opens.
    YkNetDataCenter::IsGuest = true;
    YkNetDataCenter::Grade = static_cast<eGrade>(choice.Grade);
    YkNetDataCenter::Stage = choice.Stage;
    YkNetDataCenter::SubStage = choice.SubStage;
    return out;
}

}  // namespace K7v::Yolkara
