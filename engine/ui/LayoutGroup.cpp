// Layout group helpers and the rebuild walk.
#include "engine/ui/LayoutGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RatioFitter.h"

namespace engine {

void LayoutGroup::Rebuild() {
    CalculateLayoutInputHorizontal();
    SetLayoutHorizontal();
    CalculateLayoutInputVertical();
    SetLayoutVertical();
}

RectTransform& LayoutGroup::OwnRect() const {
    return *Owner().GetRectTransform();
}

const std::vector<RectTransform*>& LayoutGroup::RectChildren() const {
    std::vector<RectTransform*>& out = _rectChildren;
    out.clear();
    for (size_t i = 0; i < Owner().ChildCount(); ++i) {
        SceneObject* c = Owner().Child(i);
        if (c->ActiveSelf())
            if (RectTransform* rt = c->GetRectTransform()) out.push_back(rt);
    }
    return out;
}

float LayoutGroup::StartOffset(int axis, float requiredSpace) const {
    const Rect r = OwnRect().GetRect();
    const float available =
        (axis == 0 ? r.width : r.height) - static_cast<float>(axis == 0 ? Padding.Horizontal() : Padding.Vertical());
    const float surplus = available - requiredSpace;
    const int32_t a = static_cast<int32_t>(ChildAlignment);
    const float along = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? Padding.Left : Padding.Top) + surplus * along;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    Vector2 amin = child.AnchorMin(), amax = child.AnchorMax(), sd = child.SizeDelta(), ap = child.AnchoredPosition();
    const Vector2 pivot = child.Pivot();
    if (axis == 0) {
        amin.x = amax.x = 0.0f;
        sd.x = size;
        ap.x = pos + size * pivot.x;
    } else {
        amin.y = amax.y = 1.0f;
        sd.y = size;
        ap.y = -pos - size * (1.0f - pivot.y);
    }
    child.SetAnchors(amin, amax);
    child.SetSizeDelta(sd);
    child.SetAnchoredPosition(ap);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (root) RebuildTree(*root);
}

void LayoutRebuilder::RebuildTree(RectTransform& root) {
    SceneObject& o = root.Owner();
    if (!o.ActiveInHierarchy()) return;
    const RatioFitter* fitter = o.GetComponent<RatioFitter>();
    const LayoutGroup* group = o.GetComponent<LayoutGroup>();
    if (fitter && group) {
        // Both on one object: they run in the order of the components.
        for (const auto& c : o.Components()) {
            if (auto* f = dynamic_cast<RatioFitter*>(c.get()); f && f->Enabled()) f->Apply();
            if (auto* g = dynamic_cast<LayoutGroup*>(c.get()); g && g->Enabled()) g->Rebuild();
        }
    } else if (fitter) {
        o.ForEachComponent<RatioFitter>([](RatioFitter& f) {
            if (f.Enabled()) f.Apply();
        });
    } else if (group) {
        o.ForEachComponent<LayoutGroup>([](LayoutGroup& g) {
            if (g.Enabled()) g.Rebuild();
        });
    }
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (RectTransform* rt = o.Child(i)->GetRectTransform()) RebuildTree(*rt);
}

}  // namespace engine
