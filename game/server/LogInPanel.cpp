// The login panel's handlers and the text check.
#include "game/server/LogInPanel.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/server/NetworkManager.h"

namespace K7v::Yolkara {

namespace {

// Runs the login panel: wires its buttons, clears its fields, shows a refusal and switches the
// password between hidden and plain. The sign-in buttons call NetworkManager::AndroidLogin
// directly, and the toggle reads its state from the password field. The static CheckString and
// ContainsSpecialCharacter stand apart from the panel and judge a text by its code points with the
// character helpers below.
bool IsDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= 0xFF10 && c <= 0xFF19) || (c >= 0x0660 && c <= 0x0669);
}

bool IsWhiteSpace(char32_t c) {
    return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters of scripts without case: Hangul, the CJK ideographs, kana and their kin.
bool IsOtherLetter(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3131 && c <= 0x318E) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF) || (c >= 0x3041 && c <= 0x3096) ||
           (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x0620 && c <= 0x064A) ||
           (c >= 0x0E01 && c <= 0x0E30) || (c >= 0x20000 && c <= 0x2FA1F);
}

// Letters with case: Latin, Greek, Cyrillic and their full-width forms.
bool IsCasedLetter(char32_t c) {
    // The four excluded values lie inside letter ranges but are signs: multiplication, division
    // and two Greek punctuation marks.
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == 0xAA || c == 0xB5 || c == 0xBA ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
           (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) || (c >= 0x400 && c <= 0x481) ||
           (c >= 0x48A && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1FFF) || (c >= 0xFF21 && c <= 0xFF3A) ||
           (c >= 0xFF41 && c <= 0xFF5A);
}

// A letter outside the listed ranges, such as 0x0905, is no letter here and therefore counts as a
// special character.
bool IsLetterOrDigit(char32_t c) {
    return IsDigit(c) || IsCasedLetter(c) || IsOtherLetter(c);
}

}  // namespace

void LogInPanel::Start() {
    if (engine::Button* b = loginButton.Get()) b->OnClick.AddListener([] { NetworkManager::AndroidLogin(false); });
    if (engine::Button* b = guestButton.Get()) b->OnClick.AddListener([] { NetworkManager::AndroidLogin(true); });
    // The listener looks the panel up through this reference at each click and does nothing when
    // Get returns null.
    engine::Ref<LogInPanel> self(this);
    if (engine::Button* b = viewPassword.Get())
        b->OnClick.AddListener([self] {
            // Passes the present state: a password now shown in plain text gives true, and
            // ViewPassWord(true) hides it.
            if (LogInPanel* panel = self.Get()) panel->ViewPassWord(panel->isViewPW());
        });
}

void LogInPanel::OnEnable() {
    // What was typed does not outlast the panel: each enabling starts with both fields empty.
    if (engine::InputField* id = idInput.Get()) id->SetText("");
    if (engine::InputField* password = passwordInput.Get()) password->SetText("");
}

void LogInPanel::ErrorPopup(const std::string& error) {
    // The text is set before the line is switched on, so the line does not come up with an older
    // message.
    if (engine::Text* text = errorText.Get()) text->SetText(error);
    if (engine::SceneObject* line = errorObject.Get(); line && !line->ActiveSelf()) line->SetActive(true);
}

bool LogInPanel::isViewPW() const {
    const engine::InputField* password = passwordInput.Get();
    return password && password->ContentType() == engine::InputField::eContentType::Standard;
}

void LogInPanel::ViewPassWord(bool isView) {
    engine::InputField* password = passwordInput.Get();
    // With nothing typed the toggle has no effect and the field keeps its content type.
    if (!password || password->GetText().empty()) return;
    // Setting the content type redraws the field's text.
    password->SetContentType(isView ? engine::InputField::eContentType::Password
                                    : engine::InputField::eContentType::Standard);
}

void LogInPanel::GameExit() {
    engine::Application::Quit();
}

bool LogInPanel::CheckString(bool number, bool space, bool specialCharacters, bool koreaLanguage, std::string_view text,
                             int32_t min, int32_t max) {
    const auto fail = [](const std::string& rule) {
        engine::Log::Info(rule);
        return false;
    };
    // A code point above 0xFFFF counts as two units, so a single 0x20000 satisfies a minimum of 2.
    // The signed 64-bit type lets it be compared with min and max without a sign conversion.
    const auto length = static_cast<int64_t>(engine::Utf8::Utf16Length(text));
    if (length < min || length > max) return fail(TooShortOrLong);
    const std::vector<char32_t> chars = engine::Utf8::CodePoints(text);
    // Takes a plain function pointer, which the digit test below can become because it captures
    // nothing.
    const auto any = [&chars](bool (*test)(char32_t)) {
        for (char32_t c : chars)
            if (test(c)) return true;
        return false;
    };
    if (!space && any(&IsWhiteSpace)) return fail(HasSpace);
    // White space is not special, so with space allowed "a b" passes here even when special
    // characters are not.
    if (!specialCharacters && ContainsSpecialCharacter(text)) return fail(HasSpecial);
    if (!number && any([](char32_t c) { return c >= U'0' && c <= U'9'; })) return fail(HasDigit);
    if (koreaLanguage) return true;
    // The flag covers the whole caseless group, so kana and ideographs are refused along with
    // Hangul.
    if (any(&IsOtherLetter)) return fail(HasKorean);
    return true;
}

bool LogInPanel::ContainsSpecialCharacter(std::string_view input) {
    for (char32_t c : engine::Utf8::CodePoints(input))
        if (!IsLetterOrDigit(c) && !IsWhiteSpace(c)) return true;
    return false;
}

}  // namespace K7v::Yolkara
