// Pointer dispatch: raycast order, clicks through blockers, drags, selection and controls.
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/support/World.h"

namespace {

using engine::Vector2;

// Feeds pointer presses, moves and releases into the event system and checks what the scene does
// with them: the order of raycast hits, clicks, toggle and slider values, drag callbacks, the
// polled mouse state and the log after a handler throws. The fixture builds a canvas, Box puts
// image rectangles on it, and Tap sends a press and a release. Pointer calls come first and
// world.Tick() after them, and the expectations on handler effects follow that tick. Listeners
// record into locals of the test, which the assertions then read. Centre is the middle of the 1920
// x 1080 screen that SetUp sets, so a Box left unmoved lies under it.
constexpr Vector2 Centre{960, 540};

struct PointerTest : ::testing::Test {
    // Declared ahead of the raw pointers, so it is built before SetUp creates anything in it. The
    // pointers own nothing.
    yktest::World world;
    engine::SceneObject* canvas = nullptr;
    engine::EventSystem* events = nullptr;

    void SetUp() override {
        engine::Screen::SetSize(1920, 1080);
        canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        events = &engine::EventSystem::Current();
    }
    // A null parent means the fixture's canvas. The Image is what gives the object something for a
    // raycast to hit; with the default size it covers x 860 to 1060 and y 490 to 590.
    engine::SceneObject* Box(const char* name, engine::SceneObject* parent, Vector2 size = {200, 100}) {
        engine::SceneObject* o = engine::CreateUIObject(name, parent ? parent : canvas);
        o->GetRectTransform()->SetSizeDelta(size);
        o->AddComponent<engine::Image>();
        return o;
    }
    // Press and release go in at the same point with no tick between them, so a whole click has to
    // fit in one frame. The default id -1 is the mouse; the finger test passes 3.
    void Tap(Vector2 p, int32_t id = -1) {
        events->PointerDown(id, p);
        events->PointerUp(id, p);
        world.Tick();
    }
};

TEST_F(PointerTest, RaycastListsTopMostFirstAndLastSiblingGoesOnTop) {
    engine::SceneObject* a = Box("A", nullptr);
    engine::SceneObject* b = Box("B", nullptr);
    engine::SceneObject* inner = Box("Inner", a, {50, 50});
    world.Tick();
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& r : events->RaycastAll(Centre)) out.push_back(r.Object->Name());
        return out;
    };
    // B is the later sibling and so lies over A with everything in A, while Inner lies over its
    // own parent.
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "Inner", "A"}));
    // No tick follows the reordering, so the next raycast must already see the new sibling order.
    a->SetAsLastSibling();
    EXPECT_EQ(names(), (std::vector<std::string>{"Inner", "A", "B"}));
    (void)b;
    (void)inner;
}

TEST_F(PointerTest, HigherSortingOrderCanvasIsHitFirst) {
    engine::SceneObject* front = engine::CreateUIObject("Front");
    front->AddComponent<engine::Canvas>()->SetSortingOrder(5);
    Box("OnFront", front);
    Box("OnBack", nullptr);
    world.Tick();
    // The two boxes have the same size and place, so sorting order 5 is what decides. Both hits
    // are expected, which shows that one raycast spans several canvases.
    const auto hits = events->RaycastAll(Centre);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Object->Name(), "OnFront");
}

TEST_F(PointerTest, ClickReachesTheButtonOnlyThroughBlockersThatLetItPass) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*setup)(engine::SceneObject& blocker);
        bool clickArrives;
    };
    const Case cases[] = {
        {"opaque blocker", [](engine::SceneObject&) {}, false},
        {"transparent colour still blocks",
         [](engine::SceneObject& b) { b.GetComponent<engine::Image>()->SetColor(engine::Color::Clear()); }, false},
        {"group at alpha 0 still blocks",
         [](engine::SceneObject& b) { b.AddComponent<engine::CanvasGroup>()->SetAlpha(0); }, false},
        {"not a raycast target",
         [](engine::SceneObject& b) { b.GetComponent<engine::Image>()->SetRaycastTarget(false); }, true},
        {"group not blocking raycasts",
         [](engine::SceneObject& b) { b.AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false); }, true},
        {"inactive blocker", [](engine::SceneObject& b) { b.SetActive(false); }, true},
        {"disabled image", [](engine::SceneObject& b) { b.GetComponent<engine::Image>()->SetEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* buttonObj = Box("Button", nullptr);
        auto* button = buttonObj->AddComponent<engine::Button>();
        int clicks = 0;
        button->OnClick.AddListener([&] { ++clicks; });
        // Made after the button and larger than it, so it covers the whole button as the top
        // sibling.
        engine::SceneObject* blocker = Box("Blocker", nullptr, {400, 400});
        c.setup(*blocker);
        Tap(Centre);
        EXPECT_EQ(clicks, c.clickArrives ? 1 : 0);
        // Both objects go at once rather than at a frame's end, so the next case starts with a
        // bare canvas and no listener outlives the counter it refers to.
        engine::DestroyImmediate(blocker);
        engine::DestroyImmediate(buttonObj);
    }
}

TEST_F(PointerTest, ButtonIgnoresClicksWhenNotInteractableOrReleasedElsewhere) {
    engine::SceneObject* buttonObj = Box("Button", nullptr);
    auto* button = buttonObj->AddComponent<engine::Button>();
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    world.Tick();

    Tap(Centre);
    EXPECT_EQ(clicks, 1);

    events->PointerDown(-1, Centre);
    // The point {50, 50} is far outside the button's x 860 to 1060, so press and release fall on
    // different targets and the count stays at 1.
    events->PointerMove(-1, {50, 50});
    events->PointerUp(-1, {50, 50});
    world.Tick();
    EXPECT_EQ(clicks, 1) << "released off the button";

    button->SetInteractable(false);
    Tap(Centre);
    // The button's own flag is restored before the group's is cleared, so the second tap tests the
    // group alone. The one check after both taps covers the two ways of disabling.
    button->SetInteractable(true);
    auto* group = buttonObj->AddComponent<engine::CanvasGroup>();
    group->SetInteractable(false);
    Tap(Centre);
    EXPECT_EQ(clicks, 1);
    group->SetInteractable(true);
    Tap(Centre, 3);
    EXPECT_EQ(clicks, 2) << "a finger taps like the mouse";
}

TEST_F(PointerTest, ClickBubblesToTheNearestAncestorHandler) {
    engine::SceneObject* buttonObj = Box("Button", nullptr);
    auto* button = buttonObj->AddComponent<engine::Button>();
    engine::SceneObject* label = Box("Label", buttonObj, {50, 50});
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    world.Tick();
    // Guards the premise: the label, which has no click handler, must be the front hit, or the
    // click would reach the button without bubbling.
    ASSERT_EQ(events->RaycastAll(Centre).front().Object, label);
    Tap(Centre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, ToggleFlipsAndSliderFollowsTheDrag) {
    engine::SceneObject* toggleObj = Box("Toggle", nullptr, {100, 100});
    // Screen y runs upwards, so an offset of 300 from the middle puts the toggle at 540 + 300 =
    // 840, where the taps land, and clear of the slider made later at the centre.
    toggleObj->GetRectTransform()->SetAnchoredPosition({0, 300});
    auto* toggle = toggleObj->AddComponent<engine::Toggle>();
    std::vector<bool> seen;
    toggle->OnValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Tap({960, 840});
    Tap({960, 840});
    // The first value is true, so a new toggle starts off.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    // A 400-wide slider from x = 760 to 1160, values 0..10 in whole numbers.
    engine::SceneObject* sliderObj = Box("Slider", nullptr, {400, 40});
    auto* slider = sliderObj->AddComponent<engine::Slider>();
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    std::vector<float> values;
    slider->OnValueChanged.AddListener([&](float v) { values.push_back(v); });
    // The press alone sets the value, before any move: (860 - 760) / 400 * 10 = 2.5.
    events->PointerDown(-1, {860, 540});  // a quarter along
    world.Tick();
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);  // 2.5 rounds to a whole number
    // (1100 - 760) / 400 * 10 = 8.5. Together with 2.5 becoming 3, this tells rounding halves up
    // from rounding them to the even number, which would give 2 and 8.
    events->PointerMove(-1, {1100, 560});
    world.Tick();
    EXPECT_FLOAT_EQ(slider->Value(), 9.0f);  // 8.5 rounds up; the drag starts without a threshold
    // Beyond both the slider and the screen's right edge; the drag still belongs to the slider,
    // and the value stops at its maximum.
    events->PointerMove(-1, {2000, 560});
    events->PointerUp(-1, {2000, 560});
    world.Tick();
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f) << "dragged past the end";
    // One notification per change: the release at the same point as the last move adds no second
    // 10.
    EXPECT_EQ(values, (std::vector<float>{3, 9, 10}));
}

// A surface that listens to the raw pointer events, as a paint pad does.
class DragProbe final : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    std::vector<std::string> Log;
    void OnPointerDown(engine::PointerEventData&) override { Log.push_back("down"); }
    void OnBeginDrag(engine::PointerEventData&) override { Log.push_back("begin"); }
    void OnDrag(engine::PointerEventData& d) override {
        // The cast drops any fraction, so the log holds whole pixels such as "drag 12".
        Log.push_back("drag " + std::to_string(static_cast<int>(d.Delta.x)));
    }
    void OnEndDrag(engine::PointerEventData&) override { Log.push_back("end"); }
};

TEST_F(PointerTest, DragStartsPastTheThresholdAndEndsWithTheRelease) {
    engine::SceneObject* pad = Box("Pad", nullptr, {600, 600});
    auto* probe = pad->AddComponent<DragProbe>();
    world.Tick();
    events->PointerDown(-1, Centre);
    events->PointerMove(-1, Centre + Vector2{4, 0});  // under the threshold
    events->PointerMove(-1, Centre + Vector2{16, 0});
    events->PointerMove(-1, Centre + Vector2{30, 0});
    events->PointerUp(-1, Centre + Vector2{30, 0});
    world.Tick();
    // Deltas count from the previous move, including the one under the threshold: 16 - 4 = 12,
    // then 30 - 16 = 14. Counted from the press, the first would be 16. The moves share one frame
    // and must not be merged.
    EXPECT_EQ(probe->Log, (std::vector<std::string>{"down", "begin", "drag 12", "drag 14", "end"}));
}

TEST_F(PointerTest, PrimaryPointerStateForThePollingReaders) {
    world.Tick();
    // Nothing but the empty canvas is there, so the polled state must not depend on hitting an
    // object.
    events->PointerDown(-1, {100, 200});
    world.Tick();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::MousePosition(), (engine::Vector3{100, 200, 0}));
    // A tick without new events ends the "down" edge, which lasts one frame, while the held state
    // stays.
    world.Tick();
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    events->PointerMove(-1, {110, 200});
    events->PointerUp(-1, {110, 200});
    world.Tick();
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::MousePosition().x, 110);
}

}  // namespace

namespace {

// A click handler that throws; the handler beside it on the same object still gets the click.
struct ThrowingClick : engine::Component, engine::IPointerClickHandler {
    // The type's qualified name and this text both appear in the log line expected below, so
    // renaming or moving the struct changes that message.
    void OnPointerClick(engine::PointerEventData&) override { throw std::runtime_error("click failed"); }
};

TEST_F(PointerTest, AClickHandlerThatThrowsIsLoggedAndTheFrameGoesOn) {
    engine::SceneObject* buttonObj = Box("Button", nullptr);
    // Added before the Button, so that its exception comes first and would cost the Button its
    // click if dispatch stopped there.
    buttonObj->AddComponent<ThrowingClick>();
    auto* button = buttonObj->AddComponent<engine::Button>();
    int clicks = 0;
    button->OnClick.AddListener([&] {
        // Counting and asking for destruction come before the throw, so both take effect although
        // the listener fails.
        ++clicks;
        engine::Destroy(buttonObj);
        throw std::logic_error("listener failed");
    });
    world.Tick();
    // The raw pointer must not be used once the frame has destroyed the object; this reference can
    // still be tested then, and turns false.
    engine::Ref<engine::SceneObject> buttonRef(buttonObj);
    Tap(Centre);
    EXPECT_EQ(clicks, 1) << "the second handler on the object got the click";
    EXPECT_EQ(world.Log().Count(
                  engine::LogLevel::Error,
                  "OnPointerClick of (anonymous namespace)::ThrowingClick on Canvas/Button threw: click failed"),
              1u);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error,
                                "OnPointerClick of engine::Button on Canvas/Button threw: listener failed"),
              1u);
    EXPECT_FALSE(buttonRef) << "the destruction asked for in the handler happened at the end of the frame";
    // The frame was closed properly although two handlers threw during it.
    EXPECT_FALSE(world.Engine().InFrame());
}

}  // namespace
