// Cameras: world points to screen pixels, orthographic and perspective, moved and turned.
#include "engine/props/Camera.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/World.h"

namespace {

using engine::Vector3;

// Each row sets up one camera and pairs a world point with the pixel and depth expected for it.
// The parameterized test checks the pair in both directions, so a row's world and screen values
// must be exact inverses. The last test leaves projection aside and follows which camera Main
// picks as cameras are tagged, switched off and destroyed.
struct ProjectionCase {
    const char* name;
    bool orthographic;
    Vector3 cameraPosition;
    float cameraYaw;  // degrees about the vertical axis
    Vector3 world;
    Vector3 screen;
};

class CameraProjectionTest : public ::testing::TestWithParam<ProjectionCase> {
protected:
    // gtest builds a new fixture for each row, so no row shares this world with another.
    yktest::World world;
};

TEST_P(CameraProjectionTest, MapsWorldPointsToScreenPixels) {
    const ProjectionCase& c = GetParam();
    // The screen area is static and shared by all cameras, so the expected pixels depend on
    // setting it here.
    engine::Camera::SetScreenSize(1920, 1080);
    auto* camera = engine::CreateObject("camera")->AddComponent<engine::Camera>();
    camera->Orthographic = c.orthographic;
    camera->OrthographicSize = 5.0f;
    // Half of 90 degrees has a tangent of 1, so the top edge lies as high above the axis as the
    // point is deep.
    camera->FieldOfView = 90.0f;
    camera->GetTransform().SetPosition(c.cameraPosition);
    camera->GetTransform().SetEulerAngles({0, c.cameraYaw, 0});
    const Vector3 s = camera->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-2f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-2f);
    EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
    // And back: the screen point at that distance is the world point.
    const Vector3 w = camera->ScreenToWorldPoint(c.screen);
    // The way back starts from the row's own pixel, not from s, so matching errors in the two
    // mappings can't cancel out.
    EXPECT_NEAR(w.x, c.world.x, 1e-3f);
    EXPECT_NEAR(w.y, c.world.y, 1e-3f);
    EXPECT_NEAR(w.z, c.world.z, 1e-3f);
}

// Size 5 over 1080 pixels gives 108 pixels per unit: turned by 180 degrees, world x 1 becomes
// local -1 and lands at 960 - 108. In perspective, height 10 at depth 20 gives 0.5, so y is 0.75 *
// 1080 = 810.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraProjectionTest,
    ::testing::Values(ProjectionCase{"OrthoCentre", true, {0, 0, -10}, 0, {0, 0, 0}, {960, 540, 10}},
                      ProjectionCase{"OrthoTopRight", true, {0, 0, -10}, 0, {5.0f * 16 / 9, 5, 3}, {1920, 1080, 13}},
                      ProjectionCase{"OrthoMovedCamera", true, {2, 1, -10}, 0, {2, -1.5f, 0}, {960, 270, 10}},
                      ProjectionCase{"OrthoTurnedAround", true, {0, 0, 10}, 180, {1, 0, 0}, {960 - 108, 540, 10}},
                      ProjectionCase{"PerspectiveTopEdge", false, {0, 0, -10}, 0, {0, 10, 0}, {960, 1080, 10}},
                      ProjectionCase{
                          "PerspectiveFartherIsSmaller", false, {0, 0, -10}, 0, {0, 10, 10}, {960, 810, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraTest, TheMainCameraIsTheTaggedOneElseTheFirstActive) {
    yktest::World world;
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    auto* first = engine::CreateObject("first")->AddComponent<engine::Camera>();
    auto* tagged = engine::CreateObject("tagged")->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), first);
    tagged->Owner().SetTag("MainCamera");
    EXPECT_EQ(engine::Camera::Main(), tagged);
    // This leaves one camera at work, which Main returns without looking at tags.
    tagged->Owner().SetActive(false);
    EXPECT_EQ(engine::Camera::Main(), first);
    // Down to one camera at work, or none: a disabled or destroyed one is never the answer.
    first->SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    first->SetEnabled(true);
    EXPECT_EQ(engine::Camera::Main(), first);
    // The destructor takes the camera out of the static list, and the tagged one is still
    // inactive, so none is left.
    engine::DestroyImmediate(&first->Owner());
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    tagged->Owner().SetActive(true);
    EXPECT_EQ(engine::Camera::Main(), tagged);
}

}  // namespace
