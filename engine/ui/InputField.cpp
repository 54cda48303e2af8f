// Input field editing, masking and display.
#include "engine/ui/InputField.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Utf8.h"

namespace engine {

namespace {

// Edits a line of text as a list of code points and stores it as UTF-8, with the caret counted in
// code points too. Input is first filtered of control characters; a change to the text then goes
// through Changed, which refreshes the display before telling listeners. The composition is held
// apart from the text and joined in only by DisplayText. Typing, composition and keys are ignored
// unless OnSelect has set the focus, and OnDeselect ends the edit.
std::vector<char32_t> Printable(const std::string& text) {
    std::vector<char32_t> out;
    for (char32_t c : Utf8::CodePoints(text))
        if (c >= 0x20 && c != 0x7F) out.push_back(c);
    return out;
}

std::string Repeat(const std::string& unit, size_t count) {
    std::string out;
    out.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
}

}  // namespace

void InputField::Awake() {
    Selectable::Awake();
    if (!_textComponent) _textComponent.Reset(Owner().GetComponentInChildren<Text>());
    UpdateDisplay();
}

// Filters first and limits second, so dropped control characters use up no room. The caret goes to
// the end even if the text is unchanged; in that case the display is refreshed but OnValueChanged
// stays silent.
void InputField::SetText(std::string text) {
    std::vector<char32_t> cps = Printable(text);
    if (_characterLimit > 0 && cps.size() > static_cast<size_t>(_characterLimit))
        cps.resize(static_cast<size_t>(_characterLimit));
    std::string clean = Utf8::FromCodePoints(cps);
    _caret = static_cast<int32_t>(cps.size());
    if (clean == _text) {
        UpdateDisplay();
        return;
    }
    _text = std::move(clean);
    Changed();
}

// Running the present text through SetText again cuts it to the new limit, and listeners hear of
// it only if something was cut. Negative limits become 0, meaning none.
void InputField::SetCharacterLimit(int32_t limit) {
    _characterLimit = limit < 0 ? 0 : limit;
    SetText(_text);
}

// Joins the composition in at the caret. For a password only the number of letters matters, so the
// place of the composition is not needed.
std::string InputField::DisplayText() const {
    const std::vector<char32_t> cps = Utf8::CodePoints(_text);
    const size_t caret = std::min(static_cast<size_t>(_caret), cps.size());
    const std::vector<char32_t> before(cps.begin(), cps.begin() + static_cast<std::ptrdiff_t>(caret));
    const std::vector<char32_t> after(cps.begin() + static_cast<std::ptrdiff_t>(caret), cps.end());
    if (_contentType == eContentType::Password) {
        const size_t composing = Utf8::CodePoints(_composition).size();
        return Repeat(_asterisk, cps.size() + composing);
    }
    return Utf8::FromCodePoints(before) + _composition + Utf8::FromCodePoints(after);
}

void InputField::UpdateDisplay() {
    Text* t = _textComponent.Get();
    const std::string shown = DisplayText();
    if (t) {
        // Typed text is shown as typed; markup in it must not turn into formatting.
        t->SetSupportRichText(false);
        t->SetText(shown);
        const int32_t composing = static_cast<int32_t>(Utf8::CodePoints(_composition).size());
        // The caret is drawn behind the composed letters, though _caret itself stays before them;
        // -1 is passed while the field is not focused.
        t->SetCaret(_focused ? _caret + composing : -1, t->Color());
    }
    // Focus alone hides the placeholder, even while the field is still empty.
    if (Graphic* p = _placeholder.Get()) p->SetEnabled(shown.empty() && !_focused);
}

void InputField::Changed() {
    UpdateDisplay();
    OnValueChanged.Invoke(_text);
}

void InputField::OnSelect() {
    if (!IsInteractable()) return;
    _focused = true;
    _caret = static_cast<int32_t>(Utf8::CodePoints(_text).size());
    UpdateDisplay();
}

// The focus check makes a second call do nothing, so OnEndEdit goes out once per edit even when
// OnDisable follows a deselect.
void InputField::OnDeselect() {
    if (!_focused) return;
    _focused = false;
    // An unfinished syllable goes with the focus; the input method is stopped with it.
    _composition.clear();
    UpdateDisplay();
    OnEndEdit.Invoke(_text);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    OnDeselect();
}

void InputField::OnTextInput(const std::string& committed) {
    if (!_focused) return;
    _composition.clear();
    std::vector<char32_t> cps = Utf8::CodePoints(_text);
    std::vector<char32_t> add = Printable(committed);
    if (_characterLimit > 0) {
        // Compares before subtracting because the sizes are unsigned and would wrap. With limit 3
        // and two letters present, room is 1 and "abc" is cut to "a".
        const size_t room =
            cps.size() >= static_cast<size_t>(_characterLimit) ? 0 : static_cast<size_t>(_characterLimit) - cps.size();
        if (add.size() > room) add.resize(room);
    }
    // Even with nothing to insert, the composition was just cleared and must vanish from the
    // display.
    if (add.empty()) {
        UpdateDisplay();
        return;
    }
    const size_t caret = std::min(static_cast<size_t>(_caret), cps.size());
    cps.insert(cps.begin() + static_cast<std::ptrdiff_t>(caret), add.begin(), add.end());
    _caret = static_cast<int32_t>(caret + add.size());
    _text = Utf8::FromCodePoints(cps);
    Changed();
}

// Replaces the whole composition each time. It is not measured against the limit and raises no
// OnValueChanged, since the text has not changed yet.
void InputField::OnTextComposition(const std::string& composition) {
    if (!_focused) return;
    _composition = Utf8::FromCodePoints(Printable(composition));
    UpdateDisplay();
}

void InputField::OnKeyDown(eKey key) {
    if (!_focused) return;
    // While a syllable is being composed, the input method owns the editing keys.
    if (!_composition.empty() && key != eKey::Return) return;
    std::vector<char32_t> cps = Utf8::CodePoints(_text);
    const int32_t n = static_cast<int32_t>(cps.size());
    // Keeps the erase positions below inside the list.
    _caret = std::min(_caret, n);
    switch (key) {
        case eKey::Backspace:
            if (_caret > 0) {
                cps.erase(cps.begin() + (_caret - 1));
                --_caret;
                _text = Utf8::FromCodePoints(cps);
                Changed();
            }
            // Changed has already refreshed the display, so the erasing keys skip the update at
            // the end.
            return;
        case eKey::Delete:
            if (_caret < n) {
                cps.erase(cps.begin() + _caret);
                _text = Utf8::FromCodePoints(cps);
                Changed();
            }
            return;
        case eKey::Left:
            _caret = std::max(_caret - 1, 0);
            break;
        case eKey::Right:
            _caret = std::min(_caret + 1, n);
            break;
        case eKey::Home:
            _caret = 0;
            break;
        case eKey::End:
            _caret = n;
            break;
        case eKey::Return:
        case eKey::Escape:
            // Ends the edit by giving up the selection, so the event system and the field agree on
            // the focus. Escape keeps the typed text just as Return does.
            EventSystem::Current().SetSelectedObject(nullptr);
            return;
    }
    UpdateDisplay();
}

Rect InputField::TextInputArea() const {
    const RectTransform* rt = Owner().GetRectTransform();
    return rt ? rt->WorldRect() : Rect{};
}

}  // namespace engine
