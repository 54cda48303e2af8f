// Input field editing: masking of passwords (composition included), Korean input, limits.
#include "engine/ui/InputField.h"

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "tests/support/World.h"

namespace {

// Drives an input field through the event system, as a real pointer and keyboard would, and checks
// both the stored text and what the text component shows. SetUp builds a canvas with one field and
// taps it, so each test starts with the field focused and empty. The Type, Compose and Key helpers
// send one event and then tick the world once before the test looks at the result.
struct InputFieldTest : ::testing::Test {
    yktest::World world;
    engine::InputField* field = nullptr;
    engine::Text* text = nullptr;
    engine::EventSystem* events = nullptr;

    void SetUp() override {
        engine::Screen::SetSize(1920, 1080);
        engine::SceneObject* canvas = engine::CreateUIObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::SceneObject* f = engine::CreateUIObject("Field", canvas);
        f->GetRectTransform()->SetSizeDelta({400, 80});
        f->AddComponent<engine::Image>();
        engine::SceneObject* t = engine::CreateUIObject("Text", f);
        text = t->AddComponent<engine::Text>();
        // Keeps the text from being a pointer target itself, leaving the field's image to take the
        // tap.
        text->SetRaycastTarget(false);
        // Added after its text child exists, so the search in Awake has a Text to find.
        field = f->AddComponent<engine::InputField>();
        events = &engine::EventSystem::Current();
        world.Tick();
        // Tapping the field selects it and starts editing.
        events->PointerDown(-1, {960, 540});
        events->PointerUp(-1, {960, 540});
        world.Tick();
    }
    void Type(const std::string& s) {
        events->TextInput(s);
        world.Tick();
    }
    void Compose(const std::string& s) {
        events->TextComposition(s);
        world.Tick();
    }
    void Key(engine::eKey k) {
        events->KeyDown(k);
        world.Tick();
    }
};

TEST_F(InputFieldTest, TappingSelectsAndTypingInsertsKoreanAtTheCaret) {
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(events->WantsTextInput());
    Compose("ㅎ");
    Compose("하");
    EXPECT_EQ(text->GetText(), "하");
    EXPECT_EQ(field->GetText(), "") << "a composition is not text yet";
    Type("한");
    Type("글");
    EXPECT_EQ(field->GetText(), "한글");
    // The caret goes from 2 to 1, so "a" lands between the two letters and leaves it at 2; the two
    // backspaces then remove "a" and the letter before it.
    Key(engine::eKey::Left);
    Type("a");
    EXPECT_EQ(field->GetText(), "한a글");
    Key(engine::eKey::Backspace);
    Key(engine::eKey::Backspace);
    EXPECT_EQ(field->GetText(), "글") << "backspace removes whole letters, not bytes";
}

TEST_F(InputFieldTest, PasswordShowsOneMaskPerLetterIncludingTheComposition) {
    std::vector<std::string> changes;
    field->OnValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    field->SetContentType(engine::InputField::eContentType::Password);
    Type("ab");
    Type("비밀");
    Compose("번");
    EXPECT_EQ(field->GetText(), "ab비밀");
    EXPECT_EQ(text->GetText(), "*****") << "four letters and one being composed";
    EXPECT_EQ(text->GetText().find("비"), std::string::npos);
    // Committing swaps the composed letter for a real one, so the count stays at five: 4 + 1
    // before, 5 + 0 after.
    Type("번");
    EXPECT_EQ(text->GetText(), "*****");
    EXPECT_EQ(changes.back(), "ab비밀번");
    // Switching the type refreshes the display at once, with no tick needed.
    field->SetContentType(engine::InputField::eContentType::Standard);
    EXPECT_EQ(text->GetText(), "ab비밀번");
}

TEST_F(InputFieldTest, LimitControlCharactersAndEndOfEditing) {
    field->SetCharacterLimit(3);
    std::vector<std::string> ended;
    field->OnEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    // The newline and tab are dropped before the limit is applied; counted first, they would leave
    // room for fewer than three letters.
    Type("가\n나\t다라마");
    EXPECT_EQ(field->GetText(), "가나다");
    Key(engine::eKey::Return);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"가나다"}));
    Type("x");
    EXPECT_EQ(field->GetText(), "가나다") << "an unselected field takes no text";
    // Tapping elsewhere after selecting again ends editing too.
    events->PointerDown(-1, {960, 540});
    events->PointerUp(-1, {960, 540});
    world.Tick();
    events->PointerDown(-1, {10, 10});
    events->PointerUp(-1, {10, 10});
    world.Tick();
    EXPECT_FALSE(field->IsFocused());
    // One end came from Return and one from the tap outside; the ignored "x" added none.
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(InputFieldTest, HidingTheFieldEndsEditing) {
    std::vector<std::string> ended;
    field->OnEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    Type("가");
    // No tick follows, so the edit has to end within the SetActive call itself.
    field->Owner().SetActive(false);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(events->SelectedObject(), nullptr);
    EXPECT_EQ(ended, (std::vector<std::string>{"가"}));
    field->Owner().SetActive(true);
    // Showing the field again does not bring the focus back, so this letter is ignored.
    Type("나");
    EXPECT_EQ(field->GetText(), "가");
}

// Reads the laid-out line rather than the stored string, because it is layout that would take the
// tags as formatting if UpdateDisplay had not turned rich text off.
TEST_F(InputFieldTest, MarkupTypedIntoTheFieldIsShownAsTyped) {
    Type("<b>x</b>");
    text->Layout(nullptr, 1.0f);
    ASSERT_EQ(text->Lines().size(), 1u);
    EXPECT_EQ(text->Lines()[0].Text, "<b>x</b>");
}

}  // namespace
