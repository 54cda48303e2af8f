// The framework's touch events from real SDL events on the dummy video driver: two fingers as
// SDL delivers them (the first leads, the second neither drags nor ends the touch), the mouse
// off the window, and the wheel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/SdlWindow.h"
#include "engine/ui/Screen.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KEvents.h"
#include "framework/services/KInputSystem.h"
#include "tests/support/World.h"

namespace {

using K7v::KEvents;
using K7v::KInputSystem;
using Fired = std::vector<std::string>;

// Each test queues SDL events, then calls Frame, which pumps the window and ticks the world once
// and returns the names of the touch events fired in that frame, in order. The handlers append to
// this fixture's own list through a captured this, so TearDown must unregister them before the
// fixture is gone.
class TouchEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(window.Open("touch", 1280, 720, false)) << window.Error();
        engine::Screen::SetSize(1280, 720);
        engine::CreateObject("Input")->AddComponent<KInputSystem>();
        for (std::string_view name : Names())
            K7v::KEventHandler::RegisterEvent(name, [this, name] { fired.emplace_back(name); });
        // Whatever this first frame fires stays out of the tests, because the next Frame call
        // empties the list before it pumps.
        Frame();
    }
    void TearDown() override {
        for (std::string_view name : Names()) K7v::KEventHandler::UnregisterEvent(name);
    }
    static std::vector<std::string_view> Names() {
        return {KEvents::OnTouchDown, KEvents::OnTouchDrag, KEvents::OnTouchUp, KEvents::OnTouchClick};
    }
    // SDL gives finger positions as fractions of the window, so x and y run from 0 to 1 and not in
    // pixels.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    Fired Frame() {
        fired.clear();
        EXPECT_TRUE(window.PumpEvents());
        world.Tick();
        return fired;
    }

    yktest::World world;
    engine::SdlWindow window;
    Fired fired;
};

TEST_F(TouchEventsTest, TheFirstFingerLeadsAndASecondOneChangesNothing) {
    Finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f);
    EXPECT_EQ(Frame(), (Fired{"OnTouchDown"}));
    // A quarter of 1280 is 320 and half of 720 is 360.
    EXPECT_EQ(KInputSystem::MousePosition(), engine::Vector3(320, 360, 0));
    Finger(SDL_FINGERDOWN, 502, 0.75f, 0.5f);
    Finger(SDL_FINGERMOTION, 502, 0.80f, 0.4f);
    EXPECT_EQ(Frame(), Fired{}) << "the second finger is not the pointer";
    Finger(SDL_FINGERMOTION, 501, 0.30f, 0.5f);
    EXPECT_EQ(Frame(), (Fired{"OnTouchDrag"}));
    // The finger went from 0.25 to 0.30 of the width, and 0.05 * 1280 = 64 pixels.
    EXPECT_EQ(KInputSystem::MouseMovement(), engine::Vector3(64, 0, 0));
    Finger(SDL_FINGERUP, 502, 0.80f, 0.4f);
    EXPECT_EQ(Frame(), Fired{});
    Finger(SDL_FINGERUP, 501, 0.30f, 0.5f);
    EXPECT_EQ(Frame(), (Fired{"OnTouchUp"})) << "released away from its press: no click";

    // Both fingers down and up in one frame: the first one's tap is a click.
    Finger(SDL_FINGERDOWN, 601, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 602, 0.6f, 0.6f);
    Finger(SDL_FINGERUP, 602, 0.6f, 0.6f);
    Finger(SDL_FINGERUP, 601, 0.5f, 0.5f);
    EXPECT_EQ(Frame(), (Fired{"OnTouchDown", "OnTouchUp", "OnTouchClick"}));
}

TEST_F(TouchEventsTest, TheMouseOffTheWindowFiresNothingAndTheWheelIsRead) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = -30;
    e.motion.y = 100;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is cleared before reuse to keep the motion's fields out of the
    // button event.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = -30;
    e.button.y = 100;
    SDL_PushEvent(&e);
    EXPECT_EQ(Frame(), Fired{});
    // The position still follows the mouse out of the window, while the movement stays zero and
    // the press starts no touch.
    EXPECT_LT(KInputSystem::MousePosition().x, 0.0f);
    EXPECT_EQ(KInputSystem::MouseMovement(), engine::Vector3::Zero());
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.preciseY = 1.0f;
    SDL_PushEvent(&e);
    Frame();
    EXPECT_FLOAT_EQ(KInputSystem::MouseScroll(), 1.0f);
}

}  // namespace
