// A vertical scroll view: this object is the viewport, its content a taller child moved up and
// down by dragging (mouse or finger), by the wheel and by the glide after a flick; the offset is
// held between the top and the bottom of the content. A thin bar shows where the view is.
// Clipping is the viewport's RectMask; the viewport needs a graphic that takes the pointer
// (a clear image will do) so that drags and the wheel between the rows still reach it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    // Canvas units one notch of the wheel moves the content.
    float ScrollSensitivity = 80.0f;
    // After a flick the content glides on, its speed kept at this share per second.
    bool Inertia = true;
    float DecelerationRate = 0.135f;
    // Each opening starts at the top of the content.
    bool ReturnToTopOnEnable = false;

    // The content is anchored across the viewport's top edge, its height kept.
    void SetContent(RectTransform* content);
    RectTransform* Content() const;
    // The bar: the handle is stretched inside the track, as tall as the visible share of the
    // content; track and handle hide while everything fits.
    void SetScrollbar(RectTransform* track, RectTransform* handle);

    // How far the content is moved up from its top position, in canvas units.
    float ScrollOffset() const { return _offset; }
    void SetScrollOffset(float offset);
    float MaxScrollOffset() const;
    // The content's height: its own rectangle, or further down to its lowest active child.
    float ContentHeight() const;
    float ViewportHeight() const;
    float Velocity() const { return _velocity; }
    bool IsDragging() const { return _dragging; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    // Canvas units per screen pixel along y.
    float PixelsToUnits() const;
    void Apply();
    void UpdateBar();

    Ref<RectTransform> _content;
    Ref<RectTransform> _track;
    Ref<RectTransform> _handle;
    float _offset = 0.0f;
    float _velocity = 0.0f;
    float _dragStartOffset = 0.0f;
    float _lastDragOffset = 0.0f;
    bool _dragging = false;
};

}  // namespace engine
