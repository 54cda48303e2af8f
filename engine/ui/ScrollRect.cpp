// Scrolling: the offset and its bounds, pointer and wheel input, the glide, the bar.
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// Keeps one vertical offset and shows it as the content's anchored position and the bar's handle.
// Dragging, the wheel, the glide and the recheck in LateUpdate go through SetScrollOffset, which
// clamps the offset and then calls Apply; SetContent and OnEnable call Apply with the offset as it
// stands. A drag builds up _velocity, and LateUpdate spends it once the drag is over.
void ScrollRect::SetContent(RectTransform* content) {
    _content.Reset(content);
    if (!content) return;
    // Read before the anchors change, since the rectangle depends on them. With both anchors at
    // the top edge, the size delta's y is the height itself.
    const float height = content->GetRect().height;
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({0.0f, height});
    Apply();
}

RectTransform* ScrollRect::Content() const {
    return _content.Get();
}

void ScrollRect::SetScrollbar(RectTransform* track, RectTransform* handle) {
    _track.Reset(track);
    _handle.Reset(handle);
    UpdateBar();
}

float ScrollRect::ViewportHeight() const {
    const RectTransform* own = Owner().GetRectTransform();
    return own ? own->GetRect().height : 0.0f;
}

float ScrollRect::ContentHeight() const {
    const RectTransform* content = _content.Get();
    if (!content) return 0.0f;
    const Rect own = content->GetRect();
    // Measured from the content's top edge, downwards.
    const float top = own.YMax();
    float lowest = own.y;
    for (size_t i = 0; i < content->ChildCount(); ++i) {
        const auto* child = dynamic_cast<const RectTransform*>(content->GetChild(i));
        if (!child || !child->Owner().ActiveSelf()) continue;
        // The child's bottom edge in the content's space. With the content's top at 0, a row at
        // -950 whose rectangle starts at -50 reaches -1000, giving a height of 1000 even if the
        // content's own rectangle is 400.
        lowest = std::min(lowest, child->LocalPosition().y + child->GetRect().y);
    }
    return top - lowest;
}

float ScrollRect::MaxScrollOffset() const {
    return std::max(0.0f, ContentHeight() - ViewportHeight());
}

void ScrollRect::SetScrollOffset(float offset) {
    const float clamped = Mathf::Clamp(offset, 0.0f, MaxScrollOffset());
    // At either end a glide has nowhere to go.
    if (clamped != offset) _velocity = 0.0f;
    _offset = clamped;
    Apply();
}

// Compares the viewport's height in its own units with its height on screen: 400 units over 200
// pixels give 2. A zero height on either side gives 1, which avoids dividing by zero.
float ScrollRect::PixelsToUnits() const {
    const RectTransform* own = Owner().GetRectTransform();
    if (!own) return 1.0f;
    const float units = own->GetRect().height;
    const float pixels = own->WorldRect().height;
    return units > 0.0f && pixels > 0.0f ? units / pixels : 1.0f;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // A finger on a gliding list stops it.
    _velocity = 0.0f;
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    _dragging = true;
    _velocity = 0.0f;
    _dragStartOffset = _offset;
    _lastDragOffset = _offset;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    // OnEnable clears the flag, so a drag under way from before is ignored until a new one begins.
    if (!_dragging) return;
    // From the press, not from where the drag threshold was crossed: the row under the finger
    // stays under it.
    SetScrollOffset(_dragStartOffset + (data.Position.y - data.PressPosition.y) * PixelsToUnits());
    const float dt = Time::UnscaledDeltaTime();
    if (dt > 0.0f) {
        const float speed = (_offset - _lastDragOffset) / dt;
        // Averages the new speed with the old, so one uneven frame does not decide the flick: from
        // 0, two frames at 1000 give 500, then 750.
        _velocity = Mathf::LerpUnclamped(_velocity, speed, 0.5f);
    }
    _lastDragOffset = _offset;
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    _dragging = false;
    if (!Inertia) _velocity = 0.0f;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    _velocity = 0.0f;
    // A positive wheel delta lowers the offset, back towards the top.
    SetScrollOffset(_offset - data.ScrollDelta.y * ScrollSensitivity);
}

void ScrollRect::OnEnable() {
    _dragging = false;
    _velocity = 0.0f;
    if (ReturnToTopOnEnable) _offset = 0.0f;
    Apply();
}

void ScrollRect::LateUpdate() {
    if (!_dragging && _velocity != 0.0f) {
        const float dt = Time::UnscaledDeltaTime();
        // Raising the rate to the frame time makes the decay independent of the frame rate: at
        // 0.135, a speed of 1000 is about 135 after a second, however many frames that took. The
        // decay alone would only approach zero, so the next line ends it below 1.
        _velocity *= std::pow(DecelerationRate, dt);
        if (std::fabs(_velocity) < 1.0f) _velocity = 0.0f;
        SetScrollOffset(_offset + _velocity * dt);
        return;
    }
    // The content may have grown or shrunk since the last frame.
    SetScrollOffset(_offset);
}

void ScrollRect::Apply() {
    if (RectTransform* content = _content.Get()) {
        const Vector2 p = content->AnchoredPosition();
        // With y up, a positive offset lifts the content and brings lower rows into view.
        content->SetAnchoredPosition({p.x, _offset});
    }
    UpdateBar();
}

void ScrollRect::UpdateBar() {
    RectTransform* handle = _handle.Get();
    if (!handle) return;
    const float content = ContentHeight();
    const float view = ViewportHeight();
    const bool fits = content <= view || content <= 0.0f;
    // The track is switched only when its state differs from what is wanted.
    if (RectTransform* track = _track.Get(); track && track->Owner().ActiveSelf() == fits)
        track->Owner().SetActive(!fits);
    if (fits) return;
    // The handle never gets shorter than a tenth of the track, however long the content.
    const float size = std::clamp(view / content, 0.1f, 1.0f);
    const float max = MaxScrollOffset();
    const float along = max > 0.0f ? _offset / max : 0.0f;  // 0 at the top
    // The handle travels over what its size leaves free. Content 1000, view 400 and offset 300
    // give size 0.4, along 0.5 and bottom 0.3, so the handle spans 0.3 to 0.7.
    const float bottom = (1.0f - size) * (1.0f - along);
    handle->SetAnchors({0.0f, bottom}, {1.0f, bottom + size});
    handle->SetSizeDelta({0.0f, 0.0f});
    handle->SetAnchoredPosition({0.0f, 0.0f});
}

}  // namespace engine
