// Layout groups place the active children of a UI object inside its rectangle (less padding),
// measured from its upper-left corner. The four layout steps are virtual so a game's own grid
// can derive and change one of them. LayoutRebuilder runs them for a sub-tree, top down.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace engine {

class RectTransform;

struct RectOffset {
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;
    int32_t Horizontal() const { return Left + Right; }
    int32_t Vertical() const { return Top + Bottom; }
};

class LayoutGroup : public Component {
public:
    LayoutGroup();
    ~LayoutGroup() override;

    RectOffset Padding;
    eTextAnchor ChildAlignment = eTextAnchor::UpperLeft;

    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // The four steps in order.
    void Rebuild();

protected:
    RectTransform& OwnRect() const;
    // Active children with a rectangle, in sibling order.
    // Refilled on every call (the storage is kept for the next layout pass).
    const std::vector<RectTransform*>& RectChildren() const;
    // Offset from the top-left inner corner where content of `requiredSpace` starts on `axis`
    // (0 horizontal, 1 vertical), after padding and child alignment.
    float StartOffset(int axis, float requiredSpace) const;
    // Anchors the child to the top-left corner and places it `pos` in from it with `size`.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);

private:
    mutable std::vector<RectTransform*> _rectChildren;
};

class LayoutRebuilder {
public:
    // Runs the layout groups of `root` and of everything below it, parents before children.
    static void ForceRebuildLayoutImmediate(RectTransform* root);
    static void RebuildTree(RectTransform& root);

    // Layout groups and ratio fitters note themselves while they live, so the walk goes down
    // only the branches that hold one instead of through every object of a screen every frame.
    static void Track(const Component* layout);
    static void Untrack(const Component* layout);
};

}  // namespace engine
