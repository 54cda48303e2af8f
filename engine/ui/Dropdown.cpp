// The drop-down's value, caption and its list of option rows.
#include "engine/ui/Dropdown.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace engine {

// Keeps a chosen index valid against the option list, mirrors it in the caption and builds the
// list of rows on demand. Changes to the options or value pass through Clamp and then Refresh, and
// only SetValue tells listeners. An open list is a child object held in _list, which is also what
// decides whether the drop-down counts as shown.
void Dropdown::SetOptions(std::vector<std::string> options) {
    _options = std::move(options);
    _value = Clamp(_value);
    Refresh();
}

void Dropdown::AddOption(std::string option) {
    // The index needs no clamping as the list only grows, but the first option added gives index 0
    // a caption.
    _options.push_back(std::move(option));
    Refresh();
}

int32_t Dropdown::Clamp(int32_t value) const {
    // The empty case must leave first, since the last index would otherwise be -1.
    if (_options.empty() || value < 0) return 0;
    const auto last = static_cast<int32_t>(_options.size()) - 1;
    return value > last ? last : value;
}

void Dropdown::SetValue(int32_t value) {
    value = Clamp(value);
    // Compared after clamping, so asking for 9 when the last of four options (3) is already chosen
    // notifies nobody.
    if (value == _value) return;
    _value = value;
    Refresh();
    // Invoked last, so listeners already see the new value and caption.
    OnValueChanged.Invoke(_value);
}

void Dropdown::SetValueWithoutNotify(int32_t value) {
    _value = Clamp(value);
    Refresh();
}

std::string Dropdown::CaptionValue() const {
    return _options.empty() ? std::string() : _options[static_cast<size_t>(_value)];
}

void Dropdown::Refresh() {
    if (Text* caption = CaptionText.Get()) caption->SetText(CaptionValue());
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsShown()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::Show() {
    if (IsShown() || _options.empty()) return;
    SceneObject* list = CreateUIObject("Dropdown List", GetSceneObject());
    RectTransform* listRect = list->GetRectTransform();
    // Anchored along the control's bottom edge with the pivot at the list's top, so it hangs below
    // at the control's width; four rows of 60 make it 240 high.
    listRect->SetAnchors({0, 0}, {1, 0});
    listRect->SetPivot({0.5f, 1.0f});
    listRect->SetAnchoredPosition({0, 0});
    listRect->SetSizeDelta({0, ItemHeight * static_cast<float>(_options.size())});
    list->AddComponent<Image>()->SetColor(Color::White());
    for (size_t i = 0; i < _options.size(); ++i) {
        SceneObject* row = CreateUIObject("Item " + std::to_string(i), list);
        RectTransform* rowRect = row->GetRectTransform();
        rowRect->SetAnchors({0, 1}, {1, 1});
        rowRect->SetPivot({0.5f, 1.0f});
        rowRect->SetAnchoredPosition({0, -ItemHeight * static_cast<float>(i)});
        rowRect->SetSizeDelta({0, ItemHeight});
        auto* background = row->AddComponent<Image>();
        background->SetColor(static_cast<int32_t>(i) == _value ? Color::FromRgb(0xE8E0F0) : Color::White());
        auto* button = row->AddComponent<Button>();
        button->SetTargetGraphic(background);
        const auto index = static_cast<int32_t>(i);
        // The listener holds a Ref instead of a bare this, so a click does nothing once the
        // drop-down is gone.
        Ref<Dropdown> self(this);
        button->OnClick.AddListener([self, index] {
            if (Dropdown* d = self.Get()) {
                d->SetValue(index);
                // Hiding comes after the value is set because it destroys the list that contains
                // this very button.
                d->Hide();
            }
        });
        SceneObject* label = CreateUIObject("Item Label", row);
        label->GetRectTransform()->StretchToParent(16, 0, 16, 0);
        auto* text = label->AddComponent<Text>();
        text->SetText(_options[i]);
        text->SetColor(Color::FromRgb(0x423852));
        text->SetRaycastTarget(false);
        if (const Text* caption = CaptionText.Get()) text->SetFontSize(caption->FontSize());
    }
    _list.Reset(list);
}

void Dropdown::Hide() {
    if (SceneObject* list = _list.Get()) Destroy(list);
    // Makes IsShown false straight away, so Show can build a fresh list.
    _list.Reset();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

}  // namespace engine
