// Fitting the board's backing to its cards.
#include "game/scene/YkBoardBacking.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace K7v::Yolkara {

// Measures the joint world rectangle of the grid's active cards, converts it into the units of the
// backing's parent, then resizes the backing and lines up the Above rects on its top edge. The
// placement version and both pointers are remembered at the end, so later frames return early
// until something moves or is swapped.
void YkBoardBacking::LateUpdate() {
    engine::RectTransform* grid = Grid.Get();
    engine::RectTransform* backing = Backing.Get();
    if (!grid || !backing) return;
    engine::SceneObject* parent = backing->GetSceneObject()->Parent();
    engine::RectTransform* parentRt = parent ? parent->GetRectTransform() : nullptr;
    if (!parentRt) return;
    // Nothing placed anywhere since the last fit (the board between matches): the fit stands.
    if (engine::Transform::PlacementVersion() == _fittedVersion && grid == _fittedGrid && backing == _fittedBacking)
        return;

    // The cards' extent in world space (screen pixels).
    bool any = false;
    engine::Vector2 lo{0.0f, 0.0f}, hi{0.0f, 0.0f};
    engine::SceneObject* gridObject = grid->GetSceneObject();
    for (size_t i = 0; i < gridObject->ChildCount(); ++i) {
        engine::SceneObject* card = gridObject->Child(i);
        engine::RectTransform* rt = card->ActiveSelf() ? card->GetRectTransform() : nullptr;
        if (!rt) continue;
        const engine::Rect r = rt->WorldRect();
        // The first active card seeds both corners; starting from the zero values would pull the
        // screen origin into the extent.
        if (!any) {
            lo = r.Min();
            hi = r.Max();
            any = true;
        } else {
            lo = {std::min(lo.x, r.x), std::min(lo.y, r.y)};
            hi = {std::max(hi.x, r.XMax()), std::max(hi.y, r.YMax())};
        }
    }
    if (!any) return;  // between boards: keep the last fit

    // Back into the parent's reference pixels, measured from its centre.
    const engine::Rect parentWorld = parentRt->WorldRect();
    const float localWidth = parentRt->GetRect().width;
    // Both widths divide or are divided below, so a collapsed parent leaves the old fit.
    if (localWidth <= 0.0f || parentWorld.width <= 0.0f) return;
    // One factor from the widths serves both axes: a parent 1920 units wide drawn over 960 pixels
    // gives 0.5, so cards spanning 300 pixels become 600 units plus two margins.
    const float scale = parentWorld.width / localWidth;
    const engine::Vector2 centre = parentWorld.Center();
    const engine::Vector2 mid{((lo.x + hi.x) * 0.5f - centre.x) / scale, ((lo.y + hi.y) * 0.5f - centre.y) / scale};
    const engine::Vector2 size{(hi.x - lo.x) / scale + 2.0f * Margin, (hi.y - lo.y) / scale + 2.0f * Margin};
    backing->SetAnchoredPosition(mid);
    backing->SetSizeDelta(size);

    const float top = mid.y + size.y * 0.5f;
    for (const auto& ref : Above) {
        if (engine::RectTransform* rt = ref.Get()) {
            const engine::Vector2 at = rt->AnchoredPosition();
            // Every entry is measured from the same top edge, so several sit side by side in
            // height, not stacked.
            rt->SetAnchoredPosition({at.x, top + Gap + rt->SizeDelta().y * 0.5f});
        }
    }
    // Read after the writes above, so their own effect on the version does not trigger another
    // fit.
    _fittedVersion = engine::Transform::PlacementVersion();
    _fittedGrid = grid;
    _fittedBacking = backing;
}

}  // namespace K7v::Yolkara
