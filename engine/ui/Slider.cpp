// Slider value, pointer mapping and visuals.
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

// Turns a pointer position into a value and the value into anchors for the fill and the handle.
// The pointer's share of the track goes through SetNormalizedValue to Set, which clamps and stores
// the value, updates the visuals and tells listeners if it changed.
void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

float Slider::Clamped(float v) const {
    // The bounds are sorted first, so a range whose minimum lies above its maximum still clamps.
    v = Mathf::Clamp(v, std::min(_min, _max), std::max(_min, _max));
    return _wholeNumbers ? std::round(v) : v;
}

void Slider::SetMinValue(float v) {
    _min = v;
    // Fits the current value to the new bound; listeners hear of it if that moves the value.
    Set(_value, true);
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    _max = v;
    Set(_value, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, true);
}

float Slider::NormalizedValue() const {
    // Equal bounds leave no span to measure along, so the value counts as the start.
    return _min == _max ? 0.0f : Mathf::InverseLerp(_min, _max, _value);
}
void Slider::SetNormalizedValue(float n) {
    SetValue(Mathf::Lerp(_min, _max, n));
}

void Slider::Set(float v, bool notify) {
    const float c = Clamped(v);
    const bool changed = c != _value;
    _value = c;
    UpdateVisuals();
    // Comes last, so a listener that reads the slider finds the new value and visuals in place.
    if (changed && notify) OnValueChanged.Invoke(c);
}

void Slider::SetFillRect(RectTransform* fill) {
    _fill.Reset(fill);
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* handle) {
    _handle.Reset(handle);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    const bool vertical = _direction == eDirection::BottomToTop || _direction == eDirection::TopToBottom;
    const bool reversed = _direction == eDirection::RightToLeft || _direction == eDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    // Writes only the slider's axis; the anchors across it keep their layout.
    auto set = [axis](Vector2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
    // Reversed directions measure from the far end: at n = 0.25 the fill spans 0.75 to 1 and both
    // handle anchors sit at 0.75.
    if (RectTransform* fill = _fill.Get()) {
        Vector2 mn = fill->AnchorMin(), mx = fill->AnchorMax();
        set(mn, reversed ? 1.0f - n : 0.0f);
        set(mx, reversed ? 1.0f : n);
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = _handle.Get()) {
        Vector2 mn = handle->AnchorMin(), mx = handle->AnchorMax();
        set(mn, reversed ? 1.0f - n : n);
        set(mx, reversed ? 1.0f - n : n);
        handle->SetAnchors(mn, mx);
    }
}

void Slider::UpdateFromPointer(Vector2 screen) {
    // The track is the handle's parent (or the fill's), else the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* h = _handle.Get()) track = dynamic_cast<RectTransform*>(h->Parent());
    if (!track)
        if (RectTransform* f = _fill.Get()) track = dynamic_cast<RectTransform*>(f->Parent());
    if (!track) track = Owner().GetRectTransform();
    if (!track) return;
    const Vector3 local = track->InverseTransformPoint({screen.x, screen.y, 0});
    const Rect r = track->GetRect();
    const bool vertical = _direction == eDirection::BottomToTop || _direction == eDirection::TopToBottom;
    const bool reversed = _direction == eDirection::RightToLeft || _direction == eDirection::TopToBottom;
    // Local coordinates start at the pivot, so the rectangle's edge is subtracted: on a track 200
    // wide starting at -100, x = 50 gives 0.75. An empty track gives 0 instead of a division by
    // zero.
    float n = vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0.0f)
                       : (r.width > 0 ? (local.x - r.x) / r.width : 0.0f);
    n = Mathf::Clamp01(n);
    SetNormalizedValue(reversed ? 1.0f - n : n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    // Asked again because the base method returns nothing to show that it refused the press.
    if (IsInteractable()) UpdateFromPointer(data.Position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    // Without the threshold, the handle follows small movements too.
    data.UseDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) UpdateFromPointer(data.Position);
}

}  // namespace engine
