// A one-line text entry: typed text (and the syllable an input method is still composing, for
// Korean) goes in at the caret while the field is selected; a password field shows one mask
// character per letter, composition included, so nothing typed is ever drawn in clear.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class InputField : public Selectable, public ITextInputHandler {
public:
    enum class eContentType : int32_t { Standard = 0, Password = 7 };

    UiEvent<const std::string&> OnValueChanged;
    // When the field loses the selection or the pupil presses Enter.
    UiEvent<const std::string&> OnEndEdit;

    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    eContentType ContentType() const { return _contentType; }
    void SetContentType(eContentType type) {
        _contentType = type;
        UpdateDisplay();
    }
    // Letters (code points) at most; 0 for no limit.
    int32_t CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int32_t limit);
    const std::string& AsteriskChar() const { return _asterisk; }
    void SetAsteriskChar(std::string mask) {
        _asterisk = std::move(mask);
        UpdateDisplay();
    }
    Text* TextComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Text* text) {
        _textComponent.Reset(text);
        UpdateDisplay();
    }
    // Shown while the field is empty and nothing is being composed.
    Graphic* Placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder) {
        _placeholder.Reset(placeholder);
        UpdateDisplay();
    }

    bool IsFocused() const { return _focused; }
    int32_t CaretPosition() const { return _caret; }
    const std::string& Composition() const { return _composition; }
    // What the text component shows: the text (masked for a password) with the composition.
    std::string DisplayText() const;

    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& committed) override;
    void OnTextComposition(const std::string& composition) override;
    void OnKeyDown(eKey key) override;
    Rect TextInputArea() const override;

protected:
    void Awake() override;
    // Hidden while editing: the edit ends as if the selection had moved away.
    void OnDisable() override;

private:
    void UpdateDisplay();
    void Changed();

    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;
    std::string _text;
    std::string _composition;
    std::string _asterisk = "*";
    eContentType _contentType = eContentType::Standard;
    int32_t _characterLimit = 0;
    int32_t _caret = 0;  // code points
    bool _focused = false;
};

}  // namespace engine
