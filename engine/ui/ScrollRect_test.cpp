// The scroll view against real input and real off-screen drawing: the offset held at both ends,
// drags that move the content with the pointer, the wheel, the bar, and rows outside the
// viewport neither drawn nor hit.
#include "engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Transform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Renderer.h"
#include "engine/ui/UiRenderSystem.h"
#include "tests/support/World.h"

namespace {

using engine::Color;
using engine::Vector2;

constexpr int RowCount = 10;
constexpr float RowHeight = 100.0f;

// A 600 x 400 viewport in the middle of the canvas over ten rows of 100; drawn off screen at
// half the reference size, so one screen pixel is two canvas units.
struct ScrollTest : ::testing::Test {
    yktest::World world;
    std::unique_ptr<engine::SdlRenderer> renderer;
    engine::EventSystem* events = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::SceneObject* content = nullptr;
    engine::RectTransform* handle = nullptr;

    void SetUp() override {
        std::string error;
        renderer = engine::SdlRenderer::Offscreen(960, 540, error);
        ASSERT_TRUE(renderer) << error;
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        engine::UiRenderSystem::Current().ClearColor = Color::Black();
        events = &engine::EventSystem::Current();

        engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::SceneObject* view = engine::CreateUIObject("Viewport", canvas);
        view->GetRectTransform()->SetSizeDelta({600, 400});
        view->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0});
        view->AddComponent<engine::RectMask>();
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->Inertia = false;

        content = engine::CreateUIObject("Content", view);
        content->GetRectTransform()->SetSizeDelta({600, 400});
        auto* grid = content->AddComponent<engine::GridLayoutGroup>();
        grid->CellSize = {600, RowHeight};
        grid->Constraint = engine::GridLayoutGroup::eConstraint::FixedColumnCount;
        grid->ConstraintCount = 1;
        for (int i = 0; i < RowCount; ++i) {
            engine::SceneObject* row = engine::CreateUIObject(("Row" + std::to_string(i)).c_str(), content);
            row->AddComponent<engine::Image>()->SetColor(i % 2 ? Color::Red() : Color::Green());
        }
        scroll->SetContent(content->GetRectTransform());

        engine::SceneObject* track = engine::CreateUIObject("Track", view);
        track->GetRectTransform()->SetAnchors({1, 0}, {1, 1});
        track->GetRectTransform()->SetSizeDelta({12, 0});
        handle = engine::CreateUIObject("Handle", track)->GetRectTransform();
        scroll->SetScrollbar(track->GetRectTransform(), handle);
        world.Tick();
    }
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }

    // The screen point of a canvas point (canvas centre at 480, 270; half scale).
    static Vector2 Screen(Vector2 canvasPoint) { return {480 + canvasPoint.x * 0.5f, 270 + canvasPoint.y * 0.5f}; }
    Color At(Vector2 canvasPoint) {
        const Vector2 s = Screen(canvasPoint);
        return renderer->ReadPixel(static_cast<int32_t>(s.x), static_cast<int32_t>(s.y));
    }
    // Presses at `from`, moves by `by` in a few steps and releases (canvas units).
    void Drag(Vector2 from, Vector2 by, bool release = true) {
        events->PointerDown(-1, Screen(from));
        world.Tick();
        for (int step = 1; step <= 4; ++step) {
            events->PointerMove(-1, Screen(from + by * (static_cast<float>(step) / 4.0f)));
            world.Tick();
        }
        if (!release) return;
        events->PointerUp(-1, Screen(from + by));
        world.Tick();
    }
    void Wheel(float notches) {
        events->PointerMove(-1, Screen({0, 0}));
        events->Scroll(notches);
        world.Tick();
    }
};

TEST_F(ScrollTest, OffsetStaysBetweenTheTopAndTheBottomOfTheContent) {
    EXPECT_FLOAT_EQ(scroll->ContentHeight(), RowCount * RowHeight);
    EXPECT_FLOAT_EQ(scroll->MaxScrollOffset(), 600.0f);
    const struct {
        float asked;
        float held;
    } cases[] = {{-50, 0}, {0, 0}, {250, 250}, {600, 600}, {5000, 600}};
    for (const auto& c : cases) {
        scroll->SetScrollOffset(c.asked);
        world.Tick();
        EXPECT_FLOAT_EQ(scroll->ScrollOffset(), c.held) << c.asked;
        EXPECT_FLOAT_EQ(content->GetRectTransform()->AnchoredPosition().y, c.held) << c.asked;
    }
    // The bar: as tall as the visible share, at the bottom of its track at the end.
    EXPECT_NEAR(handle->AnchorMax().y - handle->AnchorMin().y, 0.4f, 1e-5f);
    EXPECT_NEAR(handle->AnchorMin().y, 0.0f, 1e-5f);
    scroll->SetScrollOffset(0);
    EXPECT_NEAR(handle->AnchorMax().y, 1.0f, 1e-5f);

    // Dragging past either end and turning the wheel past them stop there too.
    Drag({0, 0}, {0, -150});
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
    Wheel(-100);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 600.0f);
    Wheel(100);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
}

TEST_F(ScrollTest, ContentThatFitsDoesNotMoveAndHidesTheBar) {
    for (int i = RowCount - 1; i >= 3; --i) content->Child(static_cast<size_t>(i))->SetActive(false);
    world.Tick();
    EXPECT_FLOAT_EQ(scroll->MaxScrollOffset(), 0.0f);
    Drag({0, 0}, {0, 200});
    Wheel(-3);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
    EXPECT_FALSE(handle->Parent()->Owner().ActiveSelf());
}

TEST_F(ScrollTest, DragMovesTheContentByThePointerDeltaAndTheWheelByItsStep) {
    // Pressed on row 3 (content 350), then up by 240.
    Drag({0, -150}, {0, 240}, false);
    EXPECT_TRUE(scroll->IsDragging());
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 240.0f);
    // The row that was under the finger at the press is under it still.
    const auto hits = events->RaycastAll(Screen({0, 90}));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().Object->Name(), "Row3");
    events->PointerMove(-1, Screen({0, 0}));
    world.Tick();
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 150.0f);
    events->PointerUp(-1, Screen({0, 0}));
    world.Tick();
    EXPECT_FALSE(scroll->IsDragging());

    Wheel(-1);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 150.0f + scroll->ScrollSensitivity);
    Wheel(2);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 150.0f - scroll->ScrollSensitivity);
}

TEST_F(ScrollTest, AFlickGlidesOnAfterTheReleaseAndStopsAtTheEnd) {
    scroll->Inertia = true;
    Drag({0, -100}, {0, 200});
    const float released = scroll->ScrollOffset();
    EXPECT_GT(scroll->Velocity(), 0.0f);
    world.Advance(0.2);
    EXPECT_GT(scroll->ScrollOffset(), released);
    world.Advance(10.0);
    EXPECT_LE(scroll->ScrollOffset(), 600.0f);
    EXPECT_FLOAT_EQ(scroll->Velocity(), 0.0f);
}

TEST_F(ScrollTest, RowsOutsideTheViewportAreNeitherDrawnNorHit) {
    // Rows 3 to 7 are in view ([350, 750] of the content).
    scroll->SetScrollOffset(350);
    world.Tick();
    const Color red = Color::Red();
    const Color green = Color::Green();
    auto same = [](Color a, Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.05f;
    };
    EXPECT_TRUE(same(At({0, 190}), red)) << "row 3 at the top edge";
    EXPECT_TRUE(same(At({0, -190}), red)) << "row 7 at the bottom edge";
    EXPECT_TRUE(same(At({0, -110}), green)) << "row 6 below the middle";
    // Where rows 2 and 8 lie, outside the viewport: nothing.
    EXPECT_TRUE(same(At({0, 230}), Color::Black()));
    EXPECT_TRUE(same(At({0, -230}), Color::Black()));
    EXPECT_TRUE(same(At({0, -500}), Color::Black()));

    EXPECT_TRUE(events->RaycastAll(Screen({0, -250})).empty()) << "row 8 takes no press";
    const auto hits = events->RaycastAll(Screen({0, -150}));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().Object->Name(), "Row7");

    // Rows wholly outside are not even sent to the renderer.
    engine::NullRenderer counting(960, 540);
    engine::UiRenderSystem::Current().SetRenderer(&counting);
    world.Tick();
    EXPECT_EQ(counting.QuadsThisFrame(), 5u);
}

}  // namespace
