// The UI demo screen: buttons with a click sound, a toggle, a slider, a password field, Korean
// text, tweens (a pulsing colour, a radial fill, a card turning), a grid and a note-pad surface.
#include "app/DemoUi.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/assets/AssetCatalog.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "engine/props/PropRenderer.h"
#include "engine/props/PropView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KEvents.h"
#include "framework/services/KHeadUpDisplay.h"
#include "framework/services/KInputSystem.h"
#include "framework/services/KWindowManager.h"

namespace yolkara::app {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;

// Builds two demo screens in code. BuildUiDemo lays out widgets directly with the small helpers
// Ui, Label and Panel; BuildFrameworkDemo registers window and name-plate templates, then builds a
// scene with the managers that use them. Both create their objects inside a BuildScope and leave
// work that needs the running scene to a posted callback. Handlers and tweens outlive the building
// function, so they hold Ref handles and test them before use, while the counters they share live
// in shared pointers.
constexpr Color Ink = Color::FromRgb(0x4A3A2A);
constexpr Color Cream = Color::FromRgb(0xFFF4DE);
constexpr Color Leaf = Color::FromRgb(0x58B368);
constexpr Color Sun = Color::FromRgb(0xF29E4C);
constexpr Color Sky = Color::FromRgb(0x5DA9E9);

// A white rounded rectangle with its corners as nine-slice borders, for frames of any size.
engine::SpritePtr RoundedSprite(int32_t radius) {
    // Two corners of the radius plus four pixels of middle to stretch: a radius of 24 gives 52 by
    // 52.
    const int32_t size = radius * 2 + 4;
    auto tex = std::make_shared<engine::Texture>(size, size, "rounded");
    const float r = static_cast<float>(radius);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // The pixel centre is clamped to the inner rectangle that joins the corner centres,
            // and d is the distance from there. With a radius of 24, pixel (0, 0) is clamped to
            // (24, 24), giving d of about 33.2; halfway along the left edge d is only 23.5.
            const float cx = std::clamp(static_cast<float>(x) + 0.5f, r, static_cast<float>(size) - r);
            const float cy = std::clamp(static_cast<float>(y) + 0.5f, r, static_cast<float>(size) - r);
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // Alpha falls from 1 to 0 over one pixel around the radius, which smooths the edge:
            // with r = 24, d = 23.5 gives 1, 24 gives 0.5 and 24.5 gives 0. The pixels are plain
            // white so that the colour set on the image decides the look.
            tex->SetPixel(x, y, Color{1, 1, 1, engine::Mathf::Clamp01(r - d + 0.5f)});
        }
    auto sprite = engine::Sprite::FromTexture(tex, "rounded");
    // The borders equal the radius, so slicing keeps the corners whole and stretches only what
    // lies between them.
    sprite->Border = {r, r, r, r};
    return sprite;
}

// Callers pass a zero size when they set anchors next, and a zero position for children that a
// layout group places.
SceneObject* Ui(const char* name, SceneObject* parent, Vector2 position, Vector2 size) {
    SceneObject* o = engine::CreateUIObject(name, parent);
    auto* rt = o->GetRectTransform();
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return o;
}

engine::Text* Label(SceneObject* parent, const std::string& text, Vector2 position, Vector2 size, int32_t fontSize,
                    engine::eTextAnchor align = engine::eTextAnchor::MiddleCenter,
                    const char* font = engine::Text::BoldFont, Color color = Ink) {
    SceneObject* o = Ui("Text", parent, position, size);
    auto* t = o->AddComponent<engine::Text>();
    t->SetText(text);
    t->SetFont(font);
    t->SetFontSize(fontSize);
    t->SetAlignment(align);
    t->SetColor(color);
    // Text lies over buttons and fields here, and must not catch the pointer in their place.
    t->SetRaycastTarget(false);
    return t;
}

// Expects a sprite with borders, as RoundedSprite makes, because the image is drawn sliced. The
// image is returned so that callers can turn off raycasts or animate it.
engine::Image* Panel(SceneObject* o, const engine::SpritePtr& sprite, Color color) {
    auto* img = o->AddComponent<engine::Image>();
    img->SetSprite(sprite);
    img->SetType(engine::Image::eType::Sliced);
    img->SetColor(color);
    return img;
}

// A short bright blip, made here so the demo needs no sound files.
engine::AudioClipPtr ClickSound() {
    constexpr int32_t Rate = 44100;
    constexpr int32_t Frames = Rate / 12;
    auto clip = engine::AudioClip::Create("DemoClick", Frames, 1, Rate);
    std::vector<float> data(Frames);
    for (int32_t i = 0; i < Frames; ++i) {
        const float t = static_cast<float>(i) / Rate;
        // An 880 Hz sine that starts at zero and dies away: by the last of the 3675 frames, about
        // 0.083 s in, the factor exp(-40t) is near 0.036, so the clip ends almost silent instead
        // of being cut off.
        data[static_cast<size_t>(i)] = 0.4f * std::sin(2.0f * engine::Mathf::Pi * 880.0f * t) * std::exp(-t * 40.0f);
    }
    clip->SetData(data);
    return clip;
}

// Runs one 0.8 second leg, then starts the opposite one from its completion, so a full cycle to
// Sun and back to Sky takes 1.6 seconds. Nothing here ends the chain except the Ref becoming
// empty.
void Pulse(engine::Image* image, bool up) {
    engine::Ref<engine::Image> ref(image);
    engine::Tweens::To(
        image, [ref] { return ref ? ref->Color() : Color{}; },
        [ref](Color c) {
            if (ref) ref->SetColor(c);
        },
        up ? Sun : Sky, 0.8f)
        .SetEase(engine::eEase::InOutSine)
        .OnComplete([ref, up] {
            if (ref) Pulse(ref.Get(), !up);
        });
}

}  // namespace

void BuildUiDemo() {
    // Declared outside the block because the posted callback below needs it after the build scope
    // has closed.
    engine::Ref<SceneObject> password;
    {
        engine::BuildScope build;
        SceneObject* root = engine::CreateUIObject("DemoCanvas");
        root->AddComponent<engine::Canvas>();
        auto* background = root->AddComponent<engine::Image>();
        background->SetColor(Cream);
        const auto rounded = RoundedSprite(24);

        Label(root, "욜카라 엔진 UI 둘러보기", {0, 460}, {1600, 100}, 64, engine::eTextAnchor::MiddleCenter,
              engine::Text::ExtraBoldFont);

        // Korean text wrapped in a frame.
        SceneObject* textPanel = Ui("TextPanel", root, {-560, 230}, {700, 260});
        Panel(textPanel, rounded, Color::White());
        auto* intro = Label(
            textPanel, "안녕하세요! 카드 두 장을 골라 식과 답을 맞혀 보세요. 긴 문장은 상자 너비에 맞춰 줄이 바뀝니다.",
            {0, 0}, {640, 220}, 36, engine::eTextAnchor::UpperLeft, engine::Text::DefaultFont);
        intro->SetLineSpacing(1.1f);

        // Buttons in a row, with a click counter and a click sound.
        SceneObject* row = Ui("Buttons", root, {-560, 20}, {700, 110});
        // The group places the buttons and controls their width and height, so the position and
        // size given to them below are only starting values.
        auto* layout = row->AddComponent<engine::HorizontalLayoutGroup>();
        layout->Spacing = 40;
        layout->ChildControlWidth = true;
        layout->ChildControlHeight = true;
        auto* counter = Label(root, "눌린 횟수: 0", {-560, -80}, {700, 60}, 36);
        auto* sound = root->AddComponent<engine::AudioSource>();
        auto click = ClickSound();
        // One count for both buttons. The listeners share ownership, so it lives on after this
        // function returns.
        auto clicks = std::make_shared<int>(0);
        engine::Ref<engine::Text> counterRef(counter);
        engine::Ref<engine::AudioSource> soundRef(sound);
        const std::pair<const char*, Color> buttons[] = {{"시작", Leaf}, {"다시", Sun}};
        for (const auto& [name, color] : buttons) {
            SceneObject* b = Ui(name, row, {0, 0}, {200, 100});
            Panel(b, rounded, color);
            auto* button = b->AddComponent<engine::Button>();
            // The layout group may resize the button, so the label is stretched to follow it
            // rather than keep 200 by 100.
            Label(b, name, {0, 0}, {200, 100}, 44, engine::eTextAnchor::MiddleCenter, engine::Text::ExtraBoldFont,
                  Color::White())
                ->GetRectTransform()
                ->StretchToParent();
            button->OnClick.AddListener([counterRef, soundRef, click, clicks] {
                ++*clicks;
                if (counterRef) counterRef->SetText("눌린 횟수: " + std::to_string(*clicks));
                if (soundRef) soundRef->PlayOneShot(click, 0.9f);
            });
        }

        // Toggle.
        SceneObject* toggleObj = Ui("SoundToggle", root, {-800, -190}, {64, 64});
        auto* box = Panel(toggleObj, RoundedSprite(12), Color::FromRgb(0xD8CBB5));
        SceneObject* markObj = Ui("Mark", toggleObj, {0, 0}, {40, 40});
        auto* mark = Panel(markObj, RoundedSprite(8), Leaf);
        auto* toggle = toggleObj->AddComponent<engine::Toggle>();
        toggle->SetTargetGraphic(box);
        toggle->SetMark(mark);
        toggle->SetIsOnWithoutNotify(true);
        Label(root, "소리 켜기", {-640, -190}, {240, 64}, 36, engine::eTextAnchor::MiddleLeft);

        // Slider with a value label.
        SceneObject* sliderObj = Ui("BrushSlider", root, {-560, -300}, {560, 40});
        Panel(sliderObj, RoundedSprite(12), Color::FromRgb(0xD8CBB5));
        SceneObject* fill = Ui("Fill", sliderObj, {0, 0}, {0, 0});
        // With a zero size the anchors alone set the fill: from the left edge to half the width,
        // matching the starting value of 0.5.
        fill->GetRectTransform()->SetAnchors({0, 0}, {0.5f, 1});
        Panel(fill, RoundedSprite(12), Leaf)->SetRaycastTarget(false);
        SceneObject* handleArea = Ui("HandleArea", sliderObj, {0, 0}, {0, 0});
        handleArea->GetRectTransform()->StretchToParent();
        SceneObject* handle = Ui("Handle", handleArea, {0, 0}, {64, 64});
        // A radius of 30 makes a 64-pixel sprite, exactly the handle's size, so it shows as a near
        // circle, taller than the 40-high track.
        Panel(handle, RoundedSprite(30), Color::White());
        auto* slider = sliderObj->AddComponent<engine::Slider>();
        slider->SetFillRect(fill->GetRectTransform());
        slider->SetHandleRect(handle->GetRectTransform());
        // Set before the listener is added and without notifying, so the label's first text, 50%,
        // is written by hand and must agree with this value.
        slider->SetValueWithoutNotify(0.5f);
        auto* sliderText = Label(root, "붓 크기: 50%", {-560, -370}, {560, 50}, 32);
        engine::Ref<engine::Text> sliderTextRef(sliderText);
        // The value is a fraction shown as a rounded percentage: 0.567 becomes 57, where a plain
        // cast would give 56.
        slider->OnValueChanged.AddListener([sliderTextRef](float v) {
            if (sliderTextRef)
                sliderTextRef->SetText("붓 크기: " + std::to_string(static_cast<int>(std::lround(v * 100))) + "%");
        });

        // Password field: what is typed shows as masks, Korean composition included.
        Label(root, "비밀번호", {-560, -430}, {560, 50}, 32, engine::eTextAnchor::MiddleLeft);
        SceneObject* fieldObj = Ui("Password", root, {-560, -490}, {560, 80});
        Panel(fieldObj, rounded, Color::White());
        auto* fieldText =
            Label(fieldObj, "", {0, 0}, {520, 70}, 40, engine::eTextAnchor::MiddleLeft, engine::Text::DefaultFont);
        auto* placeholder = Label(fieldObj, "비밀번호를 입력하세요", {0, 0}, {520, 70}, 32,
                                  engine::eTextAnchor::MiddleLeft, engine::Text::DefaultFont, Color::FromRgb(0xA09080));
        auto* field = fieldObj->AddComponent<engine::InputField>();
        field->SetTextComponent(fieldText);
        field->SetPlaceholder(placeholder);
        field->SetContentType(engine::InputField::eContentType::Password);
        field->SetText("sonagi7");
        password.Reset(fieldObj);

        // A board-like grid.
        SceneObject* grid = Ui("Grid", root, {330, 200}, {600, 380});
        auto* gl = grid->AddComponent<engine::GridLayoutGroup>();
        // Three columns take 3 x 180 + 2 x 20 = 580 of the 600 width, and the six cells make two
        // rows: 2 x 170 + 20 = 360 of 380.
        gl->CellSize = {180, 170};
        gl->Spacing = {20, 20};
        gl->Constraint = engine::GridLayoutGroup::eConstraint::FixedColumnCount;
        gl->ConstraintCount = 3;
        const char* cells[] = {"3 + 4", "7", "½ + ¼", "¾", "2.5 × 2", "5"};
        for (const char* cell : cells) {
            SceneObject* c = Ui("Cell", grid, {0, 0}, {180, 170});
            Panel(c, rounded, Sky);
            Label(c, cell, {0, 0}, {180, 170}, 40, engine::eTextAnchor::MiddleCenter, engine::Text::ExtraBoldFont,
                  Color::White());
        }

        // Tweens: a pulsing colour, a radial fill (a cool-down), a card turning about its vertical axis.
        SceneObject* pulseObj = Ui("Pulse", root, {760, 300}, {160, 160});
        Pulse(Panel(pulseObj, rounded, Sky), true);
        Label(root, "트윈", {760, 190}, {200, 50}, 32);

        SceneObject* coolObj = Ui("CoolDown", root, {760, 40}, {160, 160});
        auto* cool = coolObj->AddComponent<engine::Image>();
        cool->SetColor(Leaf);
        cool->SetType(engine::Image::eType::Filled);
        cool->SetFillMethod(engine::Image::eFillMethod::Radial360);
        cool->SetFillOrigin(engine::Image::eOrigin::Top);
        // The tween reads its start from the image, so the amount is set to 0 first; it then fills
        // once in two seconds and stays full.
        cool->SetFillAmount(0.0f);
        engine::Ref<engine::Image> coolRef(cool);
        engine::Tweens::To(
            cool, [coolRef] { return coolRef ? coolRef->FillAmount() : 0.0f; },
            [coolRef](float v) {
                if (coolRef) coolRef->SetFillAmount(v);
            },
            1.0f, 2.0f)
            .SetEase(engine::eEase::Linear);
        Label(root, "채우기", {760, -70}, {200, 50}, 32);

        SceneObject* card = Ui("Card", root, {760, -220}, {160, 200});
        Panel(card, rounded, Sun);
        Label(card, "7", {0, 0}, {160, 200}, 80, engine::eTextAnchor::MiddleCenter, engine::Text::ExtraBoldFont,
              Color::White());
        engine::Ref<engine::Transform> cardRef(&card->GetTransform());
        // Turns the card once to 60 degrees and leaves it there, about half as wide on screen
        // since cos 60 is 0.5. The setter writes x and z as 0, so any other tilt would be lost.
        engine::Tweens::To(
            &card->GetTransform(), [cardRef] { return cardRef ? cardRef->LocalEulerAngles().y : 0.0f; },
            [cardRef](float y) {
                if (cardRef) cardRef->SetLocalEulerAngles({0, y, 0});
            },
            60.0f, 1.0f)
            .SetEase(engine::eEase::Linear);
        Label(root, "뒤집기", {760, -350}, {200, 50}, 32);

        // Where the note pad's paint surface goes: a lined sheet with a scribble.
        SceneObject* pad = Ui("NotePad", root, {330, -260}, {600, 330});
        auto sheet = std::make_shared<engine::Texture>(300, 165, "NotePadSheet");
        sheet->Fill(Color::White());
        // Ruled lines at y = 15, 40, 65, 90, 115 and 140; the next, 165, would be outside the
        // sheet.
        for (int32_t y = 15; y < 165; y += 25)
            for (int32_t x = 0; x < 300; ++x) sheet->SetPixel(x, y, Color::FromRgb(0xC9E2F5));
        for (int32_t x = 30; x < 270; ++x) {
            // The wave swings 30 about y = 95, and with the three-pixel stroke it stays between 64
            // and 126, inside the 165 rows. A taller wave or a lower sheet has to keep within them
            // too.
            const int32_t y = 95 + static_cast<int32_t>(std::lround(30.0 * std::sin(x / 22.0)));
            for (int32_t d = -1; d <= 1; ++d) sheet->SetPixel(x, y + d, Color::FromRgb(0x3A5A8C));
        }
        auto* padImage = pad->AddComponent<engine::RawImage>();
        padImage->SetTexture(sheet);
        Label(root, "노트 패드", {330, -460}, {600, 50}, 32);
    }
    // The password field starts selected, so its caret shows and typing goes straight in; at the
    // first frame, once the scene builder has activated it.
    engine::Engine::Current().Post([password] {
        if (password) engine::EventSystem::Current().SetSelectedObject(password.Get());
    });
}

namespace {

// BuildFrameworkDemo gives these same prefixes to the window base class and the head-up display
// manager. If the two uses differ, the templates are not found.
constexpr const char* DemoGuiPath = "Demo/Gui/";
constexpr const char* DemoHudPrefix = "Demo/Hud/";

// Two steps make a template reachable: it goes into Resources under a path, and the catalog maps
// the address to that path. KWindow_Loading, for example, is stored at
// DemoTemplates/KWindow_Loading. `build` is only stored here and runs later, so what it captures
// has to be held by value.
void RegisterTemplate(const std::string& address, const std::string& name, bool ui,
                      std::function<void(SceneObject&)> build) {
    const std::string path = "DemoTemplates/" + name;
    engine::Resources::Add(path,
                           std::make_shared<const engine::Template>(engine::Template{name, ui, std::move(build)}));
    engine::AssetCatalog::Add(address, path);
}

// The window templates (found by the window manager as GuiPath + class name + extension) and the
// name plate of the head-up display.
void RegisterFrameworkTemplates(const engine::SpritePtr& rounded) {
    RegisterTemplate(std::string(DemoGuiPath) + "KWindow_Loading" + K7v::KWindow_base::TemplateExtension,
                     "KWindow_Loading", true, [rounded](SceneObject& root) {
                         root.GetRectTransform()->SetSizeDelta({560, 200});
                         Panel(&root, rounded, Color::White());
                         Label(&root, "문제를 불러오는 중", {0, 50}, {520, 60}, 38);
                         SceneObject* bar = Ui("Slider", &root, {0, -15}, {480, 36});
                         Panel(bar, RoundedSprite(12), Color::FromRgb(0xD8CBB5));
                         SceneObject* fill = Ui("Fill", bar, {0, 0}, {0, 0});
                         fill->GetRectTransform()->SetAnchors({0, 0}, {0.0f, 1});
                         Panel(fill, RoundedSprite(12), Leaf)->SetRaycastTarget(false);
                         auto* slider = bar->AddComponent<engine::Slider>();
                         slider->SetFillRect(fill->GetRectTransform());
                         auto* window = root.AddComponent<K7v::KWindow_Loading>();
                         window->LoadingSlider = slider;
                         window->LoadingPercent = Label(&root, "0 %", {0, -68}, {300, 50}, 34);
                     });
    RegisterTemplate(
        std::string(DemoGuiPath) + "KWindow_MessageBox" + K7v::KWindow_base::TemplateExtension, "KWindow_MessageBox",
        true, [rounded](SceneObject& root) {
            root.GetRectTransform()->SetSizeDelta({760, 340});
            Panel(&root, rounded, Color::White());
            auto* box = root.AddComponent<K7v::KWindow_MessageBox>();
            box->_sound_button.clear();  // the demo has no sound bank
            box->_message = Label(&root, "", {0, 60}, {680, 150}, 40);
            // The helper may capture by reference because it is called only while this template is
            // being built. The click listener lives longer, so it copies a Ref and the member
            // pointer, which lets one helper serve all three handlers.
            auto button = [&](const char* name, const char* text, Vector2 at, Color color,
                              void (K7v::KWindow_MessageBox::*handler)()) {
                SceneObject* b = Ui(name, &root, at, {220, 90});
                Panel(b, rounded, color);
                Label(b, text, {0, 0}, {220, 90}, 40, engine::eTextAnchor::MiddleCenter, engine::Text::ExtraBoldFont,
                      Color::White());
                engine::Ref<K7v::KWindow_MessageBox> ref(box);
                b->AddComponent<engine::Button>()->OnClick.AddListener([ref, handler] {
                    if (ref) (ref.Get()->*handler)();
                });
                return b;
            };
            box->_button_yes = button("Yes", "네", {-140, -90}, Leaf, &K7v::KWindow_MessageBox::OnClick_Yes);
            box->_button_no = button("No", "아니요", {140, -90}, Sun, &K7v::KWindow_MessageBox::OnClick_No);
            // OK lies between the other two and overlaps both: with a width of 220 it spans -110
            // to 110, while Yes ends at -30. The layout suits the pair or OK alone, not all three
            // at once.
            box->_button_ok = button("OK", "확인", {0, -90}, Sky, &K7v::KWindow_MessageBox::OnClick_OK);
        });
    RegisterTemplate(std::string(DemoHudPrefix) + "NamePlate", "NamePlate", true, [rounded](SceneObject& root) {
        root.GetRectTransform()->SetSizeDelta({220, 70});
        Panel(&root, rounded, Ink)->SetRaycastTarget(false);
        Label(&root, "알 친구", {16, 0}, {180, 60}, 32, engine::eTextAnchor::MiddleCenter, engine::Text::ExtraBoldFont,
              Color::White());
        SceneObject* star = Ui("Spinner", &root, {-80, 0}, {36, 36});
        Panel(star, RoundedSprite(6), Sun)->SetRaycastTarget(false);
        star->AddComponent<K7v::KRotateUI>()->Speed = 120.0f;
        root.AddComponent<K7v::KHeadUpDisplay>()->_offsetYPos = 1.3f;
    });
}

// Where the pointer is and what the touch events said last.
struct TouchBoard {
    engine::Ref<engine::Text> Status;
    engine::Ref<engine::Image> Marker;
    int32_t Clicks = 0;
    int32_t Drags = 0;
};

// The handlers stay registered after BuildFrameworkDemo returns, so each keeps a share of the
// board, which lives as long as they do.
void ListenToTouches(const std::shared_ptr<TouchBoard>& board) {
    // Asks the input system for the pointer, since the handlers receive no arguments. Text and
    // marker are tested separately, so either can be gone.
    auto show = [board](const char* what) {
        const engine::Vector3 p = K7v::KInputSystem::MousePosition();
        if (board->Status)
            board->Status->SetText(std::string("터치: ") + what + "  클릭 " + std::to_string(board->Clicks) +
                                   "번, 끌기 " + std::to_string(board->Drags) + "번");
        if (board->Marker) {
            board->Marker->GetTransform().SetPosition({p.x, p.y, 0});
            // The marker is hidden until the first event and is moved before it is shown, so it
            // does not flash in its old place.
            board->Marker->GetSceneObject()->SetActive(true);
        }
    };
    K7v::KEventHandler::RegisterEvent(K7v::KEvents::OnTouchDown, [show] { show("누름"); });
    K7v::KEventHandler::RegisterEvent(K7v::KEvents::OnTouchDrag, [show, board] {
        ++board->Drags;
        show("끌기");
    });
    K7v::KEventHandler::RegisterEvent(K7v::KEvents::OnTouchUp, [show] { show("뗌"); });
    K7v::KEventHandler::RegisterEvent(K7v::KEvents::OnTouchClick, [show, board] {
        ++board->Clicks;
        show("클릭");
    });
}

// A finger's drag across the lower right, for runs without a window (the screenshots).
engine::Routine ScriptedDrag(engine::Component& owner) {
    (void)owner;
    co_await engine::WaitSeconds{0.3};
    engine::EventSystem& events = engine::EventSystem::Current();
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    events.PointerDown(0, {w * 0.62f, h * 0.22f});
    // Twelve moves, one per frame so that each is seen on its own. The last is at 0.62 + 12 x
    // 0.012 = 0.764 of the width and 0.22 + 12 x 0.006 = 0.292 of the height, the point where the
    // release and the tap are sent; if the step or the count changes, those must follow.
    for (int i = 1; i <= 12; ++i) {
        co_await engine::NextFrame{};
        events.PointerMove(
            0, {w * (0.62f + 0.012f * static_cast<float>(i)), h * (0.22f + 0.006f * static_cast<float>(i))});
    }
    co_await engine::NextFrame{};
    events.PointerUp(0, {w * 0.764f, h * 0.292f});
    // Then a tap where the drag ended: down and up at one point is a click.
    co_await engine::WaitSeconds{0.2};
    events.PointerDown(0, {w * 0.764f, h * 0.292f});
    co_await engine::NextFrame{};
    events.PointerUp(0, {w * 0.764f, h * 0.292f});
}

engine::Routine LoadingProgress(engine::Ref<K7v::KWindowManager> manager) {
    engine::Ref<K7v::KWindow_Loading> loading;
    // The window is opened by a posted callback that may run after this routine starts, so it
    // waits frame by frame. If no window opens, it goes on waiting.
    while (!(loading = engine::Ref<K7v::KWindow_Loading>(K7v::KWindow_Loading::Instance())))
        co_await engine::NextFrame{};
    // About 36 steps of 0.02, one every 0.02 seconds, so the bar climbs for some 0.7 seconds and
    // stops near 70 %, as if still loading.
    for (float t = 0.0f; t < 0.72f; t += 0.02f) {
        if (loading) loading->SetProgress(t);
        co_await engine::WaitSeconds{0.02};
    }
    (void)manager;
}

// Runs the demo's routines from a component of its own.
class DemoDirector : public engine::Component {
public:
    // Read once in Start, so it has to be set before the component starts; BuildFrameworkDemo does
    // so in its build scope.
    bool Scripted = false;

protected:
    void Start() override {
        if (auto* manager = K7v::KWindowManager::Instance()) engine::StartRoutine(*this, LoadingProgress(manager));
        if (Scripted) engine::StartRoutine(*this, ScriptedDrag(*this));
    }
};

}  // namespace

// The order matters: the path prefix and the templates come first because the posted callback
// opens windows by them; the scene and its managers are built next; the listeners and the callback
// come last, once the board is filled and the managers exist.
void BuildFrameworkDemo() {
    K7v::KWindow_base::GuiPath = DemoGuiPath;
    const auto rounded = RoundedSprite(24);
    RegisterFrameworkTemplates(rounded);
    engine::Ref<engine::Transform> prop;
    auto board = std::make_shared<TouchBoard>();
    {
        engine::BuildScope build;
        SceneObject* cameraObj = engine::CreateObject("PropCamera");
        cameraObj->SetTag("MainCamera");
        auto* camera = cameraObj->AddComponent<engine::Camera>();
        camera->Orthographic = true;
        camera->OrthographicSize = 5.4f;
        cameraObj->GetTransform().SetPosition({0, 0, -10});

        SceneObject* root = engine::CreateUIObject("FrameworkDemo");
        root->AddComponent<engine::Canvas>();
        root->AddComponent<engine::Image>()->SetColor(Cream);
        Label(root, "욜카라 프레임워크 둘러보기", {0, 470}, {1600, 100}, 60, engine::eTextAnchor::MiddleCenter,
              engine::Text::ExtraBoldFont);
        SceneObject* view = Ui("Props", root, {0, 0}, engine::Canvas::ReferenceResolution);
        view->AddComponent<engine::PropView>();
        Label(root, "창과 메시지 상자", {-620, 410}, {600, 50}, 32);
        Label(root, "머리 위 표시", {560, 380}, {600, 50}, 32);

        // The prop the name plate follows: an egg-coloured disc swaying left and right.
        SceneObject* egg = engine::CreateObject("DemoEgg");
        egg->GetTransform().SetPosition({7.0f, 0.6f, 0});
        auto* sprite = egg->AddComponent<engine::SpriteRenderer>();
        // A sprite of its own, because PixelsPerUnit is changed on it and the shared one is used
        // by the windows. 2 x 60 + 4 = 124 pixels at 80 per unit make a disc 1.55 units wide.
        auto eggSprite = RoundedSprite(60);
        eggSprite->PixelsPerUnit = 80.0f;
        sprite->SetSprite(eggSprite);
        sprite->SetColor(Sun);
        prop = &egg->GetTransform();
        engine::Ref<engine::Transform> eggRef(&egg->GetTransform());
        // Moves x from 7.0 to 4.5 in two seconds. The setter repeats the height 0.6, which must
        // match the starting position or the egg would jump.
        engine::Tweens::To(
            &egg->GetTransform(), [eggRef] { return eggRef ? eggRef->Position().x : 0.0f; },
            [eggRef](float x) {
                if (eggRef) eggRef->SetPosition({x, 0.6f, 0});
            },
            4.5f, 2.0f)
            .SetEase(engine::eEase::InOutSine);

        // The touch read-out: the last event and a marker at the pointer.
        board->Status = Label(root, "화면을 눌러 보세요", {560, -330}, {760, 60}, 34);
        SceneObject* marker = Ui("TouchMarker", root, {0, 0}, {56, 56});
        board->Marker = Panel(marker, RoundedSprite(28), Color{0.36f, 0.66f, 0.91f, 0.8f});
        board->Marker->SetRaycastTarget(false);
        marker->SetActive(false);

        SceneObject* managers = engine::CreateUIObject("Managers", root);
        managers->GetRectTransform()->StretchToParent();
        auto* windows = managers->AddComponent<K7v::KWindowManager>();
        windows->BaseCanvas = root->GetComponent<engine::Canvas>();
        SceneObject* fade = Ui("Fade", root, {0, 0}, {0, 0});
        fade->GetRectTransform()->StretchToParent();
        windows->_fade_image = fade->AddComponent<engine::Image>();
        windows->_fade_image->SetRaycastTarget(false);
        // The fade image covers the whole screen, so it starts inactive and with raycasts off;
        // otherwise it would hide the demo or block its touches.
        fade->SetActive(false);
        auto* hud = managers->AddComponent<K7v::KHeadUpDisplayManager>();
        hud->_defaultCanvas = root->GetComponent<engine::Canvas>();
        hud->_templatePrefix = DemoHudPrefix;
        managers->AddComponent<K7v::KInputSystem>();
        // Without a window nobody can touch the screen, so the scripted drag is switched on only
        // for headless runs.
        managers->AddComponent<DemoDirector>()->Scripted = engine::Engine::Current().Headless();
    }
    ListenToTouches(board);
    engine::Engine::Current().Post([prop] {
        auto* windows = K7v::KWindowManager::Instance();
        if (!windows) return;
        windows->OpenWindow<K7v::KWindow_Loading>(-620.0f, 290.0f);
        windows->ShowMessageBox(
            K7v::eMessageBoxType::YESNO, "문제를 더 풀어 볼까요?", [](K7v::eMessageBoxButton answer) {
                // The answer comes later, so the manager is looked up again instead of being
                // captured. YES gets the first reply; any other answer gets the second.
                if (auto* w = K7v::KWindowManager::Instance())
                    w->ShowMessageBox(K7v::eMessageBoxType::OK,
                                      answer == K7v::eMessageBoxButton::YES ? "좋아요! 힘내요." : "다음에 또 만나요.");
            });
        // MakeHud is given only the name; with DemoHudPrefix in front it is the address registered
        // above. Its result is not awaited, so the plate may appear some time after this callback.
        if (auto* hud = K7v::KHeadUpDisplayManager::Instance())
            engine::Forget(hud->MakeHud(eHudType::Overlay2D, "NamePlate", prop.Get(), nullptr), "MakeHud");
    });
}

}  // namespace yolkara::app
