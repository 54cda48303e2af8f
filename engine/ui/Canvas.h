// The root of a UI tree: scales the 1920x1080 reference rectangle to fit the screen, centred, and
// widens the root to the whole window at that scale, so stretched children fill the window and
// edge-anchored ones sit at its edges. World space below it is screen pixels (origin lower left).
// Canvases draw in sorting order, lower first; within one, the hierarchy order is the draw order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Component {
public:
    static constexpr Vector2 ReferenceResolution{1920.0f, 1080.0f};

    int32_t SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int32_t order) { _sortingOrder = order; }
    float ScaleFactor() const { return _scaleFactor; }
    // Whether no canvas sits above this one; nested canvases draw as part of their root.
    bool IsRootCanvas() const;
    // Places the root rectangle against the current screen size.
    void UpdateRootTransform();
    // The reference rectangle on the screen: the central area laid out as at 1920x1080.
    Rect ScreenRect() const;
    // What the root rectangle covers on the screen: the whole window.
    Rect WindowRect() const;
    // The root rectangle's size in reference pixels: at least the reference resolution, longer
    // along the axis where the window is relatively longer.
    Vector2 RootSize() const;

    // Root canvases of the loaded scenes, in draw order (lowest sorting order first).
    static std::vector<Canvas*> RootCanvasesInOrder();
    // The same into `out`, reusing its storage (asked for every frame).
    static void RootCanvasesInOrder(std::vector<Canvas*>& out);
    // Before input and drawing: root placement, then every layout group, top down.
    static void UpdateAll();

protected:
    void Awake() override;

private:
    int32_t _sortingOrder = 0;
    float _scaleFactor = 1.0f;
};

}  // namespace engine
