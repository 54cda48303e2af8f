// The fit and envelope sizing against the parent rectangle.
#include "engine/ui/RatioFitter.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

RatioFitter::RatioFitter() {
    LayoutRebuilder::Track(this);
}

RatioFitter::~RatioFitter() {
    LayoutRebuilder::Untrack(this);
}

void RatioFitter::Apply() {
    RectTransform* rt = Owner().GetRectTransform();
    if (!rt || !(AspectRatio > 0.0f)) return;
    const Rect parent = rt->ParentRect();
    if (parent.width <= 0.0f || parent.height <= 0.0f) return;
    const bool wider = parent.width / parent.height > AspectRatio;
    // Envelope: the parent's longer side relative to the ratio decides; fit: the shorter.
    const bool byWidth = (AspectMode == eAspectMode::EnvelopeParent) == wider;
    const Vector2 size = byWidth ? Vector2{parent.width, parent.width / AspectRatio}
                                 : Vector2{parent.height * AspectRatio, parent.height};
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({0.0f, 0.0f});
    rt->SetSizeDelta(size);
}

}  // namespace engine
