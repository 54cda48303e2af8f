// Painting with the pointer: a press and drag over the raw image of a pad leaves the line the
// pointer drew, in the texture's own pixels.
#include "engine/paint/PaintDragInput.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Screen.h"
#include "tests/support/World.h"

namespace {

using engine::Vector2;

// Sends pointer events through the event system to a pad and checks the alpha left in its texture.
// The pad covers 400 by 200 screen pixels and its texture is 200 by 100, so two screen pixels make
// one texture pixel. The painting tests tick the world after each event before they read the
// result.
class PaintDragInputTest : public ::testing::Test {
protected:
    PaintDragInputTest() {
        // The controller is one static instance shared by the whole process, so settings changed
        // by an earlier test would otherwise carry over.
        engine::PaintController::Instance() = {};
        engine::Screen::SetSize(1920, 1080);
        engine::BuildScope build;
        auto* canvas = engine::CreateUIObject("canvas");
        canvas->AddComponent<engine::Canvas>();
        pad = engine::CreateUIObject("pad", canvas);
        pad->GetRectTransform()->SetSizeDelta({400, 200});  // centred: x 760..1160, y 440..640
        image = pad->AddComponent<engine::RawImage>();
        surface = pad->AddComponent<engine::PaintSurface>();
        // Awake reads these sizes once, when it makes the texture, so they must be set before it
        // runs.
        surface->TextureWidth = 200;
        surface->TextureHeight = 100;
        // With the default size 0.15 the line is 0.15 * 40 = 6 pixels wide.
        surface->BrushScale = 40.0f;
        input = pad->AddComponent<engine::PaintDragInput>();
    }

    float AlphaAt(Vector2 texturePoint) const {
        const auto& t = *surface->GetTexture();
        // Points count up from the bottom while rows count down from the top: y 30 in a height of
        // 100 reads row 69.
        return t.GetPixel(static_cast<int32_t>(texturePoint.x), t.Height() - 1 - static_cast<int32_t>(texturePoint.y))
            .a;
    }

    yktest::World world;
    engine::SceneObject* pad = nullptr;
    engine::RawImage* image = nullptr;
    engine::PaintSurface* surface = nullptr;
    engine::PaintDragInput* input = nullptr;
};

TEST_F(PaintDragInputTest, MapsScreenPointsThroughTheRectangleAndUvRectangle) {
    world.Tick();
    EXPECT_EQ(image->GetTexture(), surface->GetTexture());
    const Vector2 centre = input->ScreenToTexture({960, 540});
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 50.0f, 1e-3f);
    // Shows only the right half of the texture, so the pad's left edge is at u 0.5, which is pixel
    // 0.5 * 200 = 100.
    image->SetUvRect({0.5f, 0.0f, 0.5f, 1.0f});
    const Vector2 corner = input->ScreenToTexture({760, 440});
    EXPECT_NEAR(corner.x, 100.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-3f);
}

TEST_F(PaintDragInputTest, APressAndDragDrawsTheLineThePointerMade) {
    world.Tick();
    auto& events = engine::EventSystem::Current();
    events.PointerDown(-1, {800, 500});  // texture (20, 30)
    world.Tick();
    // Three screen pixels are 1.5 texture pixels, so this move ends at x 21.5, where the sampling
    // below starts.
    events.PointerMove(-1, {803, 500});  // under the drag threshold: still painted
    world.Tick();
    events.PointerMove(-1, {1100, 600});  // texture (170, 80), one jump
    world.Tick();
    events.PointerUp(-1, {1100, 600});
    world.Tick();
    EXPECT_FALSE(surface->IsStroking());
    for (int i = 0; i <= 100; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        const Vector2 p{21.5f + (170.0f - 21.5f) * t, 30.0f + 50.0f * t};
        EXPECT_GT(AlphaAt(p), 0.99f) << "at " << p.x << ", " << p.y;
    }
    EXPECT_EQ(AlphaAt({20, 80}), 0.0f);
}

TEST_F(PaintDragInputTest, ASecondFingerDoesNotPaintWhileTheFirstIsDown) {
    world.Tick();
    auto& events = engine::EventSystem::Current();
    events.PointerDown(0, {800, 500});
    world.Tick();
    // _painting is already set by pointer 0, so this press is ignored and the stored id stays 0.
    events.PointerDown(1, {1100, 620});
    world.Tick();
    events.PointerMove(1, {1120, 620});
    world.Tick();
    // The probe lies between the second finger's two positions, on the line it would have drawn.
    EXPECT_EQ(AlphaAt(input->ScreenToTexture({1110, 620})), 0.0f);
    EXPECT_GT(AlphaAt(input->ScreenToTexture({800, 500})), 0.99f);
}

}  // namespace
