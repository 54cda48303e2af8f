// Paint surfaces: strokes leave unbroken lines however far the pointer jumps, the eraser takes
// them away, and the shared settings decide the tool and size.
#include "engine/paint/PaintSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace {

using engine::Vector2;

// Calls the stroke methods directly on a 200 by 100 surface and reads the pixels back, with no
// pointer or input component involved. The helpers sample alpha at a point, along a line or over
// the whole texture. Some tests change the shared controller, so the constructor resets it before
// each one.
class PaintSurfaceTest : public ::testing::Test {
protected:
    PaintSurfaceTest() {
        engine::PaintController::Instance() = {};
        engine::BuildScope build;
        surface = engine::CreateObject("pad")->AddComponent<engine::PaintSurface>();
        surface->TextureWidth = 200;
        surface->TextureHeight = 100;
        surface->BrushScale = 40.0f;  // 6 pixels wide at the default size 0.15
    }

    // Alpha at a point in stroke coordinates (y up).
    float AlphaAt(Vector2 p) const {
        const auto& t = *surface->GetTexture();
        return t.GetPixel(static_cast<int32_t>(p.x), t.Height() - 1 - static_cast<int32_t>(p.y)).a;
    }

    // The smallest alpha met walking from a to b in half-pixel steps.
    float MinAlphaAlong(Vector2 a, Vector2 b) const {
        // The extra step keeps the divisor above zero when a equals b. A distance of 10 gives 21
        // steps, each just under half a pixel.
        const int steps = static_cast<int>(Vector2::Distance(a, b) * 2.0f) + 1;
        float least = 1.0f;
        for (int i = 0; i <= steps; ++i)
            least = std::min(least, AlphaAt(a + (b - a) * (static_cast<float>(i) / steps)));
        return least;
    }

    int CountPainted() const {
        const auto& px = surface->GetTexture()->Pixels();
        int n = 0;
        // Pixels are four bytes with alpha last, so the walk starts at byte 3 and counts any alpha
        // above zero.
        for (size_t i = 3; i < px.size(); i += 4) n += px[i] > 0 ? 1 : 0;
        return n;
    }

    yktest::World world;
    engine::PaintSurface* surface = nullptr;
};

TEST_F(PaintSurfaceTest, AStrokeLeavesAnUnbrokenLineEvenWhenThePointerJumps) {
    ASSERT_NE(surface->GetTexture(), nullptr);
    EXPECT_EQ(surface->GetTexture()->Width(), 200);
    const Vector2 path[] = {{10, 10}, {150, 20}, {160, 90}, {40, 60}};
    surface->BeginStroke(path[0]);
    surface->ContinueStroke(path[1]);
    surface->ContinueStroke(path[2]);
    surface->EndStroke(path[3]);
    for (int i = 0; i < 3; ++i) EXPECT_GT(MinAlphaAlong(path[i], path[i + 1]), 0.99f) << "segment " << i;
    // The line is about its width across, not a blob: a point 6 pixels off it is untouched.
    EXPECT_EQ(AlphaAt({80, 21}), 0.0f);
}

TEST_F(PaintSurfaceTest, TheEraserClearsWhatTheBrushPainted) {
    surface->BeginStroke({20, 50});
    surface->EndStroke({180, 50});
    // The stroke is 160 long and 6 wide, about 960 pixels; asking for more than 800 leaves room
    // for the soft edges.
    EXPECT_GT(CountPainted(), 160 * 5);
    engine::PaintController::Instance().Tool = engine::ePaintTool::Eraser;
    // Makes the eraser 0.3 * 40 = 12 pixels wide, with full coverage out to 5.5 from its centre
    // line. The brush's soft edge ends at 3.5, and the eraser runs 10 pixels past both ends, so no
    // faint rim is left.
    engine::PaintController::Instance().BrushSize = 0.3f;
    surface->BeginStroke({10, 50});
    surface->EndStroke({190, 50});
    EXPECT_EQ(CountPainted(), 0);
}

TEST_F(PaintSurfaceTest, ATapLeavesADotOfTheBrushWidth) {
    surface->BeginStroke({100, 50});
    surface->EndStroke({100, 50});
    EXPECT_GT(AlphaAt({100, 50}), 0.99f);
    // This pixel's centre is about 2.55 from the tap, so one dot covers it by only 0.95. The press
    // and the release each paint the dot, and the two together bring the alpha above 0.99.
    EXPECT_GT(AlphaAt({102, 50}), 0.99f);
    EXPECT_EQ(AlphaAt({105, 50}), 0.0f);
}

TEST_F(PaintSurfaceTest, TheSurfaceKeepsItsOwnSettingsWhenTheSharedOnesDoNotApply) {
    auto& shared = engine::PaintController::Instance();
    shared.Tool = engine::ePaintTool::Eraser;
    shared.BrushSize = 1.0f;
    surface->Tool = engine::ePaintTool::Brush;
    surface->BrushSize = 0.05f;
    EXPECT_EQ(surface->CurrentTool(), engine::ePaintTool::Eraser);
    // The shared size applies: 1.0 * 40 = 40. Once sharing is off, the surface's own size gives
    // 0.05 * 40 = 2.
    EXPECT_EQ(surface->BrushWidthPixels(), 40.0f);
    shared.UseSharedSettings = false;
    EXPECT_EQ(surface->CurrentTool(), engine::ePaintTool::Brush);
    EXPECT_EQ(surface->BrushWidthPixels(), 2.0f);
}

TEST_F(PaintSurfaceTest, AResetStrokeDoesNotJoinItsNextPointToTheOldOne) {
    surface->BeginStroke({10, 50});
    surface->ContinueStroke({20, 50});
    surface->ResetDrawingStates();
    // With no stroke in progress this begins a new one, leaving a dot at 190. Joining it to the
    // point at 20 would have painted across x 100.
    surface->ContinueStroke({190, 50});
    EXPECT_EQ(AlphaAt({100, 50}), 0.0f);
    EXPECT_GT(AlphaAt({190, 50}), 0.99f);
}

TEST_F(PaintSurfaceTest, ClearEmptiesTheTextureAndRenderHandsOnANewVersion) {
    surface->BeginStroke({10, 10});
    surface->EndStroke({100, 90});
    surface->ClearTexture();
    EXPECT_EQ(CountPainted(), 0);
    // Taken after the clear, so the increase can come only from Render.
    const uint64_t version = surface->GetTexture()->Version();
    surface->Render();
    EXPECT_GT(surface->GetTexture()->Version(), version);
}

TEST_F(PaintSurfaceTest, StrokesOffTheEdgeAreCutNotFaulted) {
    surface->BeginStroke({-50, -50});
    // Both ends are off the texture, but the line crosses it from about (25, 0) to (175, 100).
    surface->EndStroke({250, 150});
    EXPECT_GT(CountPainted(), 0);
    // This stroke lies wholly to the left of the texture, so its box is empty and nothing is
    // written. The count below still comes from the diagonal.
    surface->BeginStroke({-500, 500});
    surface->EndStroke({-400, 600});
    EXPECT_GT(CountPainted(), 0);
}

}  // namespace
