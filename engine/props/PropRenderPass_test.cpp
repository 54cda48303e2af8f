// The prop pass: props reach the UI's renderer through the main camera, inside the letterboxed
// reference area of a window of any shape.
#include "engine/props/PropRenderPass.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/Renderer.h"
#include "engine/ui/UiRenderSystem.h"
#include "tests/support/World.h"

namespace {

// Records the quads that reach the renderer, each with the clip in force at that moment, so a test
// can check what the prop pass drew and where. One test sends a green prop through the main camera
// in a full tick; the other checks the letterbox arithmetic alone.
class RecordingRenderer final : public engine::Renderer {
public:
    struct Quad {
        engine::TexturePtr Texture;
        engine::Vector2 Corners[4];
        engine::Color Tint;
        std::optional<engine::Rect> Clip;
    };

    int32_t Width() const override { return 2400; }
    int32_t Height() const override { return 1080; }
    // Leaves the last frame's quads for the test to read.
    void BeginFrame(engine::Color) override { Quads.clear(); }
    void EndFrame() override {}
    void SetClip(std::optional<engine::Rect> rect) override { _clip = rect; }
    void DrawTriangles(const engine::TexturePtr&, std::span<const engine::UiVertex>,
                       std::span<const int32_t>) override {}
    void DrawQuad(const engine::TexturePtr& texture, const engine::Vector2 corners[4], engine::Rect,
                  engine::Color color) override {
        Quad q{texture, {corners[0], corners[1], corners[2], corners[3]}, color, _clip};
        Quads.push_back(q);
    }

    std::vector<Quad> Quads;

private:
    std::optional<engine::Rect> _clip;
};

TEST(PropRenderPassTest, DrawsThroughTheMainCameraInsideTheLetterbox) {
    yktest::World world;
    RecordingRenderer output;
    auto* camera = engine::CreateObject("camera")->AddComponent<engine::Camera>();
    camera->OrthographicSize = 5.4f;
    camera->GetTransform().SetPosition({0, 0, -10});
    auto* egg = engine::CreateObject("egg")->AddComponent<engine::MeshRenderer>();
    // GetMaterial gives the egg a material of its own, whose colour becomes the quad's tint.
    egg->GetMaterial()->SetColor(engine::Color::Green());
    engine::UiRenderSystem::Current().SetRenderer(&output);
    engine::InstallPropRenderPass(0);
    world.Tick();

    // Fatal on failure, because the next line indexes the list.
    ASSERT_EQ(output.Quads.size(), 1u);
    const auto& q = output.Quads[0];
    EXPECT_EQ(q.Tint, engine::Color::Green());
    ASSERT_TRUE(q.Clip.has_value());
    EXPECT_EQ(*q.Clip, (engine::Rect{240, 0, 1920, 1080}));
    // The area's centre is at 240 + 1920 / 2 = 1200 across and 1080 / 2 = 540 in height; the
    // checked corners lie 50 pixels from it.
    EXPECT_NEAR(q.Corners[0].x, 1150.0f, 1e-2f);
    EXPECT_NEAR(q.Corners[2].x, 1250.0f, 1e-2f);
    EXPECT_NEAR(q.Corners[2].y, 590.0f, 1e-2f);
    // The recorder is declared after the world and so destroyed before it; the render system must
    // not keep its address.
    engine::UiRenderSystem::Current().SetRenderer(nullptr);
}

TEST(PropRenderPassTest, TheLetterboxFitsTheReferenceAreaAndCentresIt) {
    EXPECT_EQ(engine::LetterboxRect(1920, 1080), (engine::Rect{0, 0, 1920, 1080}));
    // The scale is 0.5, so 540 of the 1080 rows stay free, 270 on either side.
    EXPECT_EQ(engine::LetterboxRect(960, 1080), (engine::Rect{0, 270, 960, 540}));
    EXPECT_EQ(engine::LetterboxRect(2400, 1080), (engine::Rect{240, 0, 1920, 1080}));
}

}  // namespace
