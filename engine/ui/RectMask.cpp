// The mask's rectangle and the narrowing of a clip area down the tree.
#include "engine/ui/RectMask.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

Rect RectMask::ScreenRect() const {
    const RectTransform* rt = Owner().GetRectTransform();
    return rt ? rt->WorldRect() : Rect{};
}

Rect RectMask::Intersect(const Rect& a, const Rect& b) {
    const Vector2 mn{std::max(a.x, b.x), std::max(a.y, b.y)};
    const Vector2 mx{std::max(mn.x, std::min(a.XMax(), b.XMax())), std::max(mn.y, std::min(a.YMax(), b.YMax()))};
    return Rect::MinMax(mn, mx);
}

std::optional<Rect> RectMask::Narrow(const SceneObject& object, std::optional<Rect> clip) {
    // The object's kept look-up by type, not a cast per component: this runs for every object
    // of every frame.
    object.ForEachComponent<RectMask>([&clip](const RectMask& mask) {
        if (!mask.Enabled()) return;
        const Rect own = mask.ScreenRect();
        clip = clip ? Intersect(*clip, own) : own;
    });
    return clip;
}

}  // namespace engine
