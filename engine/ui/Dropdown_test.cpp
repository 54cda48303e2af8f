// The drop-down: its caption, opening the list, choosing from it.
#include "engine/ui/Dropdown.h"

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "tests/support/World.h"

namespace {

// Runs a four-option drop-down under a canvas and drives it both directly and through queued
// pointer events. The screen matches the reference resolution, so canvas units equal pixels and
// the control, 300 by 60 and offset by 200, is centred at (960, 740). Values reported by
// OnValueChanged collect in changes, which lets the tests tell notifying calls from silent ones.
struct DropdownTest : ::testing::Test {
    yktest::World world;
    engine::Dropdown* dropdown = nullptr;
    engine::Text* caption = nullptr;
    std::vector<int32_t> changes;

    void SetUp() override {
        engine::Screen::SetSize(1920, 1080);
        auto* canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto* obj = engine::CreateUIObject("Grade", canvas);
        obj->GetRectTransform()->SetSizeDelta({300, 60});
        obj->GetRectTransform()->SetAnchoredPosition({0, 200});
        obj->AddComponent<engine::Image>();
        dropdown = obj->AddComponent<engine::Dropdown>();
        caption = engine::CreateUIObject("Label", obj)->AddComponent<engine::Text>();
        dropdown->CaptionText = caption;
        dropdown->SetOptions({"3학년", "4학년", "5학년", "6학년"});
        dropdown->OnValueChanged.AddListener([this](int32_t v) { changes.push_back(v); });
        world.Tick();
    }
    void Tap(engine::Vector2 p) {
        // Press and release are only queued here; the following tick handles both. They share one
        // position, so no drag starts.
        engine::EventSystem::Current().PointerDown(-1, p);
        engine::EventSystem::Current().PointerUp(-1, p);
        world.Tick();
    }
};

TEST_F(DropdownTest, CaptionFollowsTheValueWhichStaysInRange) {
    EXPECT_EQ(caption->GetText(), "3학년");
    dropdown->SetValue(2);
    EXPECT_EQ(caption->GetText(), "5학년");
    EXPECT_EQ(dropdown->CaptionValue(), "5학년");
    dropdown->SetValue(9);
    EXPECT_EQ(dropdown->Value(), 3);
    dropdown->SetValueWithoutNotify(0);
    // The request for 9 was reported as the clamped 3, and the silent return to 0 added nothing.
    EXPECT_EQ(changes, (std::vector<int32_t>{2, 3}));
    dropdown->SetOptions({});
    EXPECT_EQ(dropdown->CaptionValue(), "");
}

TEST_F(DropdownTest, TapOpensTheListAndATapOnAnOptionChoosesIt) {
    const engine::Vector2 centre{960, 540 + 200};
    Tap(centre);
    ASSERT_TRUE(dropdown->IsShown());
    // Rows of 60 hang below the caption: the third option's row centre.
    Tap({960, 540 + 200 - 30 - 60 * 2 - 30});
    // The tap's y is 740 - 30 = 710 for the control's lower edge, less two rows of 60, less half a
    // row: 560, the middle of row index 2.
    EXPECT_FALSE(dropdown->IsShown());
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(caption->GetText(), "5학년");
    EXPECT_EQ(changes, (std::vector<int32_t>{2}));
}

}  // namespace
