// The frame-rate read-out settles on a steady rate and says "Pause" while time stands still; the
// spinner turns at 100 degrees a second of game time.
#include "game/screens/YkFpsInfo.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

TEST(FpsInfoTest, ASteadyFiftyFramesASecondReadsFiftyAndAStoppedClockReadsPause) {
    yktest::World world;
    engine::SceneObject* obj = engine::CreateUIObject("Fps");
    engine::Text* text = obj->AddComponent<engine::Text>();
    obj->AddComponent<YkFpsInfo>();
    for (int i = 0; i < 300; ++i) world.Tick(0.02);
    EXPECT_EQ(text->GetText(), "50 Fps");
    world.Engine().SetTimeScale(0.0f);
    world.Tick(0.02);
    EXPECT_EQ(text->GetText(), "Pause");
}

TEST(RotateTest, TheSpinnerTurnsAboutTheVerticalAxisWithGameTime) {
    yktest::World world;
    engine::SceneObject* obj = engine::CreateObject("Spinner");
    obj->AddComponent<Rotate>();
    world.Tick(0.0);
    for (int i = 0; i < 10; ++i) world.Tick(0.05);
    EXPECT_NEAR(obj->GetTransform().LocalEulerAngles().y, 50.0f, 0.5f);
    world.Engine().SetTimeScale(0.0f);
    world.Tick(0.05);
    EXPECT_NEAR(obj->GetTransform().LocalEulerAngles().y, 50.0f, 0.5f);
}

}  // namespace
}  // namespace K7v::Yolkara
