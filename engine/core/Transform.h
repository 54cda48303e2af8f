// Placement of a scene object: local position, rotation and scale relative to its parent, the
// world values derived from the chain of parents, and the sibling order of the hierarchy.
// RectTransform adds the anchored layout of UI objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class Transform : public Component {
public:
    Transform() = default;

    virtual Vector3 LocalPosition() const { return _localPosition; }
    virtual void SetLocalPosition(Vector3 p) { Assign(_localPosition, p); }
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q) { Assign(_localRotation, q.Normalized()); }
    Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { Assign(_localRotation, Quaternion::Euler(e)); }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { Assign(_localScale, s); }

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // World scale, ignoring the skew that rotated parents with uneven scale would give.
    Vector3 LossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    void Translate(Vector3 delta) { SetPosition(Position() + delta); }
    void Rotate(Vector3 eulerDeg) { SetLocalRotation(_localRotation * Quaternion::Euler(eulerDeg)); }

    // Any change of any placement (a local value, a rectangle's layout, a parent) moves this
    // count on. Values derived through the chain of parents are cached against it: a frame's
    // layout and drawing read each rectangle many times between changes.
    static uint64_t PlacementVersion() { return s_placementVersion.load(std::memory_order_relaxed); }
    static void PlacementChanged() { s_placementVersion.fetch_add(1, std::memory_order_relaxed); }

    Transform* Parent() const;
    void SetParent(Transform* parent, bool keepWorld = true);
    size_t ChildCount() const;
    Transform* GetChild(size_t index) const;
    Transform* Find(std::string_view path) const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

protected:
    bool IsBehaviour() const override { return false; }
    template <class V>
    static void Assign(V& field, const V& value) {
        if (field == value) return;
        field = value;
        PlacementChanged();
    }

    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::One();

private:
    static inline std::atomic<uint64_t> s_placementVersion{1};
};

// Layout of a UI object inside its parent's rectangle. The anchors are fractions of the parent's
// rectangle; the pivot is a fraction of the object's own; the anchored position places the pivot
// relative to the anchor reference point. An object whose parent has no rectangle (a canvas root)
// lays out against the size that `SetRootSize` gives it, or its own size.
class RectTransform final : public Transform {
public:
    Vector2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 v) { Assign(_anchorMin, v); }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 v) { Assign(_anchorMax, v); }
    void SetAnchors(Vector2 min, Vector2 max) {
        Assign(_anchorMin, min);
        Assign(_anchorMax, max);
    }
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 v) { Assign(_pivot, v); }
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vector2 v) { Assign(_anchoredPosition, v); }
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v) { Assign(_sizeDelta, v); }
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 OffsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax() const;
    void SetOffsetMax(Vector2 v);
    // Stretches the object over its parent's rectangle, inset by the given margins.
    void StretchToParent(float left = 0, float bottom = 0, float right = 0, float top = 0);
    void SetSizeWithCurrentAnchors(bool horizontal, float size);

    // The object's rectangle in its own local space (the pivot at the origin).
    Rect GetRect() const;
    // The rectangle of the parent this one lays out in.
    Rect ParentRect() const;
    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // The rectangle in world space, ignoring rotation.
    Rect WorldRect() const;

    Vector3 LocalPosition() const override;
    void SetLocalPosition(Vector3 p) override;

    // For a root rectangle (no rectangle above it): the area it lays out in, set by a canvas.
    void SetRootSize(Vector2 size) {
        if (_hasRootSize && _rootSize == size) return;
        _rootSize = size;
        _hasRootSize = true;
        PlacementChanged();
    }

private:
    Vector2 AnchorReference(const Rect& parent) const;
    // The parent's rectangle, or null when the parent is a plain object or there is none.
    const RectTransform* ParentRectTransform() const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition;
    Vector2 _sizeDelta{100.0f, 100.0f};
    Vector2 _rootSize;
    bool _hasRootSize = false;
    // GetRect and LocalPosition as of the placement version beside each (0: not yet computed).
    mutable uint64_t _rectVersion = 0;
    mutable Rect _rect;
    mutable uint64_t _localPositionVersion = 0;
    mutable Vector3 _cachedLocalPosition;
};

}  // namespace engine
