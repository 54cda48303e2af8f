// An on/off switch: a click flips it; its mark graphic shows while it is on; listeners hear
// every change of value.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    UiEvent<bool> OnValueChanged;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Graphic* Mark() const { return _mark.Get(); }
    void SetMark(Graphic* mark) {
        _mark.Reset(mark);
        ShowMark();
    }

    void OnPointerClick(PointerEventData& data) override;

protected:
    void Awake() override;

private:
    void ShowMark();

    Ref<Graphic> _mark;
    bool _isOn = false;
};

}  // namespace engine
