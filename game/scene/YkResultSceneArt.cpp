// The result panel and the rank screen: a card with the crown or the skull, the ribbon, the stars,
// the stage's numbers and big buttons; the rank list as a scroll view of drawn rows.
#include "game/scene/YkResultSceneArt.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>

#include "engine/anim/Ease.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "game/scene/YkSceneKit.h"
#include "game/screens/YkListItem_Rank.h"
#include "game/screens/YkScene_Rank.h"
#include "game/screens/YkScene_Result.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

using namespace SceneKit;

namespace {

constexpr engine::Color Caption{0.86f, 0.82f, 1.0f, 1.0f};
constexpr engine::Color TextShadow{0.08f, 0.05f, 0.14f, 0.6f};
constexpr engine::Color CrownGlow{1.0f, 0.88f, 0.45f, 0.55f};
constexpr engine::Color SkullGlow{0.72f, 0.62f, 1.0f, 0.55f};
constexpr engine::Color ExitColor{1.0f, 0.56f, 0.76f, 1.0f};
constexpr engine::Color RankColor{0.74f, 0.58f, 1.0f, 1.0f};
constexpr engine::Color ReplayColor{0.46f, 0.86f, 0.52f, 1.0f};
constexpr engine::Color BackColor{1.0f, 0.80f, 0.32f, 1.0f};
constexpr engine::Color ResultColor{0.44f, 0.76f, 1.0f, 1.0f};

// The size of one rank row, used both by the row template and by the list's grid cells, so that
// the two agree.
constexpr float RowWidth = 1160.0f;
constexpr float RowHeight = 104.0f;

// Grows a picture in from nothing with a little overshoot each time its panel opens; in real
// time, so it plays while the stage's own clock is stopped at the result.
class YkPopIn : public engine::Component {
public:
    // Seconds to wait at the starting scale before growing.
    float Delay = 0.0f;
    float Duration = 0.3f;
    float From = 0.0f;  // the scale it starts at

protected:
    void OnEnable() override {
        // Time starts below zero and counts up through the wait. With a delay of 0.1 and a
        // duration of 0.3, the picture holds its starting scale for 0.1 seconds and is full size
        // at 0.4.
        _time = -Delay;
        // Applied at once, so that a reopened panel does not show the full size left from last
        // time until the next update.
        Apply();
    }
    void Update() override {
        // The step that passes the end is still applied, with t clamped to 1, so the scale settles
        // at full size before the updates stop.
        if (_time >= Duration) return;
        _time += engine::Time::UnscaledDeltaTime();
        Apply();
    }

private:
    void Apply() {
        const float t = _time <= 0.0f ? 0.0f : engine::Mathf::Clamp01(_time / Duration);
        // OutBack runs past 1 before it settles, and a clamped blend would cut that overshoot off.
        // For the card, which starts at 0.85, an eased value of 1.1 gives a scale of 1.015.
        const float s = engine::Mathf::LerpUnclamped(From, 1.0f, engine::Ease::Evaluate(engine::eEase::OutBack, t));
        GetTransform().SetLocalScale({s, s, 1.0f});
    }

    float _time = 0.0f;
};

// A sparkle that twinkles beside the crown: its alpha and size breathe on a phase of its own.
class YkTwinkle : public engine::Component {
public:
    // Radians added to the sine, so that sparkles started together do not move together.
    float Phase = 0.0f;
    // Radians per second: at 3 one full breath takes about 2.1 seconds.
    float Speed = 3.0f;

protected:
    void Update() override {
        _time += engine::Time::UnscaledDeltaTime();
        // Shifts the sine from -1..1 to 0..1. Alpha then moves between 0.25 and 1 and the scale
        // between 0.6 and 1, so a sparkle dims but never goes out.
        const float wave = 0.5f + 0.5f * std::sin(_time * Speed + Phase);
        if (auto* image = GetComponent<engine::Image>()) {
            // Only the alpha is replaced; the image keeps its tint.
            engine::Color c = image->Color();
            c.a = 0.25f + 0.75f * wave;
            image->SetColor(c);
        }
        const float s = 0.6f + 0.4f * wave;
        GetTransform().SetLocalScale({s, s, 1.0f});
    }

private:
    float _time = 0.0f;
};

// A rank row that shows the first three places as medals instead of a number.
class YkRankRow : public YkListItem_Rank {
public:
    engine::Ref<engine::Image> Medal;
    // Index 0 holds the first place's picture, index 2 the third's.
    std::array<engine::SpritePtr, 3> Medals{};

    void InitItem(int32_t rank, const std::string& id, int32_t score) override {
        YkListItem_Rank::InitItem(rank, id, score);
        // The range is tested before the array is read, so a rank of 0 or 4 never indexes it. A
        // place whose picture is empty keeps its number.
        const bool medal = rank >= 1 && rank <= 3 && Medals[static_cast<size_t>(rank - 1)];
        if (engine::Image* image = Medal.Get()) {
            if (medal) image->SetSprite(Medals[static_cast<size_t>(rank - 1)]);
            // Medal and number are both switched on every call, in opposite directions. A row
            // filled first for place 2 and then for place 7 therefore loses its medal and gets its
            // number back.
            image->Owner().SetActive(medal);
        }
        if (engine::Text* text = Rank.Get()) text->Owner().SetActive(!medal);
    }
};

// A text with a soft drop shadow under it; both fill `obj`. Returns the front text.
engine::Text* ShadowText(engine::SceneObject* obj, const std::string& text, int32_t size, const char* font,
                         engine::Color color = Ink) {
    // Made first so that it lies behind the front text. Only the front text is returned, so
    // changing its words later would leave the old ones in the shadow; use this for fixed words.
    engine::Text* shadow = AddText(Full("Shadow", obj), text, size);
    shadow->SetFont(font);
    shadow->SetColor(TextShadow);
    shadow->GetRectTransform()->SetAnchoredPosition({0.0f, -5.0f});
    engine::Text* front = AddText(Full("Text", obj), text, size);
    front->SetFont(font);
    front->SetColor(color);
    return front;
}

// A single text without a shadow, which suits values that are rewritten later, such as scores and
// names.
engine::Text* AlignedText(engine::SceneObject* obj, const std::string& text, int32_t size, const char* font,
                          engine::Color color, engine::eTextAnchor alignment) {
    engine::Text* t = AddText(obj, text, size);
    t->SetFont(font);
    t->SetColor(color);
    t->SetAlignment(alignment);
    return t;
}

// A candy button: a tinted pill with the round icon at its left and a short label beside it.
template <class F>
engine::Button* CandyButton(const char* name, engine::SceneObject* parent, float x, float y, float w, float h,
                            engine::Color color, const char* icon, const char* label, F&& onClick) {
    // Everything inside follows from the button's size. At 296 by 112 the icon is 98 wide and
    // covers -140 to -42, and the label runs from -38 to 138, which leaves 10 units at the right
    // edge.
    engine::SceneObject* b = Box(name, parent, x, y, w, h);
    AddSlicedArt(b, "ui/pill", 56.0f, true)->SetColor(color);
    const float iconSize = h - 14.0f;
    AddArt(Box("Icon", b, -w * 0.5f + iconSize * 0.5f + 8.0f, 2.0f, iconSize, iconSize), icon);
    const float labelLeft = iconSize + 12.0f;
    ShadowText(Box("Label", b, (labelLeft - 10.0f) * 0.5f, 4.0f, w - labelLeft - 10.0f, h), label, 40,
               engine::Text::ExtraBoldFont);
    return AddButton(b, std::forward<F>(onClick));
}

}  // namespace

// Builds the panel under the stage screen and shares out its parts: the marks, ribbons and stars
// go to YkScene_Result's own setting, while the four number texts and the panel itself go to the
// game's. `game` must not be null, as its setting is used at once.
void YkResultSceneArt::BuildResultPanel(YkScene_MainGame* game, engine::SceneObject* screen) {
    auto& gui = game->GuiSetting;
    engine::SceneObject* result = Full("YkScene_Result", screen);
    // The dark shade fills the screen and takes presses, so the stage beneath cannot be touched
    // while the result is up.
    AddImage(result, {0.03f, 0.02f, 0.08f, 0.68f}, true);
    auto* panel = result->AddComponent<YkScene_Result>();
    auto& setting = panel->Setting;

    // The card; everything below is placed from its centre.
    engine::SceneObject* card = Box("Panel", result, 0.0f, -40.0f, 980.0f, 860.0f);
    AddSlicedArt(card, "ui/panel", 48.0f);
    // The card grows only from 0.85, and faster than its parts. Their own scales multiply with the
    // card's, so they pop in while it is still settling.
    auto* cardPop = card->AddComponent<YkPopIn>();
    cardPop->From = 0.85f;
    cardPop->Duration = 0.25f;

    // Crown or skull above the card's top edge, each with its pulsing glow behind it.
    for (const auto& [name, picture, glowPicture, glowColor, y, w, h, glowSize, root, grow] :
         {std::tuple{"CrownRoot", "ui/crown", "ui/countdown_burst", CrownGlow, 445.0f, 290.0f, 218.0f, 620.0f,
                     &setting.CrownRoot, &setting.CrownGrowImage},
          std::tuple{"SkullRoot", "ui/skull", "ui/result_glow", SkullGlow, 440.0f, 236.0f, 236.0f, 520.0f,
                     &setting.SkullRoot, &setting.SkullGrowImage}}) {
        // The card's top edge is at 430, so a centre of 445 or 440 lets each mark straddle it,
        // about half above and half on the card.
        engine::SceneObject* mark = Box(name, card, 0.0f, y, w, h);
        // Has to come before the picture, since later children are drawn over earlier ones.
        engine::Image* glow = AddArt(Box("Grow", mark, 0.0f, 0.0f, glowSize, glowSize), glowPicture);
        glow->SetColor(glowColor);
        *grow = glow;
        AddArt(Full("Picture", mark), picture);
        // The slot's address tells which of the two marks is being built; only the crown gets
        // sparkles.
        if (root == &setting.CrownRoot) {
            float phase = 0.0f;
            for (const auto& [sx, sy, size] : {std::tuple{-190.0f, 40.0f, 70.0f}, std::tuple{200.0f, 70.0f, 56.0f},
                                               std::tuple{-150.0f, -70.0f, 44.0f}, std::tuple{170.0f, -40.0f, 40.0f}}) {
                engine::SceneObject* sparkle = Box("Sparkle", mark, sx, sy, size, size);
                AddArt(sparkle, "effects/sparkle");
                auto* twinkle = sparkle->AddComponent<YkTwinkle>();
                twinkle->Phase = phase;
                // The four sparkles start at 0, 1.7, 3.4 and 5.1, spread over one turn of about
                // 6.28.
                phase += 1.7f;
            }
        }
        mark->AddComponent<YkPopIn>()->Delay = 0.1f;
        // Both marks start hidden; making one active is what starts its pop-in.
        mark->SetActive(false);
        *root = mark;
    }

    // The ribbon with the word of the result.
    for (size_t i = 0; i < setting.Lables.size(); ++i) {
        // Slot 0 is the ribbon for success and the other the one for time running out, so the
        // order in the setting carries meaning.
        const bool win = i == 0;
        engine::SceneObject* label = Box(win ? "LabelClear" : "LabelTimeOut", card, 0.0f, 262.0f, 780.0f, 156.0f);
        AddArt(label, win ? "ui/ribbon_win" : "ui/ribbon_lose");
        // The time-out phrase is longer, so it takes a smaller size in the same 560 unit box.
        ShadowText(Box("Word", label, 0.0f, 6.0f, 560.0f, 110.0f), win ? "클리어!" : "시간이 끝났어요", win ? 76 : 64,
                   engine::Text::ExtraBoldFont);
        label->AddComponent<YkPopIn>()->Delay = 0.05f;
        label->SetActive(false);
        setting.Lables[i] = label;
    }

    // Three stars, the middle one raised and larger; the panel fills them.
    setting.StarSprite = Art("ui/star");
    setting.EmptyStarSprite = Art("ui/star_empty");
    for (size_t i = 0; i < setting.Stars.size(); ++i) {
        const bool middle = i == 1;
        const float size = middle ? 164.0f : 132.0f;
        // The centres are 168 apart: the side stars end at -102 and begin at 102, and the middle
        // one covers -82 to 82, leaving 20 units between them.
        engine::SceneObject* star =
            Box("Star", card, (static_cast<float>(i) - 1.0f) * 168.0f, middle ? 128.0f : 112.0f, size, size);
        engine::Image* image = AddImage(star, Ink);
        image->SetSprite(setting.EmptyStarSprite);
        // Delays of 0.2, 0.3 and 0.4 seconds bring the stars in from left to right, the last
        // reaching full size at about 0.7.
        star->AddComponent<YkPopIn>()->Delay = 0.2f + 0.1f * static_cast<float>(i);
        setting.Stars[i] = image;
    }

    // The stage's numbers, one line each: icon, caption, value. The pairs made come first: on a
    // time-out they tell the pupil how close the egg came to hatching.
    const auto statLine = [card](const char* name, float y, const char* icon, const char* caption) {
        // Lines are 68 tall and set 76 apart, which leaves 8 units between them. The last one ends
        // at -256, just above the buttons, whose tops are at -270, so a fifth line would not fit
        // without moving them.
        engine::SceneObject* line = Box(name, card, 0.0f, y, 720.0f, 68.0f);
        AddSlicedArt(line, "ui/inset", 30.0f);
        AddArt(Box("Icon", line, -318.0f, 0.0f, 56.0f, 56.0f), icon);
        AlignedText(Box("Caption", line, -110.0f, 2.0f, 320.0f, 62.0f), caption, 38, engine::Text::BoldFont, Caption,
                    engine::eTextAnchor::MiddleLeft);
        // The caption's box reaches 50 and this one begins at -30. They can overlap because the
        // caption is set to the left and the value to the right. Only the value is returned, as it
        // is the part that changes.
        return AlignedText(Box("Value", line, 150.0f, 2.0f, 360.0f, 62.0f), "0", 46, engine::Text::ExtraBoldFont, Yolk,
                           engine::eTextAnchor::MiddleRight);
    };
    gui.ResultPairs = statLine("ResultPairs", 6.0f, "egg/egg_yellow_whole", "맞힌 짝");
    // The egg in its own proportions, as beside the pairs counter during the round.
    if (engine::SceneObject* egg = card->Find("ResultPairs/Icon"))
        egg->GetRectTransform()->SetSizeDelta({45.0f, 56.0f});
    gui.ResultScore = statLine("ResultScore", -70.0f, "ui/icon_score", "점수");
    gui.ResultUseItemCount = statLine("ResultUseItemCount", -146.0f, "ui/icon_items", "사용한 아이템");
    gui.ResultRemainTime = statLine("ResultRemainTime", -222.0f, "ui/icon_timer", "남은 시간");
    // Shown as they will read, so that their glyphs are made ready with the panel's.
    if (engine::Text* time = gui.ResultRemainTime.Get()) time->SetText("0 : 00");
    if (engine::Text* pairs = gui.ResultPairs.Get()) pairs->SetText("0 / 20");

    engine::Ref<YkScene_Result> panelRef(panel);
    // Turns one of the panel's methods into a press handler. The Ref is checked at each press, so
    // a button does nothing once the panel is gone.
    const auto panelCall = [panelRef](void (YkScene_Result::*fn)()) {
        return [panelRef, fn] {
            if (YkScene_Result* p = panelRef.Get()) (p->*fn)();
        };
    };
    // Three buttons 296 wide, 316 apart, cover -464 to 464 with gaps of 20, inside the card's half
    // width of 490.
    float x = -316.0f;
    for (const auto& [name, color, icon, label, fn] :
         {std::tuple{"ExitButton", ExitColor, "ui/button_exit", "나가기", &YkScene_Result::OnClick_Exit},
          std::tuple{"RankButton", RankColor, "ui/button_rank", "순위", &YkScene_Result::OnClick_Rank},
          std::tuple{"ReplayButton", ReplayColor, "ui/button_replay", "다시 하기", &YkScene_Result::OnClick_Replay}}) {
        CandyButton(name, card, x, -326.0f, 296.0f, 112.0f, color, icon, label, panelCall(fn));
        x += 316.0f;
    }
    // Hidden only once it is complete; activating it later starts the pop-ins on the card and its
    // stars.
    result->SetActive(false);
    gui.YkScene_Result = panel;
}

// Describes how a rank row is made without making one. The pictures are fetched once here and
// captured by the Build function, so each row built from the template uses the same ones.
engine::TemplatePtr YkResultSceneArt::RankListItem() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "ListItem_Rank";
    tmpl->IsUI = true;
    const std::array<engine::SpritePtr, 3> medals{Art("ui/medal_1"), Art("ui/medal_2"), Art("ui/medal_3")};
    const engine::SpritePtr backing = SlicedArt("ui/rank_row", 32.0f);
    const engine::SpritePtr star = Art("ui/icon_score");
    tmpl->Build = [medals, backing, star](engine::SceneObject& root) {
        root.GetRectTransform()->SetSizeDelta({RowWidth, RowHeight});
        engine::Image* back = AddImage(&root, Ink);
        back->SetSprite(backing);
        // Slicing keeps the rounded corners in shape while the backing stretches to the full row
        // width.
        back->SetType(engine::Image::eType::Sliced);
        auto* item = root.AddComponent<YkRankRow>();
        item->Medals = medals;
        // Shares its place with the rank number below. InitItem shows one or the other, and until
        // then the medal is hidden and the number blank.
        engine::SceneObject* medal = Box("Medal", &root, -500.0f, 2.0f, 84.0f, 84.0f);
        item->Medal = AddImage(medal, Ink);
        medal->SetActive(false);
        // The centres -500, -140 and 290 for rank, name and score are also those of the column
        // heads in BuildRankScreen, so a column has to be moved in both places.
        item->Rank = AlignedText(Box("Rank", &root, -500.0f, 2.0f, 120.0f, 90.0f), "", 46, engine::Text::ExtraBoldFont,
                                 Ink, engine::eTextAnchor::MiddleCenter);
        item->ID = AlignedText(Box("ID", &root, -140.0f, 2.0f, 520.0f, 90.0f), "", 42, engine::Text::BoldFont, Ink,
                               engine::eTextAnchor::MiddleLeft);
        // The score's box ends at 490 and the star begins at 506, so right-aligned numbers of any
        // length line up beside it.
        item->Score = AlignedText(Box("Score", &root, 290.0f, 2.0f, 400.0f, 90.0f), "", 44, engine::Text::ExtraBoldFont,
                                  Yolk, engine::eTextAnchor::MiddleRight);
        AddImage(Box("Star", &root, 534.0f, 2.0f, 56.0f, 56.0f), Ink)->SetSprite(star);
    };
    return tmpl;
}

// Builds the rank screen, hidden, and returns its component. The card with the pupil's own row and
// the list stands on the left and the buttons in a column on the right; the texts, list objects
// and buttons are handed over through the screen's setting.
YkScene_Rank* YkResultSceneArt::BuildRankScreen(engine::SceneObject* canvas) {
    engine::SceneObject* screen = Full("YkScene_Rank", canvas);
    AddArt(screen, "stage/background", true);
    AddImage(Full("Shade", screen), {0.03f, 0.02f, 0.08f, 0.5f});
    auto* rank = screen->AddComponent<YkScene_Rank>();
    auto& setting = rank->Setting;
    setting.ListItem = RankListItem();

    // Shifts the card left so that it covers -800 to 520, leaving room for the buttons, which
    // cover 570 to 890.
    constexpr float CardX = -140.0f;
    engine::SceneObject* card = Box("Panel", screen, CardX, -40.0f, 1320.0f, 900.0f);
    AddSlicedArt(card, "ui/panel", 48.0f);
    // A child of the screen and not of the card, so it needs the same shift to stay centred over
    // it.
    engine::SceneObject* title = Box("Title", screen, CardX, 418.0f, 660.0f, 132.0f);
    AddArt(title, "ui/ribbon_win");
    ShadowText(Box("Word", title, 0.0f, 6.0f, 420.0f, 100.0f), "순위", 68, engine::Text::ExtraBoldFont);

    // Column heads over the pupil's own row and the list.
    for (const auto& [text, x, alignment] : {std::tuple{"순위", -500.0f, engine::eTextAnchor::MiddleCenter},
                                             std::tuple{"이름", -140.0f, engine::eTextAnchor::MiddleLeft},
                                             std::tuple{"점수", 290.0f, engine::eTextAnchor::MiddleRight}})
        AlignedText(Box("Head", card, x, 355.0f, x == -140.0f ? 520.0f : 400.0f, 50.0f), text, 32,
                    engine::Text::BoldFont, Caption, alignment);

    engine::SceneObject* mine = Box("MyInfo", card, 0.0f, 275.0f, 1200.0f, 116.0f);
    AddSlicedArt(mine, "ui/rank_row_mine", 32.0f);
    // The three texts of the pupil's own row stay blank until they are filled through the setting.
    setting.MyRank = AlignedText(Box("MyRank", mine, -520.0f, 2.0f, 120.0f, 100.0f), "", 54,
                                 engine::Text::ExtraBoldFont, Yolk, engine::eTextAnchor::MiddleCenter);
    setting.MyID = AlignedText(Box("MyID", mine, -160.0f, 2.0f, 520.0f, 100.0f), "", 46, engine::Text::ExtraBoldFont,
                               Ink, engine::eTextAnchor::MiddleLeft);
    setting.MyScore = AlignedText(Box("MyScore", mine, 290.0f, 2.0f, 420.0f, 100.0f), "", 50,
                                  engine::Text::ExtraBoldFont, Yolk, engine::eTextAnchor::MiddleRight);
    AddArt(Box("Star", mine, 550.0f, 2.0f, 60.0f, 60.0f), "ui/icon_score");
    // A sticker on the row's corner says whose it is.
    engine::SceneObject* me = Box("Me", mine, -592.0f, 30.0f, 82.0f, 82.0f);
    AddArt(me, "ui/item_count_badge");
    ShadowText(Box("Word", me, 0.0f, 2.0f, 82.0f, 70.0f), "나", 40, engine::Text::ExtraBoldFont);

    // The list: a masked viewport that scrolls its rows.
    engine::SceneObject* view = Box("ScrollView", card, 0.0f, -120.0f, 1200.0f, 620.0f);
    // Takes presses across the whole view, so that a drag can also start in the gaps between rows.
    AddImage(view, Clear, true);
    view->AddComponent<engine::RectMask>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    // Each opening starts again from the first place and not from where the list was last left.
    scroll->ReturnToTopOnEnable = true;
    setting.ScrollViewGo = view;
    engine::SceneObject* content = engine::CreateUIObject("Content", view);
    content->GetRectTransform()->SetSizeDelta({1200.0f, 0.0f});
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    // With the spacing, each row takes 116 units, so the 620 unit view shows a little over five at
    // a time.
    grid->CellSize = {RowWidth, RowHeight};
    grid->Spacing = {0.0f, 12.0f};
    grid->Padding.Left = 4;
    grid->Padding.Top = 4;
    // A single column makes the rows stack downwards in the order they are added.
    grid->Constraint = engine::GridLayoutGroup::eConstraint::FixedColumnCount;
    grid->ConstraintCount = 1;
    scroll->SetContent(content->GetRectTransform());
    setting.ContentGo = content;
    // Soft edges over the rows at the top and the bottom of the view.
    for (const bool top : {true, false}) {
        // A child of the view and not of the content, so it stays in place while the rows slide
        // beneath it.
        engine::SceneObject* fade = engine::CreateUIObject(top ? "FadeTop" : "FadeBottom", view);
        engine::RectTransform* rect = fade->GetRectTransform();
        const float height = top ? 36.0f : 60.0f;
        // Stretches across the full width and holds on to the top or the bottom edge. The offset
        // of half its height then brings it fully inside the view: 18 units down for the top, 30
        // up for the bottom.
        rect->SetAnchors({0.0f, top ? 1.0f : 0.0f}, {1.0f, top ? 1.0f : 0.0f});
        rect->SetSizeDelta({0.0f, height});
        rect->SetAnchoredPosition({0.0f, top ? -height * 0.5f : height * 0.5f});
        // One picture serves both edges, turned upside down for the lower one.
        if (!top) rect->SetLocalScale({1.0f, -1.0f, 1.0f});
        AddArt(fade, "ui/list_fade");
    }
    engine::SceneObject* track = engine::CreateUIObject("ScrollBar", view);
    engine::RectTransform* trackRect = track->GetRectTransform();
    // Holds on to the right edge and stretches with the view's height. The negative size takes 16
    // off that height, so the track is 604 long in a 620 view, 8 short at each end.
    trackRect->SetAnchors({1.0f, 0.0f}, {1.0f, 1.0f});
    trackRect->SetSizeDelta({20.0f, -16.0f});
    trackRect->SetAnchoredPosition({-12.0f, 0.0f});
    AddSlicedArt(track, "ui/scroll_track", 10.0f);
    engine::SceneObject* thumb = engine::CreateUIObject("Handle", track);
    AddSlicedArt(thumb, "ui/scroll_thumb", 10.0f);
    // The scroll view needs both: the track for the length to travel and the thumb as the part
    // that moves.
    scroll->SetScrollbar(trackRect, thumb->GetRectTransform());

    engine::Ref<YkScene_Rank> ref(rank);
    // The same kind of handler as in the result panel: the screen is looked up through the Ref at
    // each press.
    const auto call = [ref](void (YkScene_Rank::*fn)()) {
        return [ref, fn] {
            if (YkScene_Rank* r = ref.Get()) (r->*fn)();
        };
    };
    // Buttons 120 tall at 250, 100 and -50 leave gaps of 30. Each one is also stored in the
    // screen's setting through its slot.
    float y = 250.0f;
    for (const auto& [name, color, icon, label, fn, slot] :
         {std::tuple{"Exit", BackColor, "ui/button_back", "뒤로", &YkScene_Rank::OnClick_Back, &setting.Exit},
          std::tuple{"Replay", ReplayColor, "ui/button_replay", "다시 하기", &YkScene_Rank::OnClick_Replay,
                     &setting.Replay},
          std::tuple{"Result", ResultColor, "ui/button_result", "결과", &YkScene_Rank::OnClick_Result,
                     &setting.Result}}) {
        *slot = CandyButton(name, screen, 730.0f, y, 320.0f, 120.0f, color, icon, label, call(fn));
        y -= 150.0f;
    }
    // Hidden once everything is in place; the caller decides when to show it.
    screen->SetActive(false);
    return rank;
}

}  // namespace K7v::Yolkara
