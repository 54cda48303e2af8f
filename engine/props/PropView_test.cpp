// The prop view: props drawn at the view's place in the UI tree, mapped to the reference area
// at any window shape, and never taking a tap.
#include "engine/props/PropView.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Renderer.h"
#include "engine/ui/UiRenderSystem.h"
#include "tests/support/World.h"

namespace {

// Runs whole UI frames against a renderer that only records, then reads the order, colours and
// corners of the quads it received. Build makes the scene: a camera and one prop in the world, and
// a canvas holding board, view and panel in that order. A test sets its recorder as the system's
// renderer, builds, ticks the world and inspects the latest frame. Each of the three items has its
// own colour, which is how the tests tell them apart.
class RecordingRenderer final : public engine::Renderer {
public:
    struct Quad {
        engine::Vector2 Corners[4];
        engine::Color Tint;
    };

    RecordingRenderer(int32_t width, int32_t height) : _width(width), _height(height) {}
    int32_t Width() const override { return _width; }
    int32_t Height() const override { return _height; }
    // Starting afresh here means Quads holds one frame only, so a second tick can be checked
    // without the first one's quads.
    void BeginFrame(engine::Color) override { Quads.clear(); }
    void EndFrame() override {}
    void SetClip(std::optional<engine::Rect>) override {}
    void DrawTriangles(const engine::TexturePtr&, std::span<const engine::UiVertex>,
                       std::span<const int32_t>) override {}
    void DrawQuad(const engine::TexturePtr&, const engine::Vector2 corners[4], engine::Rect,
                  engine::Color color) override {
        // Texture and UV are dropped; the colour is the final one, after the view's tint and
        // alpha.
        Quads.push_back({{corners[0], corners[1], corners[2], corners[3]}, color});
    }

    std::vector<Quad> Quads;

private:
    int32_t _width;
    int32_t _height;
};

// Fully opaque, so the inks come through unchanged when tint is white and alpha is 1, and can be
// compared exactly.
constexpr engine::Color BoardInk{0.1f, 0.8f, 0.1f, 1.0f};
constexpr engine::Color PropInk{0.1f, 0.1f, 0.9f, 1.0f};
constexpr engine::Color PanelInk{0.9f, 0.1f, 0.1f, 1.0f};

// A canvas with a board, the prop view, and a panel over both; one prop a unit square at
// (2, 0.5) seen by a camera of the stage's scale (100 reference pixels a unit).
class PropViewTest : public ::testing::Test {
protected:
    yktest::World world;
    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* panel = nullptr;
    engine::PropView* view = nullptr;

    void Build() {
        engine::BuildScope build;
        auto* camera = engine::CreateObject("Camera")->AddComponent<engine::Camera>();
        camera->OrthographicSize = 5.4f;
        camera->GetTransform().SetPosition({0, 0, -10});
        auto* prop = engine::CreateObject("Prop")->AddComponent<engine::MeshRenderer>();
        prop->GetMaterial()->SetColor(PropInk);
        // Its centre lands on reference pixel 960 + 200 across and 540 + 50 up, which is (1160,
        // 590).
        prop->GetTransform().SetPosition({2.0f, 0.5f, 0.0f});

        canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::SceneObject* board = engine::CreateUIObject("Board", canvas);
        // Centred on the reference area it spans 410..1510 by 40..1040 and so lies under the whole
        // prop.
        board->GetRectTransform()->SetSizeDelta({1100, 1000});
        board->AddComponent<engine::Image>()->SetColor(BoardInk);
        engine::SceneObject* props = engine::CreateUIObject("Props", canvas);
        // Exactly the reference area, so the cameras map to that and not to the wider root canvas.
        props->GetRectTransform()->SetSizeDelta(engine::Canvas::ReferenceResolution);
        view = props->AddComponent<engine::PropView>();
        panel = engine::CreateUIObject("Panel", canvas);
        // Spans 560..1360 by 240..840, so it covers the prop as well.
        panel->GetRectTransform()->SetSizeDelta({800, 600});
        panel->AddComponent<engine::Image>()->SetColor(PanelInk);
    }

    // The recorder is a local of the test body and is gone by the time this runs, so the system
    // must drop its pointer to it before the next frame.
    void TearDown() override { engine::UiRenderSystem::Current().SetRenderer(nullptr); }
};

std::vector<engine::Color> Inks(const RecordingRenderer& out) {
    std::vector<engine::Color> inks;
    for (const auto& q : out.Quads) inks.push_back(q.Tint);
    return inks;
}

TEST_F(PropViewTest, PropsDrawOverWhatComesBeforeTheViewAndUnderWhatComesAfter) {
    RecordingRenderer out(1920, 1080);
    engine::UiRenderSystem::Current().SetRenderer(&out);
    Build();
    world.Tick();
    EXPECT_EQ(Inks(out), (std::vector<engine::Color>{BoardInk, PropInk, PanelInk}));

    // A hidden panel uncovers the props; a hidden view takes them away with it.
    panel->SetActive(false);
    view->Owner().SetActive(false);
    world.Tick();
    EXPECT_EQ(Inks(out), (std::vector<engine::Color>{BoardInk}));
}

TEST_F(PropViewTest, AViewThatCoversTheBoardLetsTapsThrough) {
    RecordingRenderer out(1920, 1080);
    engine::UiRenderSystem::Current().SetRenderer(&out);
    Build();
    // The panel also covers the tapped point and, drawn later, would be hit before the board.
    panel->SetActive(false);
    world.Tick();
    // The middle of the prop, inside both the view and the board.
    const auto hits = engine::EventSystem::Current().RaycastAll({1160.0f, 590.0f});
    ASSERT_FALSE(hits.empty());
    // The view comes after the board in the tree, so if it took raycasts it would be the front hit
    // here.
    EXPECT_EQ(hits.front().Object->Name(), "Board");
}

struct WindowCase {
    const char* name;
    int32_t width;
    int32_t height;
    engine::Rect reference;  // where the 1920 x 1080 reference area lies on that window
};

// Adds the window parameter to the fixture, so the same Build serves each window shape.
class PropViewWindowTest : public PropViewTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PropViewWindowTest, PropsKeepTheirPlaceInTheReferenceArea) {
    const WindowCase& c = GetParam();
    RecordingRenderer out(c.width, c.height);
    engine::UiRenderSystem::Current().SetRenderer(&out);
    Build();
    world.Tick();
    ASSERT_EQ(out.Quads.size(), 3u);
    // The prop's quad sits between the board's and the panel's, as the canvas order sets it.
    const auto& q = out.Quads[1];
    // Both axes share one scale, so the width alone gives it: 1440 / 1920 = 0.75 for FourByThree.
    const float scale = c.reference.width / 1920.0f;
    // The unit square at (2, 0.5): reference pixels 1110..1210 across, 540..640 up.
    EXPECT_NEAR(q.Corners[0].x, c.reference.x + 1110.0f * scale, 0.05f);
    // For FourByThree this is 135 + 540 × 0.75 = 540, the middle of the window, as the prop's
    // lower edge lies at world y = 0.
    EXPECT_NEAR(q.Corners[0].y, c.reference.y + 540.0f * scale, 0.05f);
    EXPECT_NEAR(q.Corners[2].x, c.reference.x + 1210.0f * scale, 0.05f);
    EXPECT_NEAR(q.Corners[2].y, c.reference.y + 640.0f * scale, 0.05f);
    // A UI point turns into the world point under it.
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // Depth 10 reaches from the camera at z = -10 to the prop's plane at z = 0. The upper-right
    // corner is the prop's centre plus half a unit each way, (2.5, 1).
    const engine::Vector3 w = camera->ScreenToWorldPoint({q.Corners[2].x, q.Corners[2].y, 10.0f});
    EXPECT_NEAR(w.x, 2.5f, 1e-3f);
    EXPECT_NEAR(w.y, 1.0f, 1e-3f);
}

// The canvas scale is the smaller of width / 1920 and height / 1080. Wide keeps 1 and leaves (2400
// - 1920) / 2 = 240 at each side; FourByThree gets 0.75, so 810 rows are used and (1080 - 810) / 2
// = 135 remain below and above.
INSTANTIATE_TEST_SUITE_P(Windows, PropViewWindowTest,
                         ::testing::Values(WindowCase{"Reference", 1920, 1080, {0, 0, 1920, 1080}},
                                           WindowCase{"Wide", 2400, 1080, {240, 0, 1920, 1080}},
                                           WindowCase{"FourByThree", 1440, 1080, {0, 135, 1440, 810}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
