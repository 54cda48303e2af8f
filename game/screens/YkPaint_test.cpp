// The note pad on a plain panel: where its slides end, which tool each toggle picks and on what,
// the brush slider and its preview dot, and the drawing forgotten when the pad closes.
#include "game/screens/YkPaint.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintController.h"
#include "engine/paint/PaintSurface.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Builds the pad by hand on an inactive panel, so that each test decides when it opens. Opening
// runs the pad's own set-up; the tests then drive it through its toggles and slider or call its
// handlers, and read the results from the panel's height, the guide, the paint controller and the
// surface's pixels. Slides move only as a test advances the world's clock. The paint controller
// and the tutorial reference are shared by the whole program, so SetUp resets both.
class YkPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PaintController::Instance() = {};
        YkPaint::s_tutorialPopup.Reset(nullptr);
        engine::BuildScope build;
        engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        panel = engine::CreateUIObject("Paint", canvas);
        // The panel has to be inactive before the pad is added: Awake attaches listeners only to
        // references already assigned, and these are filled in at the end of SetUp.
        panel->SetActive(false);
        const auto toggle = [this](const char* name) {
            engine::SceneObject* obj = engine::CreateUIObject(name, panel);
            auto* t = obj->AddComponent<engine::Toggle>();
            t->SetMark(engine::CreateUIObject("Mark", obj)->AddComponent<engine::Image>());
            return t;
        };
        brush = toggle("Brush");
        erase = toggle("Erase");
        upDown = toggle("UpOrDown");
        slider = engine::CreateUIObject("Slider", panel)->AddComponent<engine::Slider>();
        dot = engine::CreateUIObject("Dot", panel)->GetRectTransform();
        guide = engine::CreateUIObject("Guide", panel);
        surface = engine::CreateUIObject("Surface", panel)->AddComponent<engine::PaintSurface>();
        // A small texture of known size lets the tests work out which pixel a stroke touches.
        surface->TextureWidth = 40;
        surface->TextureHeight = 20;
        pad = panel->AddComponent<YkPaint>();
        pad->BrushSetting = {brush, slider, dot};
        pad->EraseToggle = erase;
        pad->UpOrDownToggle = upDown;
        pad->PaintGuide = guide;
        pad->PaintManager = surface;
    }
    void TearDown() override { YkPaint::s_tutorialPopup.Reset(nullptr); }

    void Open() { panel->SetActive(true); }
    float Y() const { return panel->GetRectTransform()->AnchoredPosition().y; }
    float AlphaAt(int32_t x, int32_t y) const { return surface->GetTexture()->GetPixel(x, y).a; }
    void Scribble() {
        surface->BeginStroke({5, 5});
        surface->ContinueStroke({30, 12});
        // Stroke points count y from the top and texture rows from the bottom, so the point (5, 5)
        // on a texture 20 high lands in row 20 - 1 - 5 = 14. The check proves there is ink before
        // a test expects it gone.
        ASSERT_GT(AlphaAt(5, 20 - 1 - 5), 0.5f);
    }

    yktest::World world{5};
    engine::SceneObject* panel = nullptr;
    engine::Toggle* brush = nullptr;
    engine::Toggle* erase = nullptr;
    engine::Toggle* upDown = nullptr;
    engine::Slider* slider = nullptr;
    engine::RectTransform* dot = nullptr;
    engine::SceneObject* guide = nullptr;
    engine::PaintSurface* surface = nullptr;
    YkPaint* pad = nullptr;
};

TEST_F(YkPaintTest, OpeningStartsBelowWithTheBrushAtItsDefaultSizeAndSlidesUpOverASecond) {
    Open();
    EXPECT_TRUE(brush->IsOn());
    EXPECT_FLOAT_EQ(slider->Value(), YkPaint::DefaultBrushSize);
    EXPECT_FLOAT_EQ(engine::PaintController::Instance().BrushSize, YkPaint::DefaultBrushSize);
    EXPECT_FLOAT_EQ(dot->LocalScale().x, YkPaint::DefaultBrushSize);
    EXPECT_FALSE(guide->ActiveSelf());
    EXPECT_FLOAT_EQ(Y(), YkPaint::HiddenY);
    world.Advance(0.5);
    // At half time the circular ease has covered sqrt(1 - 0.25), about 0.87 of the way, which puts
    // the pad near -129 on its path from -960 to 0.
    EXPECT_GT(Y(), -400.0f) << "eases out: most of the way at half time";
    EXPECT_LT(Y(), 0.0f);
    // 0.5 and 0.6 add up to 1.1 seconds, just past the one-second slide.
    world.Advance(0.6);
    EXPECT_FLOAT_EQ(Y(), YkPaint::RaisedY);
}

TEST_F(YkPaintTest, LoweringLeavesAStripAndRaisingReturnsTheGuideOnlyDuringTheTutorial) {
    engine::SceneObject* popup = engine::CreateUIObject("TutorialPopup");
    struct Case {
        bool tutorial;
        bool guideAfterRaise;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.tutorial);
        YkPaint::s_tutorialPopup.Reset(c.tutorial ? popup : nullptr);
        Open();
        world.Advance(1.1);
        // Without the tutorial nothing has shown the guide yet, so it is switched on by hand to
        // give the lowering something to hide in both cases.
        guide->SetActive(true);
        upDown->SetIsOn(true);
        EXPECT_FALSE(guide->ActiveSelf()) << "lowering hides the guide";
        world.Advance(1.1);
        EXPECT_FLOAT_EQ(Y(), YkPaint::LoweredY);
        upDown->SetIsOn(false);
        // Halfway through the raise the completion step has not run, so the guide must still be
        // hidden even in the tutorial case.
        world.Advance(0.5);
        EXPECT_FALSE(guide->ActiveSelf()) << "not before the slide ends";
        world.Advance(0.6);
        EXPECT_FLOAT_EQ(Y(), YkPaint::RaisedY);
        EXPECT_EQ(guide->ActiveSelf(), c.guideAfterRaise);
        // Closing here makes the next case start with a fresh opening from the hidden height.
        panel->SetActive(false);
        world.Tick();
    }
}

TEST_F(YkPaintTest, ClosingMidSlideFinishesItAndForgetsTheDrawing) {
    Open();
    Scribble();
    // No time has passed since opening, so the slide is still at its start; reaching RaisedY shows
    // that closing completed it rather than stopped it.
    panel->SetActive(false);
    EXPECT_FLOAT_EQ(Y(), YkPaint::RaisedY);
    EXPECT_FALSE(surface->IsStroking());
    EXPECT_EQ(AlphaAt(5, 20 - 1 - 5), 0.0f);
    Open();
    EXPECT_FLOAT_EQ(Y(), YkPaint::HiddenY) << "every opening slides up again";
}

TEST_F(YkPaintTest, ToolTogglesChooseOnTheSharedControllerOrOnThePadsOwnSurface) {
    struct Case {
        bool shared;
    };
    Open();
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.shared);
        auto& controller = engine::PaintController::Instance();
        // The controller goes back to its defaults for each case, so the eraser chosen in the
        // shared case cannot leak into the other one.
        controller = {};
        controller.UseSharedSettings = c.shared;
        surface->Tool = engine::ePaintTool::Brush;
        guide->SetActive(true);
        erase->SetIsOn(true);
        // CurrentTool gives the tool in force: in the shared case it reports the eraser although
        // the surface's own Tool was just set to the brush.
        EXPECT_EQ(surface->CurrentTool(), engine::ePaintTool::Eraser);
        EXPECT_EQ(controller.Tool, c.shared ? engine::ePaintTool::Eraser : engine::ePaintTool::Brush);
        EXPECT_FALSE(guide->ActiveSelf());
        erase->SetIsOn(false);
        EXPECT_EQ(surface->CurrentTool(), engine::ePaintTool::Eraser) << "switching off picks nothing";
        // The brush toggle has been on since Awake, so it goes off first to make the next line a
        // real change that reaches the handler.
        brush->SetIsOn(false);
        brush->SetIsOn(true);
        EXPECT_EQ(surface->CurrentTool(), engine::ePaintTool::Brush);
    }
}

TEST_F(YkPaintTest, TheSliderSetsTheBrushSizeAndScalesThePreviewDot) {
    Open();
    // SetValue notifies, unlike the silent setter used in Awake, so this takes the same path as a
    // drag by the pupil.
    slider->SetValue(0.6f);
    EXPECT_FLOAT_EQ(engine::PaintController::Instance().BrushSize, 0.6f);
    EXPECT_FLOAT_EQ(surface->CurrentBrushSize(), 0.6f);
    EXPECT_EQ(dot->LocalScale(), (engine::Vector3{0.6f, 0.6f, 0.6f}));
}

TEST_F(YkPaintTest, CleanUpClearsTheDrawingAndTheGuideButtonShowsItExactlyWhenAsked) {
    Open();
    Scribble();
    guide->SetActive(true);
    pad->OnClick_CleanUp();
    EXPECT_EQ(AlphaAt(5, 20 - 1 - 5), 0.0f);
    EXPECT_FALSE(guide->ActiveSelf());
    // The button wipes the drawing but leaves the pad open, unlike closing, which shares the same
    // cleanUp.
    EXPECT_TRUE(panel->ActiveSelf());
    for (const bool active : {true, false, true}) {
        pad->OnClick_GuildClose(active);
        EXPECT_EQ(guide->ActiveSelf(), active);
    }
}

}  // namespace
}  // namespace K7v::Yolkara
