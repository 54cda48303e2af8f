// The window's event pump on the dummy video driver: mouse and finger taps reach a button,
// typed and composed text reach a selected field, and the input method runs only while one is.
#include "engine/platform/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Screen.h"
#include "tests/support/World.h"

namespace {

// Each test pushes raw SDL events onto the queue, and Frame has the window's pump hand them to the
// UI before one world tick acts on them. Input therefore shows its effect in the same Frame, but
// focus that changes in the tick is not seen by the pump until the next one.
struct WindowTest : ::testing::Test {
    yktest::World world;
    engine::SdlWindow window;

    void SetUp() override {
        // Must come before Open, as SDL picks its video driver when the video system starts; the 1
        // replaces a value already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(window.Open("test", 1280, 720, false)) << window.Error();
        engine::Screen::SetSize(1280, 720);
        engine::CreateUIObject("Canvas")->AddComponent<engine::Canvas>();
    }
    engine::SceneObject* Box(const char* name, engine::Vector2 pos) {
        engine::SceneObject* o = engine::CreateUIObject(name, engine::Engine::Current().FindObject("Canvas"));
        o->GetRectTransform()->SetAnchoredPosition(pos);
        o->GetRectTransform()->SetSizeDelta({300, 200});
        o->AddComponent<engine::Image>();
        return o;
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        // Any id but SDL_TOUCH_MOUSEID marks a real mouse, not one SDL synthesised from touch.
        e.button.which = 0;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void Finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // Press and release share one id, so they count as the same finger.
        e.tfinger.fingerId = 42;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void Frame() {
        // A failed assert returns from Frame alone: the tick is skipped, but the calling test runs
        // on.
        ASSERT_TRUE(window.PumpEvents());
        world.Tick();
    }
};

TEST_F(WindowTest, MouseAndFingerTapsClickTheButtonUnderThem) {
    // The button sits in the upper half: window y is down, screen y is up.
    auto* button = Box("Button", {0, 300})->AddComponent<engine::Button>();
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    world.Tick();
    // Window y 160 is screen y 720 - 160 = 560, in the upper half; 560 below mirrors to 160.
    Mouse(SDL_MOUSEBUTTONDOWN, 640, 160);
    Mouse(SDL_MOUSEBUTTONUP, 640, 160);
    Frame();
    EXPECT_EQ(clicks, 1);
    Mouse(SDL_MOUSEBUTTONDOWN, 640, 560);
    Mouse(SDL_MOUSEBUTTONUP, 640, 560);
    Frame();
    EXPECT_EQ(clicks, 1) << "the mirrored point is below the button";
    // SDL gives finger positions as fractions of the window: 0.5 * 1280 = 640 and 160 / 720 * 720
    // = 160, the first click's point.
    Finger(SDL_FINGERDOWN, 0.5f, 160.0f / 720.0f);
    Finger(SDL_FINGERUP, 0.5f, 160.0f / 720.0f);
    Frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(WindowTest, TextInputRunsWhileAFieldIsSelected) {
    engine::SceneObject* f = Box("Field", {0, 0});
    engine::SceneObject* t = engine::CreateUIObject("Text", f);
    t->AddComponent<engine::Text>()->SetRaycastTarget(false);
    auto* field = f->AddComponent<engine::InputField>();
    field->SetContentType(engine::InputField::eContentType::Password);
    Frame();
    EXPECT_FALSE(SDL_IsTextInputActive());
    Mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    Mouse(SDL_MOUSEBUTTONUP, 640, 360);
    Frame();
    ASSERT_TRUE(field->IsFocused());
    // The tap gave focus in the last tick, after that frame's pump, so starting the input method
    // takes another.
    Frame();
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strcpy(e.edit.text, "가");
    SDL_PushEvent(&e);
    Frame();
    EXPECT_EQ(field->Composition(), "가");
    // The event is a union, so the old text is cleared before other members are set.
    e = {};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "각");
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&e);
    Frame();
    // The committed text replaces the composition instead of following it, and was queued ahead of
    // Return, which ends the editing.
    EXPECT_EQ(field->GetText(), "각");
    EXPECT_FALSE(field->IsFocused());
    Frame();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// The dummy video driver cannot minimise; hiding goes through the same flags.
TEST_F(WindowTest, AHiddenWindowIsNotShown) {
    EXPECT_TRUE(window.IsShown());
    SDL_HideWindow(window.Native());
    EXPECT_FALSE(window.IsShown());
    SDL_ShowWindow(window.Native());
    EXPECT_TRUE(window.IsShown());
    window.Close();
    EXPECT_FALSE(window.IsShown());
}

TEST_F(WindowTest, EscapeOutsideTextInputClosesTheWindow) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    // Called directly because Frame asserts that the window stays open; OnEscape is unset and no
    // field is selected, so nothing takes the key.
    EXPECT_FALSE(window.PumpEvents());
}

}  // namespace
