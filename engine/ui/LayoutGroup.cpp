// Layout group helpers and the rebuild walk.
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RatioFitter.h"

namespace engine {

namespace {

// The live layout components, and the objects on the way down to them (kept storage: the walk
// runs every frame).
std::vector<const Component*> s_layouts;
std::vector<const SceneObject*> s_onTheWay;

// The list follows the components' own lives (a component alive across a reset must still be
// laid out); only the walk's scratch is let go.
const bool s_resetRegistered = ProcessReset::Register("engine::LayoutRebuilder scratch", [] {
    s_onTheWay.clear();
    s_onTheWay.shrink_to_fit();
});

bool OnTheWay(const SceneObject* o) {
    return std::binary_search(s_onTheWay.begin(), s_onTheWay.end(), o);
}

void RebuildBelow(SceneObject& o) {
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
    // A layout may add, remove or activate children as it runs: the count is read each time.
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        SceneObject* child = o.Child(i);
        if (OnTheWay(child) && child->GetRectTransform()) RebuildBelow(*child);
    }
}

}  // namespace

LayoutGroup::LayoutGroup() {
    LayoutRebuilder::Track(this);
}

LayoutGroup::~LayoutGroup() {
    LayoutRebuilder::Untrack(this);
}

void LayoutRebuilder::Track(const Component* layout) {
    s_layouts.push_back(layout);
}

void LayoutRebuilder::Untrack(const Component* layout) {
    std::erase(s_layouts, layout);
}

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
    // Room for as many children as the object has room for, hidden ones too: a child shown or
    // placed under it later must not grow the list.
    out.reserve(Owner().ChildRoom());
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
    if (s_layouts.empty()) return;
    s_onTheWay.clear();
    for (const Component* layout : s_layouts)
        for (const SceneObject* o = layout->GetSceneObject(); o; o = o->Parent()) s_onTheWay.push_back(o);
    std::sort(s_onTheWay.begin(), s_onTheWay.end());
    s_onTheWay.erase(std::unique(s_onTheWay.begin(), s_onTheWay.end()), s_onTheWay.end());
    if (OnTheWay(&root.Owner())) RebuildBelow(root.Owner());
}

}  // namespace engine
