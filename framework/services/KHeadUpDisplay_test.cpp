// The head-up display: overlays at the target's screen point (and off screen behind the camera),
// billboards beside the target turned to the camera, the distance fade, the canvas lists, elements
// made from catalogue templates, and the spinning UI element.
#include "framework/services/KHeadUpDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/AssetCatalog.h"
#include "engine/assets/Resources.h"
#include "engine/core/Transform.h"
#include "engine/props/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Screen.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/services/KAssetManager.h"
#include "tests/support/World.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using K7v::KHeadUpDisplay;
using K7v::KHeadUpDisplayCanvas;
using K7v::KHeadUpDisplayManager;

// Runs head-up display elements in a small simulated world and checks them against worked
// positions, angles and alphas. The fixture builds a screen, a camera, one UI canvas, the manager
// and a shared target; Element() makes an element by hand on the display canvas of its type.
// Placement and fading happen in the frame step, so a test changes the target, camera or canvas
// first, ticks the world and then compares. The template test enters through the asset catalogue
// and MakeHud instead.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1920, 1080);
        engine::SceneObject* cam = engine::CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<engine::Camera>();
        camera->Orthographic = false;
        // The camera and this canvas are made before the manager is first asked for: the tests
        // expect it to hold both, though the fixture never hands them over.
        engine::CreateUIObject("Canvas")->AddComponent<engine::Canvas>();
        manager = KHeadUpDisplayManager::Instance();
        target = engine::CreateObject("Prop");
        world.Tick();
    }
    void TearDown() override {
        // Catalogue, resources and cached assets are reached through static calls, not through the
        // world, so they are emptied here; otherwise one test's templates could be found by the
        // next.
        engine::AssetCatalog::Clear();
        engine::Resources::Clear();
        K7v::KAssetManager::ReleaseCachingAssets();
    }
    // Attaches an element to the fixture's target without a template. Initialize binds it to
    // canvas and target; AddHud then enters it in the list that the canvas fades and indexes.
    KHeadUpDisplay* Element(eHudType type, float offset = 0.0f, engine::Transform* parent = nullptr) {
        engine::SceneObject* o =
            type == eHudType::Overlay2D ? engine::CreateUIObject("Plate") : engine::CreateObject("Plate");
        auto* hud = o->AddComponent<KHeadUpDisplay>();
        hud->_offsetYPos = offset;
        KHeadUpDisplayCanvas* canvas = manager->GetHudCanvas(type);
        hud->Initialize(canvas, &target->GetTransform(), parent);
        canvas->AddHud(hud);
        return hud;
    }

    yktest::World world;
    engine::Camera* camera = nullptr;
    KHeadUpDisplayManager* manager = nullptr;
    engine::SceneObject* target = nullptr;
};

TEST_F(HudTest, TheManagerMakesBothDisplayCanvasesOnTheDefaultCanvasWithoutFade) {
    ASSERT_EQ(manager->HudCanvas().size(), 2u);
    EXPECT_EQ(manager->DefaultHudCanvas(), manager->GetHudCanvas(0));
    EXPECT_EQ(manager->GetHudCanvas(0)->HudType(), eHudType::Overlay2D);
    EXPECT_EQ(manager->GetHudCanvas(1)->HudType(), eHudType::World3D);
    EXPECT_EQ(manager->GetHudCanvas(2), nullptr);
    EXPECT_EQ(manager->GetHudCanvas(eHudType::None), nullptr);
    EXPECT_EQ(manager->GetHudCanvas(1)->GetSceneObject(), manager->DefaultCanvas()->GetSceneObject());
    // No damage font canvas is assigned in this fixture, so the default canvas is expected to
    // stand in for it.
    EXPECT_EQ(manager->DamageFontCanvas(), manager->DefaultCanvas());
    EXPECT_EQ(manager->GetHudCanvas(0)->Camera(), camera);
    EXPECT_FALSE(manager->AddHudCanvas(nullptr));

    target->GetTransform().SetPosition({0, 0, 1});  // very near: a fading canvas would hide it
    KHeadUpDisplay* hud = Element(eHudType::World3D);
    world.Frames(2);
    EXPECT_FLOAT_EQ(manager->GetHudCanvas(1)->FadeDistance(), 0.0f);
    EXPECT_TRUE(hud->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(hud->GetComponent<engine::CanvasGroup>(), nullptr) << "never faded, so no group was added";
}

TEST_F(HudTest, AnOverlayFollowsTheTargetsScreenPointAndLeavesTheScreenBehindTheCamera) {
    // With the 0.5 offset the followed point is (1, 0.5, 10), right of and above the camera's
    // axis, so its screen point must lie beyond the centre (960, 540) on both axes.
    target->GetTransform().SetPosition({1, 0, 10});
    KHeadUpDisplay* hud = Element(eHudType::Overlay2D, 0.5f);
    EXPECT_EQ(hud->GetTransform().Parent(), &manager->DefaultHudCanvas()->GetTransform());
    // The next placement has to put this scale back to 1; without the change the check below would
    // pass on an untouched element.
    hud->GetTransform().SetLocalScale({3, 3, 3});
    world.Tick();
    const Vector3 expected = camera->WorldToScreenPoint({1, 0.5f, 10});
    ExpectNear(hud->GetTransform().Position(), expected);
    EXPECT_GT(expected.x, 960.0f);
    EXPECT_GT(expected.y, 540.0f);
    ExpectNear(hud->GetTransform().LocalScale(), Vector3::One());

    // Ten units behind the camera a projected point has no use, so the element is expected at x =
    // -10000, far left of the screen.
    target->GetTransform().SetPosition({1, 0, -10});
    world.Tick();
    EXPECT_FLOAT_EQ(hud->GetTransform().Position().x, -10000.0f);
}

TEST_F(HudTest, BillboardsStandAboveTheTargetAndTurnWithTheCamera) {
    engine::SceneObject* props = engine::CreateObject("Props");
    target->GetTransform().SetPosition({2, 1, 8});
    // The parent is an unrelated object, not the target, so the position has to come from the
    // placement step: 1 + 1.5 gives the height 2.5.
    KHeadUpDisplay* look = Element(eHudType::World3D, 1.5f, &props->GetTransform());
    KHeadUpDisplay* upright = Element(eHudType::World3D, 1.5f, &props->GetTransform());
    upright->_billboardType = eHudBillboardType::RotationY;
    camera->GetTransform().SetRotation(Quaternion::Euler(30, 40, 0));
    world.Tick();
    ExpectNear(look->GetTransform().Position(), {2, 2.5f, 8});
    ExpectNear(upright->GetTransform().Position(), {2, 2.5f, 8});
    EXPECT_NEAR(Quaternion::Angle(look->GetTransform().Rotation(), camera->GetTransform().Rotation()), 0.0f, 0.05f)
        << "CameraLook tilts with the camera";
    SCOPED_TRACE("RotationY keeps upright while the camera pitches");
    ExpectNear(upright->GetTransform().Up(), Vector3::Up());
    const Vector3 f = upright->GetTransform().Forward();
    // atan2(x, z) is the heading about the vertical axis, and 57.29578 turns radians into degrees.
    // Of the camera's pitch 30 and yaw 40 only the yaw may remain, so forward is about (0.643, 0,
    // 0.766).
    EXPECT_NEAR(std::atan2(f.x, f.z) * 57.29578f, 40.0f, 0.05f) << "and faces the camera's way";
}

TEST_F(HudTest, ElementsFadeInOverTwoUnitsBeyondTheFadeDistance) {
    KHeadUpDisplayCanvas* canvas = manager->GetHudCanvas(eHudType::World3D);
    canvas->_fadeDistance = 5.0f;
    struct Case {
        float Distance;
        float Alpha;
        bool Active;
    };
    // The camera is never moved here, so z is the distance. Alpha follows (distance - 5) / 2, held
    // to 0..1: 4 gives -0.5, so 0 and an inactive object; 6 gives 0.5; 8 gives 1.5, so 1.
    const std::vector<Case> cases = {{4, 0, false}, {6, 0.5f, true}, {8, 1, true}};
    std::vector<KHeadUpDisplay*> huds;
    for (const Case& c : cases) {
        engine::SceneObject* prop = engine::CreateObject("Far");
        prop->GetTransform().SetPosition({0, 0, c.Distance});
        auto* hud = engine::CreateObject("Plate")->AddComponent<KHeadUpDisplay>();
        hud->Initialize(canvas, &prop->GetTransform(), nullptr);
        canvas->AddHud(hud);
        huds.push_back(hud);
    }
    world.Frames(2);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Distance);
        ASSERT_NE(huds[i]->GetComponent<engine::CanvasGroup>(), nullptr);
        EXPECT_NEAR(huds[i]->GetComponent<engine::CanvasGroup>()->Alpha(), cases[i].Alpha, 1e-4f);
        EXPECT_EQ(huds[i]->GetSceneObject()->ActiveSelf(), cases[i].Active);
    }
    // A hidden element comes back when its target moves away, though it runs no step itself.
    huds[0]->TargetTM()->SetPosition({0, 0, 9});
    // The display canvas works out the fade, so one frame is enough: (9 - 5) / 2 is 2, held to 1.
    world.Tick();
    EXPECT_TRUE(huds[0]->GetSceneObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(huds[0]->GetComponent<engine::CanvasGroup>()->Alpha(), 1.0f);
}

TEST_F(HudTest, TheCanvasListAddsGetsRemovesAndClears) {
    KHeadUpDisplayCanvas* canvas = manager->GetHudCanvas(eHudType::World3D);
    KHeadUpDisplay* a = Element(eHudType::World3D);
    KHeadUpDisplay* b = Element(eHudType::World3D);
    EXPECT_EQ(canvas->GetHud(0), a);
    EXPECT_EQ(canvas->GetHud(1), b);
    EXPECT_EQ(canvas->GetHud(2), nullptr) << "an index equal to the count";
    EXPECT_EQ(canvas->GetHud(-1), nullptr);
    EXPECT_EQ(canvas->AddHud(nullptr), nullptr);
    EXPECT_FALSE(canvas->RemoveHud(nullptr));

    // The Ref is taken while the element is alive, because it can still be tested after the object
    // is destroyed, when the raw pointer may no longer be used.
    engine::Ref<engine::SceneObject> aObject(a->GetSceneObject());
    a->Destroy();
    EXPECT_EQ(canvas->GetHud(0), b) << "an element's own Destroy leaves the list";
    world.Tick();
    EXPECT_FALSE(aObject) << "and its object goes at the end of the frame";

    engine::Ref<engine::SceneObject> bObject(b->GetSceneObject());
    canvas->ClearHud();
    EXPECT_EQ(canvas->HudCount(), 0u);
    world.Tick();
    EXPECT_FALSE(bObject);
}

TEST_F(HudTest, InitializeFiresItsEventOnTheComponent) {
    auto* hud = engine::CreateUIObject("Plate")->AddComponent<KHeadUpDisplay>();
    // The same event name is registered for two senders, the component and its object; separate
    // counters show that Initialize fires for the component alone.
    int onComponent = 0;
    int onObject = 0;
    K7v::KEventHandler::RegisterEvent(hud, "OnHeadUpDisplayInitialized", [&] { ++onComponent; });
    K7v::KEventHandler::RegisterEvent(hud->GetSceneObject(), "OnHeadUpDisplayInitialized", [&] { ++onObject; });
    hud->Initialize(manager->DefaultHudCanvas(), &target->GetTransform(), nullptr);
    EXPECT_EQ(onComponent, 1);
    EXPECT_EQ(onObject, 0);
    EXPECT_EQ(hud->HudType(), eHudType::Overlay2D);
    EXPECT_EQ(hud->TargetTM(), &target->GetTransform());
    EXPECT_THROW(hud->Initialize(nullptr, nullptr, nullptr), std::invalid_argument);
}

TEST_F(HudTest, MakeHudCopiesTheTemplateAndAttachesItOrGivesNone) {
    // The template sets an offset of 2, unlike the field's default of 0, so finding 2 on the made
    // element shows that the template was applied.
    auto plate = std::make_shared<const engine::Template>(engine::Template{
        "NamePlate", true, [](engine::SceneObject& root) { root.AddComponent<KHeadUpDisplay>()->_offsetYPos = 2.0f; }});
    auto bare = std::make_shared<const engine::Template>(engine::Template{"Bare", true, [](engine::SceneObject&) {}});
    engine::Resources::Add("Hud/NamePlate", plate);
    engine::Resources::Add("Hud/Bare", bare);
    // The prefix "HUD/" plus the name gives the catalogue key, which the catalogue maps to the
    // resource path "Hud/NamePlate". "Missing" is registered in neither place.
    engine::AssetCatalog::Add("HUD/NamePlate", "Hud/NamePlate");
    engine::AssetCatalog::Add("HUD/Bare", "Hud/Bare");
    manager->_templatePrefix = "HUD/";
    // Loading may take several frames, so the world is ticked until the task is done, ten times at
    // most; a task that never finishes fails the check instead of hanging the test.
    auto run = [&](engine::Task<engine::Ref<KHeadUpDisplay>> task) {
        for (int i = 0; i < 10 && !task.IsDone(); ++i) world.Tick();
        EXPECT_TRUE(task.IsDone());
        return task;
    };

    const auto made = run(manager->MakeHud(eHudType::Overlay2D, "NamePlate", &target->GetTransform(), nullptr));
    KHeadUpDisplay* hud = made.Result().Get();
    ASSERT_NE(hud, nullptr);
    EXPECT_FLOAT_EQ(hud->OffsetYPos(), 2.0f);
    EXPECT_EQ(hud->HudCanvas(), manager->DefaultHudCanvas());
    EXPECT_EQ(manager->DefaultHudCanvas()->GetHud(0), hud);
    EXPECT_EQ(hud->GetTransform().Parent(), &manager->DefaultHudCanvas()->GetTransform());

    EXPECT_FALSE(run(manager->MakeHud(eHudType::Overlay2D, "Bare", &target->GetTransform(), nullptr)).Result());
    EXPECT_NE(engine::Engine::Current().FindObject("Bare"), nullptr) << "a copy without the element stays";
    EXPECT_FALSE(run(manager->MakeHud(eHudType::Overlay2D, "Missing", &target->GetTransform(), nullptr)).Result());
    // Still the one element of the first call: neither the bare copy nor the missing template may
    // add an entry.
    EXPECT_EQ(manager->DefaultHudCanvas()->HudCount(), 1u);
    EXPECT_TRUE(run(manager->MakeHud(eHudType::None, "NamePlate", &target->GetTransform(), nullptr)).IsFaulted())
        << "no display canvas of that type";
}

TEST_F(HudTest, RotateUiSpinsAboutItsForwardAxisWithScaledTime) {
    engine::SceneObject* spinner = engine::CreateUIObject("Spinner");
    spinner->AddComponent<K7v::KRotateUI>()->Speed = 90.0f;
    // 90 degrees per second for one second makes 90; the half degree leaves room for frame steps
    // that do not add up exactly.
    world.Advance(1.0);
    EXPECT_NEAR(spinner->GetTransform().LocalEulerAngles().z, 90.0f, 0.5f);
    ExpectNear(spinner->GetTransform().Forward(), Vector3::Forward());
    world.Engine().SetTimeScale(0.0f);
    // With a time scale of 0 the scaled step is 0, so the angle stays at 90.
    world.Advance(1.0);
    EXPECT_NEAR(spinner->GetTransform().LocalEulerAngles().z, 90.0f, 0.5f);
}

}  // namespace
