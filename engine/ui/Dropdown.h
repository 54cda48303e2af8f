// A drop-down choice: a caption showing the chosen option; a tap opens the list of options
// below it, and a tap on one chooses it and closes the list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class SceneObject;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    UiEvent<int32_t> OnValueChanged;
    // The text that shows the chosen option.
    Ref<Text> CaptionText;
    // Height of one row of the opened list, in canvas units.
    float ItemHeight = 60.0f;

    const std::vector<std::string>& Options() const { return _options; }
    void SetOptions(std::vector<std::string> options);
    void AddOption(std::string option);
    // The chosen option's index, kept inside the options (0 when there are none).
    int32_t Value() const { return _value; }
    void SetValue(int32_t value);
    void SetValueWithoutNotify(int32_t value);
    // The chosen option's text, or empty when there are no options.
    std::string CaptionValue() const;

    bool IsShown() const { return _list.Get() != nullptr; }
    void Show();
    void Hide();

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnDisable() override;

private:
    void Refresh();
    int32_t Clamp(int32_t value) const;

    std::vector<std::string> _options;
    int32_t _value = 0;
    Ref<SceneObject> _list;
};

}  // namespace engine
