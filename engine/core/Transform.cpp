// World placement through the parent chain, and the rectangle layout of UI objects.
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

namespace engine {

// Works out world placement on demand by walking up the parent chain, and turns anchors, pivot and
// size into a rectangle and local position for UI objects. The hierarchy belongs to the owning
// SceneObject, to which parent, child and sibling calls are passed on. GetRect and LocalPosition
// keep their last result until PlacementVersion() changes; a stale rectangle is rebuilt from the
// parent's, which may climb further in turn.
Transform* Transform::Parent() const {
    SceneObject* p = Owner().Parent();
    return p ? &p->GetTransform() : nullptr;
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(LocalPosition()) : LocalPosition();
}

void Transform::SetPosition(Vector3 world) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    // Parent on the left, as quaternion products do not commute. Normalising keeps rounding errors
    // from building up along a deep chain.
    return parent ? (parent->Rotation() * _localRotation).Normalized() : _localRotation;
}

void Transform::SetRotation(Quaternion world) {
    const Transform* parent = Parent();
    // Undoes the parent's rotation from the left, so that Rotation() multiplies it back in and
    // returns `world`.
    Assign(_localRotation,
           parent ? (Quaternion::Inverse(parent->Rotation()) * world).Normalized() : world.Normalized());
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    // A product per axis: the skew of a rotated child under an unevenly scaled parent cannot be
    // expressed here.
    return parent ? Vector3::Scale(parent->LossyScale(), _localScale) : _localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Most of the UI is neither rotated nor scaled, and the UI's rectangles go through here every
    // frame: what would leave the point as it is is skipped (for finite points, exactly so).
    Vector3 inParent = local;
    // Scale, rotation, then offset; the inverse depends on this order. Scale 2, no rotation and
    // position (10, 0, 0) take (3, 0, 0) to (16, 0, 0).
    if (!(_localScale == Vector3::One())) inParent = Vector3::Scale(_localScale, inParent);
    if (!(_localRotation.x == 0.0f && _localRotation.y == 0.0f && _localRotation.z == 0.0f && _localRotation.w == 1.0f))
        inParent = _localRotation * inParent;
    inParent = LocalPosition() + inParent;
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Transform* parent = Parent();
    // Ancestors are undone first, then this object's offset, rotation and scale, the reverse of
    // TransformPoint.
    const Vector3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    const Vector3 unrotated = Quaternion::Inverse(_localRotation) * (inParent - LocalPosition());
    // An axis scaled to 0 cannot be inverted; it yields 0 instead of infinity or NaN.
    auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    return {safeDiv(unrotated.x, _localScale.x), safeDiv(unrotated.y, _localScale.y),
            safeDiv(unrotated.z, _localScale.z)};
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    Owner().SetParent(parent ? &parent->Owner() : nullptr, keepWorld);
}
size_t Transform::ChildCount() const {
    return Owner().ChildCount();
}
Transform* Transform::GetChild(size_t index) const {
    SceneObject* c = Owner().Child(index);
    return c ? &c->GetTransform() : nullptr;
}
Transform* Transform::Find(std::string_view path) const {
    SceneObject* c = Owner().Find(path);
    return c ? &c->GetTransform() : nullptr;
}
size_t Transform::SiblingIndex() const {
    return Owner().SiblingIndex();
}
void Transform::SetSiblingIndex(size_t index) {
    Owner().SetSiblingIndex(index);
}
void Transform::SetAsLastSibling() {
    Owner().SetAsLastSibling();
}
void Transform::SetAsFirstSibling() {
    Owner().SetAsFirstSibling();
}

// ---- RectTransform ----

const RectTransform* RectTransform::ParentRectTransform() const {
    const SceneObject* parent = Owner().Parent();
    return parent ? parent->GetRectTransform() : nullptr;
}

Rect RectTransform::ParentRect() const {
    if (const RectTransform* rect = ParentRectTransform()) return rect->GetRect();
    // Centred on the origin: a root of 800 x 600 starts at (-400, -300).
    if (_hasRootSize) return {-_rootSize.x * 0.5f, -_rootSize.y * 0.5f, _rootSize.x, _rootSize.y};
    // Nothing to lay out against: the anchors collapse to the origin.
    return {0, 0, 0, 0};
}

Rect RectTransform::GetRect() const {
    const uint64_t version = PlacementVersion();
    if (_rectVersion == version) return _rect;
    const Rect parent = ParentRect();
    // The anchors' span plus the size delta: a parent 800 wide with anchors 0.25 and 0.75 spans
    // 400, and a delta of -20 leaves 380. With equal anchors the delta is the whole size.
    const Vector2 size{parent.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
                       parent.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
    // The pivot is the local origin, so a width of 380 with pivot 0.5 starts at -190.
    _rect = {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    _rectVersion = version;
    return _rect;
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    // The point the anchored position is measured from: between the anchors, at the pivot.
    const Vector2 amin{parent.x + parent.width * _anchorMin.x, parent.y + parent.height * _anchorMin.y};
    const Vector2 amax{parent.x + parent.width * _anchorMax.x, parent.y + parent.height * _anchorMax.y};
    return {amin.x + (amax.x - amin.x) * _pivot.x, amin.y + (amax.y - amin.y) * _pivot.y};
}

Vector3 RectTransform::LocalPosition() const {
    const uint64_t version = PlacementVersion();
    if (_localPositionVersion == version) return _cachedLocalPosition;
    // A sized root has no parent rectangle to be anchored in, so its stored position counts and
    // the anchored position is ignored.
    if (_hasRootSize && !ParentRectTransform()) {
        _cachedLocalPosition = {_localPosition.x, _localPosition.y, _localPosition.z};
    } else {
        const Vector2 ref = AnchorReference(ParentRect());
        _cachedLocalPosition = {ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, _localPosition.z};
    }
    _localPositionVersion = version;
    return _cachedLocalPosition;
}

void RectTransform::SetLocalPosition(Vector3 p) {
    // Must be the same test as in LocalPosition, or a value set would not be the one read back.
    if (_hasRootSize && !ParentRectTransform()) {
        Assign(_localPosition, p);
        return;
    }
    Assign(_localPosition.z, p.z);
    const Vector2 ref = AnchorReference(ParentRect());
    // Stored relative to the anchor reference, so the object follows its anchors when the parent's
    // rectangle changes.
    Assign(_anchoredPosition, Vector2{p.x - ref.x, p.y - ref.y});
}

Vector2 RectTransform::OffsetMin() const {
    // From the minimum anchor to the minimum corner: anchored 10, size delta 40 and pivot 0.5 give
    // -10.
    return {_anchoredPosition.x - _sizeDelta.x * _pivot.x, _anchoredPosition.y - _sizeDelta.y * _pivot.y};
}

Vector2 RectTransform::OffsetMax() const {
    return {_anchoredPosition.x + _sizeDelta.x * (1.0f - _pivot.x),
            _anchoredPosition.y + _sizeDelta.y * (1.0f - _pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // Taken before either field changes, because OffsetMin reads both.
    const Vector2 offset = v - OffsetMin();
    Assign(_sizeDelta, _sizeDelta - offset);
    // The share (1 - pivot) keeps OffsetMax still. From anchored 10, delta 40 and pivot 0.5,
    // moving the minimum from -10 to 0 gives delta 30 and anchored 15; the maximum stays 30.
    Assign(_anchoredPosition, _anchoredPosition + Vector2{offset.x * (1.0f - _pivot.x), offset.y * (1.0f - _pivot.y)});
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - OffsetMax();
    Assign(_sizeDelta, _sizeDelta + offset);
    // Here the pivot's own share is added, which keeps OffsetMin still.
    Assign(_anchoredPosition, _anchoredPosition + Vector2{offset.x * _pivot.x, offset.y * _pivot.y});
}

void RectTransform::StretchToParent(float left, float bottom, float right, float top) {
    SetAnchors({0, 0}, {1, 1});
    SetOffsetMin({left, bottom});
    // Right and top are insets, hence the minus signs: left 10 and right 20 in a parent 100 wide
    // leave 70.
    SetOffsetMax({-right, -top});
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    const Rect parent = ParentRect();
    if (horizontal) {
        // GetRect's width formula solved for the delta: 380 wanted over a span of 400 stores -20.
        // A later change of the parent's width or the anchors changes the size again.
        Assign(_sizeDelta.x, size - parent.width * (_anchorMax.x - _anchorMin.x));
    } else {
        Assign(_sizeDelta.y, size - parent.height * (_anchorMax.y - _anchorMin.y));
    }
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Rect r = GetRect();
    out[0] = TransformPoint({r.x, r.y, 0});
    out[1] = TransformPoint({r.x, r.YMax(), 0});
    out[2] = TransformPoint({r.XMax(), r.YMax(), 0});
    out[3] = TransformPoint({r.XMax(), r.y, 0});
}

Rect RectTransform::WorldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    Vector2 mn{c[0].x, c[0].y};
    Vector2 mx = mn;
    // Under rotation an extreme can lie at any corner, so all four are compared; the result is the
    // upright box around them, without depth.
    for (int i = 1; i < 4; ++i) {
        mn = {std::min(mn.x, c[i].x), std::min(mn.y, c[i].y)};
        mx = {std::max(mx.x, c[i].x), std::max(mx.y, c[i].y)};
    }
    return Rect::MinMax(mn, mx);
}

}  // namespace engine
