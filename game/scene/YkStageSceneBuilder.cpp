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
#include "engine/ui/RatioFitter.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KSceneManager.h"
#include "framework/runtime/KScheduler.h"
#include "framework/services/KSoundManager.h"
#include "framework/services/KWindowManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkBlockArt.h"
#include "game/scene/YkBoardBacking.h"
#include "game/scene/YkEggSceneArt.h"
#include "game/scene/YkNotePadArt.h"
#include "game/scene/YkResultSceneArt.h"
#include "game/scene/YkSceneKit.h"
#include "game/screens/YkOptionManager.h"
#include "game/screens/YkScene_Rank.h"
#include "game/screens/YkScene_Result.h"
#include "game/screens/YkScreenPlainTemplates.h"
#include "game/screens/effects/YkEffectTemplates.h"
#include "game/stage/AutoResizeGridLayoutGroup.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageCountDown.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"

namespace K7v::Yolkara {
namespace {

using namespace SceneKit;

// Moves a box placed from the screen's centre onto an edge or corner of the window (anchor 0 or
// 1 on an axis, 0.5 keeps the centre): at 16:9 it stays where it was, on wider or taller windows
// it keeps its distance from that edge.
engine::SceneObject* Pin(engine::SceneObject* obj, engine::Vector2 anchor) {
    engine::RectTransform* rt = obj->GetRectTransform();
    const engine::Vector2 ref = engine::Canvas::ReferenceResolution;
    const engine::Vector2 at = rt->AnchoredPosition();
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition({at.x - (anchor.x - 0.5f) * ref.x, at.y - (anchor.y - 0.5f) * ref.y});
    return obj;
}

constexpr engine::Vector2 LeftEdge{0.0f, 0.5f};
constexpr engine::Vector2 RightEdge{1.0f, 0.5f};
constexpr engine::Vector2 TopRight{1.0f, 1.0f};
constexpr engine::Vector2 BottomRight{1.0f, 0.0f};

// The countdown over the board: a dimmed screen, the burst and the disc, and the words and
// numbers on the disc in yolk on the disc's deep purple (7:1 and more), the digits filling the
// disc so the pupil reads them at a glance from the back of a classroom.
constexpr int32_t CountDownDigitSize = 300;

engine::TemplatePtr CountDownTemplate() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "CountDown";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) {
        root.GetRectTransform()->StretchToParent();
        engine::Image* background = AddImage(&root, Shade);
        AddArt(Box("Burst", &root, 0.0f, 0.0f, 900.0f, 900.0f), "ui/countdown_burst");
        AddArt(Box("Disc", &root, 0.0f, 0.0f, 640.0f, 640.0f), "ui/countdown_circle");
        engine::Text* text = AddText(Box("DurationText", &root, 0.0f, 0.0f, 1400.0f, 420.0f), "", BigTextSize);
        text->SetColor(Yolk);
        text->SetFont(engine::Text::ExtraBoldFont);
        auto* countdown = root.AddComponent<YkStageCountDown>();
        countdown->BackgroundImage = background;
        countdown->DurationText = text;
        countdown->DigitFontSize = CountDownDigitSize;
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
        AddText(Full("Text", &root), "", 52)->SetColor(Yolk);
    };
    return tmpl;
}

// The free middle of the screen between the HUD column and the item column, in reference pixels
// from the screen's centre: the board takes all of it.
constexpr float BoardCentreX = 60.0f;
constexpr float BoardWidth = 1260.0f;
constexpr float BoardHeight = 1080.0f;
// The instruction line's bar across the board's top, and the cards' area under it.
constexpr float BarHeight = 104.0f;
constexpr float GridTop = BoardHeight * 0.5f - BarHeight - 16.0f;
constexpr float GridBottom = -BoardHeight * 0.5f + 10.0f;
// Between the cards and the backing's rim.
constexpr float CardMargin = 12.0f;

void BuildBoard(YkStageQuiz* board, engine::SceneObject* boardObject) {
    // Backings first, so the instruction line and the cards draw over them.
    const float gridY = (GridTop + GridBottom) * 0.5f;
    const float gridH = GridTop - GridBottom;
    engine::SceneObject* backing = Box("BoardPanel", boardObject, 0.0f, gridY, BoardWidth, gridH);
    AddSlicedArt(backing, "stage/board_panel", 48.0f);
    const float barY = BoardHeight * 0.5f - BarHeight * 0.5f - 8.0f;
    engine::SceneObject* bar = Box("InstructionBar", boardObject, 0.0f, barY, BoardWidth - 40.0f, BarHeight);
    AddSlicedArt(bar, "stage/instruction_bar", 40.0f);
    engine::SceneObject* question =
        Box("QuestionRoot", boardObject, 0.0f, barY, BoardWidth - 100.0f, BarHeight - 24.0f);
    auto* row = question->AddComponent<engine::HorizontalLayoutGroup>();
    row->ChildControlWidth = true;
    row->ChildControlHeight = true;
    row->Spacing = 12.0f;
    // The cards fill the free middle: as large as the board fits, margins for the backing's rim.
    engine::SceneObject* blockRoot =
        Box("StageBlockRoot", boardObject, 0.0f, gridY, BoardWidth - 2.0f * CardMargin, gridH - 2.0f * CardMargin);
    auto* grid = blockRoot->AddComponent<AutoResizeGridLayoutGroup>();
    grid->FitBoard = true;
    grid->Spacing = {8.0f, 8.0f};
    // Boards narrower or shorter than the grid's area sit in its middle, on the backing.
    grid->ChildAlignment = engine::eTextAnchor::MiddleCenter;
    // The backing hugs the cards and the instruction line rides on it.
    auto* fit = boardObject->AddComponent<YkBoardBacking>();
    fit->Grid = blockRoot->GetRectTransform();
    fit->Backing = backing->GetRectTransform();
    fit->Above = {bar->GetRectTransform(), question->GetRectTransform()};
    fit->Margin = CardMargin;
    fit->Gap = 8.0f;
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
    engine::SceneObject* hud = Pin(Box("Hud", screen, -760.0f, 0.0f, 360.0f, 1000.0f), LeftEdge);
    AddSlicedArt(hud, "ui/panel", 48.0f);
    AddArt(Box("TimerIcon", hud, -115.0f, 400.0f, 88.0f, 88.0f), "ui/icon_timer");
    // The numbers a pupil checks mid-round, in the heavy round face the result panel uses too.
    gui.Timer = AddText(Box("Timer", hud, 40.0f, 400.0f, 240.0f, 90.0f), "5 : 00", 64);
    gui.Timer->SetFont(engine::Text::ExtraBoldFont);
    AddArt(Box("ScoreIcon", hud, -115.0f, 290.0f, 80.0f, 80.0f), "ui/icon_score");
    gui.Score = AddText(Box("Score", hud, 40.0f, 290.0f, 240.0f, 80.0f), "0", 56);
    gui.Score->SetFont(engine::Text::ExtraBoldFont);

    // Pairs made of the goal, under the score, in the same face: the round's end in sight.
    gui.Pairs = AddText(Box("Pairs", hud, 0.0f, 220.0f, 300.0f, 50.0f), "0 / 20", 40);
    gui.Pairs->SetFont(engine::Text::BoldFont);
    gui.Pairs->SetColor(Yolk);

    // The gauge pictures share one frame: fill and shadow cover the frame's track exactly. Gauge
    // and egg stay inside the panel's frame, with room for the fever shake.
    engine::SceneObject* feverRoot = Box("FeverRoot", hud, -22.0f, 160.0f, 270.0f, 40.0f);
    gui.FeverRoot = feverRoot;
    AddArt(feverRoot, "ui/fever_gauge_frame");
    gui.FeverTrackingGuage = Filled(Full("FeverTrackingGuage", feverRoot), {1.0f, 0.45f, 0.2f, 1.0f});
    gui.FeverTrackingGuage->SetSprite(Art("ui/fever_gauge_shadow"));
    gui.FeverMainGuage = Filled(Full("FeverMainGuage", feverRoot), Ink);
    gui.FeverMainGuage->SetSprite(Art("ui/fever_gauge_fill"));
    engine::Text* rate = AddText(Box("FeverGuageRate", feverRoot, 0.0f, -48.0f, 270.0f, 48.0f), "0%", 36);
    rate->SetFont(engine::Text::BoldFont);
    gui.FeverGuageRate = rate;
    gui.FeverEggImage = AddArt(Box("FeverEggImage", hud, 118.0f, 170.0f, 60.0f, 75.0f), "egg/egg_yellow_whole");
    AddArt(Box("FeverIcon", hud, -132.0f, 112.0f, 44.0f, 44.0f), "ui/icon_fever");

    // Word and count share the panel's width, so a three-digit combo still clears its frame.
    engine::SceneObject* combo = Box("ComboImage", hud, -52.0f, -20.0f, 206.0f, 64.0f);
    gui.ComboImage = AddArt(combo, "ui/combo");
    gui.ComboText = AddText(Box("ComboText", combo, 146.0f, 0.0f, 150.0f, 90.0f), "0", 72);
    gui.ComboText->SetFont(engine::Text::ExtraBoldFont);
    gui.ComboText->SetColor(Yolk);
    combo->SetActive(false);

    engine::SceneObject* glow = Full("VignettingRoot", screen);
    // Under the board, the HUD and the items: the warmth rims the screen and never washes over
    // the timer, the score or an item's icon.
    glow->SetAsFirstSibling();
    gui.VignettingRoot = glow;
    // The glow cut into four edge bands, each anchored to its window edge and pivoting on it, so
    // the fever shake (scale by up to half either way) only breathes the band's depth and never
    // lifts it off the edge. Along the edge each band is twice the window's length, so even
    // shrunk by half it reaches both corners, where the bands overlap as in the whole picture.
    if (engine::SpritePtr edges = Art("effects/edge_glow_lines")) {
        constexpr float Band = 216.0f, Side = 288.0f, Overlap = 2.0f * Band;
        struct Edge {
            const char* Name;
            engine::Vector2 AnchorMin, AnchorMax, Pivot, Size;
            engine::Rect Cut;  // counts from the picture's bottom edge
        };
        // Each piece is one texel of its edge's warmth: the glow does not change along an edge,
        // so the line stretched along it shows what the whole picture's edge would, and a
        // renderer drawing by the processor fills it row by row instead of sampling every pixel
        // of a band whose size the shake changes each frame. The picture holds just those lines
        // (the side bands side by side, the top band's column over the bottom band's), so the
        // fever's first frame decodes a twentieth of a screen-sized picture.
        constexpr float Column = 2.0f * Side + 1.0f;  // the middle of three equal columns
        const Edge bands[] = {
            {"Top", {-0.5f, 1.0f}, {1.5f, 1.0f}, {0.5f, 1.0f}, {Overlap, Band}, {Column, Band, 1.0f, Band}},
            {"Bottom", {-0.5f, 0.0f}, {1.5f, 0.0f}, {0.5f, 0.0f}, {Overlap, Band}, {Column, 0.0f, 1.0f, Band}},
            {"Left", {0.0f, -0.5f}, {0.0f, 1.5f}, {0.0f, 0.5f}, {Side, Overlap}, {0.0f, Band, Side, 1.0f}},
            {"Right", {1.0f, -0.5f}, {1.0f, 1.5f}, {1.0f, 0.5f}, {Side, Overlap}, {Side, Band, Side, 1.0f}},
        };
        for (const Edge& e : bands) {
            auto part = std::make_shared<engine::Sprite>(*edges);
            part->PixelRect = e.Cut;
            engine::SceneObject* band = engine::CreateUIObject(e.Name, glow);
            engine::RectTransform* rt = band->GetRectTransform();
            rt->SetAnchors(e.AnchorMin, e.AnchorMax);
            rt->SetPivot(e.Pivot);
            rt->SetAnchoredPosition({0.0f, 0.0f});
            rt->SetSizeDelta(e.Size);
            engine::Image* image = AddImage(band, Ink);
            image->SetSprite(std::move(part));
            gui.FeverVignetting.emplace_back(image);
        }
    }
    glow->SetActive(false);

    // Along the bottom edge, behind the board, which reaches down to it.
    engine::SceneObject* fever = Box("FeverFever", screen, 0.0f, -505.0f, 1100.0f, 70.0f);
    fever->SetSiblingIndex(1);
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
            Pin(Box(Names[i], screen, 790.0f, 230.0f - 240.0f * static_cast<float>(i), 180.0f, 180.0f), RightEdge);
        AddImage(obj, Clear, true);
        engine::SceneObject* glow = Box("EffectRoot", obj, 0.0f, 0.0f, 240.0f, 240.0f);
        AddArt(glow, "ui/item_active_glow");
        engine::Image* icon = AddArt(Full("Icon", obj), Icons[i]);
        // The cover matches the icon's round badge, so it shrinks with it.
        engine::Image* cool = AddArt(Full("CoolTime", obj), "ui/item_cooldown");
        cool->SetType(engine::Image::eType::Filled);
        cool->SetFillMethod(engine::Image::eFillMethod::Radial360);
        engine::SceneObject* badge = Box("CountBadge", obj, 62.0f, 62.0f, 64.0f, 64.0f);
        engine::Image* badgeImage = AddArt(badge, "ui/item_count_badge");
        engine::Text* count = AddText(Full("Count", badge), "", 40);
        count->SetFont(engine::Text::ExtraBoldFont);
        auto* item = obj->AddComponent<YkStageItem>();
        item->ItemCountText = count;
        item->ItemDurationImage = cool;
        item->EffectRoot = glow;
        item->ItemIconImage = icon;
        item->ItemCountImage = badgeImage;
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
        engine::SceneObject* b = Pin(Box(name, screen, x, 470.0f, 112.0f, 112.0f), TopRight);
        AddArt(b, art, true);
        AddButton(b, call(fn));
    }
    engine::SceneObject* notepad = Pin(Box("NotePadButton", screen, 790.0f, -440.0f, 112.0f, 112.0f), BottomRight);
    AddArt(notepad, "ui/button_notepad", true);
    AddButton(notepad, [] {
        if (YkRoot* root = YkRoot::Instance()) root->OnClick_OpenPaint();
    });

    // Pause and help: a dimmed screen with a framed card; the help card pictures a matched pair
    // and says, in short lines a pupil reads at a glance, the goal and its time, how pairs are
    // made, the ice and trap cards, fever and the items.
    static constexpr const char* HelpLines =
        "5분 안에 짝을 20번 맞히면 알이 깨어나요!\n"
        "식과 답이 같은 카드 두 장을 눌러 짝을 맞춰요.\n"
        "얼음 카드는 바로 옆에서 짝을 맞히면 녹아요.\n"
        "줄무늬 테두리에 ! 표시가 붙은 카드는 함정이에요. 조심!\n"
        "연속으로 맞히면 피버! 그동안 점수를 두 배로 받아요.\n"
        "아이템: 점수 두 배, 시간 멈춤, 짝을 알려 주는 힌트";
    for (const auto& [name, title, height] :
         {std::tuple{"PausePopup", "일시 정지", 520.0f}, std::tuple{"HelpPopup", "도움말", 900.0f}}) {
        const bool help = std::string(name) == "HelpPopup";
        engine::SceneObject* popup = Full(name, screen);
        AddImage(popup, Shade, true);
        engine::SceneObject* card = Box("Panel", popup, 0.0f, 0.0f, help ? 1280.0f : 1060.0f, height);
        AddSlicedArt(card, "ui/panel", 48.0f);
        const float top = height * 0.5f;
        AddText(Box("Text", card, 0.0f, top - 90.0f, 700.0f, 110.0f), title, 72);
        if (help) {
            AddArt(Box("PairPicture", card, 0.0f, top - 260.0f, 560.0f, 190.0f), "ui/help_pair");
            engine::Text* lines = AddText(Box("Rules", card, 0.0f, -70.0f, 1200.0f, 400.0f), HelpLines, 42);
            lines->SetAlignment(engine::eTextAnchor::MiddleCenter);
        }
        if (help) {
            engine::SceneObject* resume = Box("ContinueButton", card, 0.0f, -top + 110.0f, 360.0f, 110.0f);
            AddSlicedArt(resume, "ui/panel", 48.0f, true)->SetColor(Yolk);
            AddText(Full("Label", resume), "계속하기");
            AddButton(resume, call(&YkScene_MainGame::Onclick_Continue));
        } else {
            // The music and effect switches in the band between the title and the buttons, a
            // speaker each that shows its state; a classroom can mute without leaving the round.
            auto* switches = popup->AddComponent<YkSoundSwitches>();
            switches->SpeakerIcons = {Art("ui/icon_sound_on"), Art("ui/icon_sound_off")};
            engine::Ref<YkSoundSwitches> switchesRef(switches);
            for (const auto& [switchName, word, x, music] : {std::tuple{"MusicSwitch", "배경 음악", -250.0f, true},
                                                             std::tuple{"EffectSwitch", "효과음", 250.0f, false}}) {
                engine::SceneObject* row = Box(switchName, card, x, 40.0f, 460.0f, 130.0f);
                AddSlicedArt(row, "ui/inset", 24.0f, true);
                engine::Text* text = AddText(Box("Word", row, -60.0f, 0.0f, 300.0f, 80.0f), word, 46);
                text->SetAlignment(engine::eTextAnchor::MiddleLeft);
                engine::Image* icon = AddArt(Box("Icon", row, 155.0f, 0.0f, 104.0f, 104.0f), "ui/icon_sound_on");
                (music ? switches->BackgroundSoundImage : switches->EffectSoundImage) = icon;
                AddButton(row, [switchesRef, music = music] {
                    if (YkSoundSwitches* s = switchesRef.Get())
                        music ? s->OnClick_BackgroundSound() : s->OnClick_EffectSound();
                });
            }
            // Going on is the big yolk button; starting over and leaving sit beside it, plain.
            struct Choice {
                const char* Name;
                const char* Label;
                float X;
                void (YkScene_MainGame::*Then)();
            };
            for (const Choice& c :
                 {Choice{"ContinueButton", "계속하기", 0.0f, nullptr},
                  Choice{"PauseReplayButton", "다시 하기", -330.0f, &YkScene_MainGame::OnClick_Replay},
                  Choice{"PauseExitButton", "나가기", 330.0f, &YkScene_MainGame::OnClick_Lobby}}) {
                engine::SceneObject* b = Box(c.Name, card, c.X, -top + 110.0f, 300.0f, 110.0f);
                engine::Image* plate = AddSlicedArt(b, "ui/panel", 48.0f, true);
                if (!c.Then) plate->SetColor(Yolk);
                AddText(Full("Label", b), c.Label);
                // The clock runs again first: a new round or the lobby never starts frozen.
                AddButton(b, [ref, then = c.Then] {
                    YkScene_MainGame* g = ref.Get();
                    if (!g) return;
                    g->Onclick_Continue();
                    if (then) (g->*then)();
                });
            }
        }
        popup->SetActive(false);
        (help ? gui.HelpPopup : gui.PausePopup) = popup;
    }

    // Closing the window mid-round asks first: the round is lost on leaving. Going on is the big
    // yolk button, as on the pause card.
    engine::SceneObject* quit = Full("QuitPopup", screen);
    AddImage(quit, Shade, true);
    engine::SceneObject* quitCard = Box("Panel", quit, 0.0f, 0.0f, 1000.0f, 480.0f);
    AddSlicedArt(quitCard, "ui/panel", 48.0f);
    engine::Text* quitText = AddText(Box("Text", quitCard, 0.0f, 70.0f, 900.0f, 220.0f),
                                     "게임을 끝낼까요?\n지금 하던 판은 저장되지 않아요.", 52);
    quitText->SetAlignment(engine::eTextAnchor::MiddleCenter);
    for (const auto& [quitName, label, x, yolk, fn] :
         {std::tuple{"QuitButton", "끝내기", -230.0f, false, &YkScene_MainGame::OnClick_Quit},
          std::tuple{"QuitContinueButton", "계속하기", 230.0f, true, &YkScene_MainGame::OnClick_QuitCancel}}) {
        engine::SceneObject* b = Box(quitName, quitCard, x, -130.0f, 360.0f, 110.0f);
        engine::Image* plate = AddSlicedArt(b, "ui/panel", 48.0f, true);
        if (yolk) plate->SetColor(Yolk);
        AddText(Full("Label", b), label);
        AddButton(b, call(fn));
    }
    quit->SetActive(false);
    gui.QuitPopup = quit;

    // A stage whose boards cannot be built: a word for the pupil to fetch the teacher, and a way out.
    engine::SceneObject* failed = Full("LoadErrorPopup", screen);
    AddImage(failed, Shade, true);
    engine::SceneObject* failedCard = Box("Panel", failed, 0.0f, 0.0f, 1000.0f, 460.0f);
    AddSlicedArt(failedCard, "ui/panel", 48.0f);
    engine::Text* failedText = AddText(Box("Text", failedCard, 0.0f, 60.0f, 900.0f, 220.0f),
                                       "문제를 불러오지 못했어요.\n선생님께 알려 주세요.", 56);
    failedText->SetAlignment(engine::eTextAnchor::MiddleCenter);
    engine::SceneObject* leave = Box("ExitButton", failedCard, 0.0f, -120.0f, 360.0f, 110.0f);
    AddSlicedArt(leave, "ui/panel", 48.0f, true)->SetColor(Yolk);
    AddText(Full("Label", leave), "나가기");
    AddButton(leave, call(&YkScene_MainGame::OnClick_Exit));
    failed->SetActive(false);
    gui.LoadErrorPopup = failed;

    YkResultSceneArt::BuildResultPanel(game, screen);

    engine::SceneObject* blocker = Full("IgnoreInputPanel", screen);
    AddImage(blocker, Clear, true);
    blocker->SetActive(false);
    gui.IgnoreInputPanel = blocker;
    gui.CountDownTemplate = CountDownTemplate();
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
        out.Root->ResourceSetting.AheadPictures = YkBlockArt::GlyphPictures();
        out.Root->GameSetting.StartScene = "YkScene_MainGame";
        out.Root->GameSetting.DataInfoJson = std::move(questions);

        engine::SceneObject* canvas = engine::CreateUIObject("GameCanvas");
        canvas->AddComponent<engine::Canvas>();
        out.Canvas = canvas;
        // The night sky covers a window of any shape: kept in its proportions, cut at the sides
        // of a tall window or at the top and bottom of a wide one.
        engine::SceneObject* backdrop = Full("Backdrop", canvas);
        AddArt(backdrop, "stage/background");
        auto* cover = backdrop->AddComponent<engine::RatioFitter>();
        cover->AspectRatio = engine::Canvas::ReferenceResolution.x / engine::Canvas::ReferenceResolution.y;
        auto* scenes = canvas->AddComponent<KSceneManager>();

        engine::SceneObject* screen = Full("YkScene_MainGame", canvas);
        out.MainGame = screen->AddComponent<YkScene_MainGame>();
        engine::SceneObject* boardObject = Box("StageQuiz", screen, BoardCentreX, 0.0f, BoardWidth, BoardHeight);
        out.Board = boardObject->AddComponent<YkStageQuiz>();
        BuildBoard(out.Board, boardObject);
        BuildHud(out.MainGame, screen);
        out.Items = BuildItems(screen);
        // The egg stands in the HUD column: its view keeps the HUD's distance from the left edge.
        if (engine::SceneObject* props = YkEggSceneArt::Build(out.MainGame, screen)) Pin(props, LeftEdge);
        BuildPanels(out.MainGame, screen);
        YkScene_Rank* rank = YkResultSceneArt::BuildRankScreen(canvas);
        out.Root->Paint = YkNotePadArt::Build(canvas);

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
