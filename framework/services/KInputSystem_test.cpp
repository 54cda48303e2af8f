// The touch events over the engine's pointer input: press, drag, release and click in their
// frames, the click rule, a pointer off the screen, the wheel while disabled, a second finger,
// and whether the pointer is over UI.
#include "framework/services/KInputSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/runtime/KEvents.h"
#include "tests/support/World.h"

namespace {

using engine::Vector2;
using K7v::KEventHandler;
using K7v::KEvents;
using K7v::KInputSystem;

// Sends pointer actions to the engine's event system, runs one frame at a time and compares the
// names of the touch events fired, in order. The fixture registers one handler per event name,
// each adding its name to a shared list; Frame() empties that list, ticks the world and returns
// it. KInputSystem reads the pointer only in its frame step, so a test sends its actions first and
// calls Frame() before it looks at events, position or movement.
class KInputSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1920, 1080);
        input = engine::CreateObject("Input")->AddComponent<KInputSystem>();
        for (std::string_view name :
             {KEvents::OnTouchDown, KEvents::OnTouchDrag, KEvents::OnTouchUp, KEvents::OnTouchClick})
            KEventHandler::RegisterEvent(name, [this, name] { fired.emplace_back(name); });
        world.Tick();
    }
    // The handlers capture this fixture and are registered through a static call, so they must go
    // before the fixture does.
    void TearDown() override {
        for (std::string_view name :
             {KEvents::OnTouchDown, KEvents::OnTouchDrag, KEvents::OnTouchUp, KEvents::OnTouchClick})
            KEventHandler::UnregisterEvent(name);
    }
    engine::EventSystem& Events() { return engine::EventSystem::Current(); }
    // One frame; returns what it fired.
    std::vector<std::string> Frame() {
        fired.clear();
        world.Tick();
        return fired;
    }

    yktest::World world;
    KInputSystem* input = nullptr;
    std::vector<std::string> fired;
};

using Fired = std::vector<std::string>;

TEST_F(KInputSystemTest, ATapWithoutMovementIsDownThenUpAndClick) {
    EXPECT_EQ(KInputSystem::Instance(), input);
    Events().PointerDown(-1, {100, 200});
    EXPECT_EQ(Frame(), (Fired{"OnTouchDown"}));
    EXPECT_EQ(KInputSystem::MousePosition(), engine::Vector3(100, 200, 0));
    EXPECT_EQ(Frame(), Fired{}) << "a held pointer that does not move fires nothing";
    Events().PointerUp(-1, {100, 200});
    EXPECT_EQ(Frame(), (Fired{"OnTouchUp", "OnTouchClick"}));

    // Press and release in one frame fire all three in that frame.
    Events().PointerDown(-1, {300, 300});
    // Update handles the press before the release, so the press point is already (300, 300) when
    // the click distance is measured, and that distance is 0.
    Events().PointerUp(-1, {300, 300});
    EXPECT_EQ(Frame(), (Fired{"OnTouchDown", "OnTouchUp", "OnTouchClick"}));
}

TEST_F(KInputSystemTest, AReleaseOnePixelAwayIsNoClickAndDragsFireOnlyWithMovement) {
    Events().PointerDown(0, {500, 500});
    EXPECT_EQ(Frame(), (Fired{"OnTouchDown"}));
    Events().PointerMove(0, {520, 505});
    EXPECT_EQ(Frame(), (Fired{"OnTouchDrag"}));
    EXPECT_EQ(KInputSystem::MouseMovement(), engine::Vector3(20, 5, 0));
    EXPECT_TRUE(KInputSystem::IsMouseMoved());
    EXPECT_EQ(Frame(), Fired{});
    EXPECT_FALSE(KInputSystem::IsMouseMoved());
    // The movement is now (-19, -5), counted from the last frame's (520, 505) and not from the
    // press.
    Events().PointerMove(0, {501, 500});
    EXPECT_EQ(Frame(), (Fired{"OnTouchDrag"}));
    // Releasing where the pointer already is adds no drag. The click rule measures from the press
    // at (500, 500): squared distance 1, far above ClickSqrDistance.
    Events().PointerUp(0, {501, 500});
    EXPECT_EQ(Frame(), (Fired{"OnTouchUp"})) << "one pixel from the press is no click";
}

TEST_F(KInputSystemTest, APointerOffTheScreenFiresNothingAndDoesNotMove) {
    Events().PointerMove(-1, {10, 10});
    Frame();
    // One point past each of the four sides. Each differs from the starting point (10, 10), so a
    // movement would show if one were worked out.
    const std::vector<Vector2> outside = {{-1, 10}, {10, -0.5f}, {1921, 10}, {10, 1081}};
    for (Vector2 p : outside) {
        Events().PointerDown(-1, p);
        EXPECT_EQ(Frame(), Fired{}) << p.x << "," << p.y;
        EXPECT_EQ(KInputSystem::MouseMovement(), engine::Vector3::Zero());
        Events().PointerUp(-1, p);
        EXPECT_EQ(Frame(), Fired{});
    }
    // The edges are inside.
    Events().PointerDown(-1, {1920, 1080});
    Events().PointerUp(-1, {1920, 1080});
    // The bounds test uses > against width and height, so (1920, 1080) still counts. The jump from
    // (10, 10) fires no drag because the press resets the previous position.
    EXPECT_EQ(Frame(), (Fired{"OnTouchDown", "OnTouchUp", "OnTouchClick"}));
}

TEST_F(KInputSystemTest, WhileDisabledTheStepDoesNotRunAndTheWheelReadsZero) {
    Events().Scroll(2.0f);
    Frame();
    EXPECT_FLOAT_EQ(KInputSystem::MouseScroll(), 2.0f);
    input->SetEnabled(false);
    EXPECT_FALSE(KInputSystem::IsActive());
    // The same scroll as before, so the 0 read below comes from IsActive() being false and not
    // from a still wheel.
    Events().Scroll(2.0f);
    Events().PointerDown(-1, {50, 50});
    Events().PointerUp(-1, {50, 50});
    EXPECT_EQ(Frame(), Fired{});
    EXPECT_FLOAT_EQ(KInputSystem::MouseScroll(), 0.0f);
    input->SetEnabled(true);
    EXPECT_TRUE(KInputSystem::IsActive());
}

TEST_F(KInputSystemTest, ASecondFingerNeitherDragsNorEndsTheFirstOnesTouch) {
    Events().PointerDown(0, {100, 100});
    EXPECT_EQ(Frame(), (Fired{"OnTouchDown"}));
    Events().PointerDown(1, {900, 900});
    Events().PointerMove(1, {950, 900});
    EXPECT_EQ(Frame(), Fired{}) << "the second finger is not the primary pointer";
    Events().PointerUp(1, {950, 900});
    EXPECT_EQ(Frame(), Fired{});
    EXPECT_EQ(KInputSystem::MousePosition(), engine::Vector3(100, 100, 0));
    Events().PointerUp(0, {100, 100});
    // The click is measured from the first finger's own press at (100, 100), so the second
    // finger's travel does not spoil it.
    EXPECT_EQ(Frame(), (Fired{"OnTouchUp", "OnTouchClick"}));
    // With the first finger gone, the next one down leads.
    Events().PointerDown(1, {400, 400});
    EXPECT_EQ(Frame(), (Fired{"OnTouchDown"}));
}

TEST_F(KInputSystemTest, ThePointerIsOverUiWhereADrawnElementTakesIt) {
    engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::SceneObject* panel = engine::CreateUIObject("Panel", canvas);
    panel->GetRectTransform()->SetSizeDelta({200, 200});
    panel->AddComponent<engine::Image>();
    world.Tick();
    EXPECT_TRUE(KInputSystem::IsPointerOverUIObject({960, 540}));
    EXPECT_FALSE(KInputSystem::IsPointerOverUIObject({100, 100}));
    Events().PointerMove(-1, {960, 540});
    // IsPointerOverUI() casts at the position the last Update stored, so a move needs a frame
    // before it counts.
    Frame();
    EXPECT_TRUE(KInputSystem::IsPointerOverUI());
    Events().PointerMove(-1, {10, 10});
    Frame();
    EXPECT_FALSE(KInputSystem::IsPointerOverUI());
}

}  // namespace
