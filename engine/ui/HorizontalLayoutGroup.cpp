// Row placement.
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/Transform.h"

namespace engine {

// Places the row in two passes, each handling one axis. The horizontal pass gathers widths, then
// either shares the spare width out as equal additions to each slot or packs the children as one
// block at StartOffset. The vertical pass treats each child alone within the padded height.
// ChildAlignment serves both: its remainder by 3 is the horizontal share and its quotient the
// vertical one, as 0, 0.5 or 1.
void HorizontalLayoutGroup::SetLayoutHorizontal() {
    const std::vector<RectTransform*>& children = RectChildren();
    if (children.empty()) return;
    const float n = static_cast<float>(children.size());
    std::vector<float>& sizes = _sizes;
    sizes.clear();
    float total = Spacing * (n - 1.0f);
    for (RectTransform* c : children) {
        // Without layout elements a controlled child has no size of its own to keep.
        sizes.push_back(ChildControlWidth ? 0.0f : c->GetRect().width);
        total += sizes.back();
    }
    const float available = OwnRect().GetRect().width - static_cast<float>(Padding.Horizontal());
    const float surplus = available - total;
    const float along = static_cast<float>(static_cast<int32_t>(ChildAlignment) % 3) * 0.5f;
    // With 300 available, two children of 100 and spacing 20, the surplus is 80 and each slot is
    // 140; a centred child starts 20 into its slot.
    if (ChildForceExpandWidth && surplus > 0.0f) {
        const float extra = surplus / n;
        float pos = static_cast<float>(Padding.Left);
        for (size_t i = 0; i < children.size(); ++i) {
            const float slot = sizes[i] + extra;
            if (ChildControlWidth)
                SetChildAlongAxis(*children[i], 0, pos, slot);
            else
                SetChildAlongAxis(*children[i], 0, pos + (slot - sizes[i]) * along, sizes[i]);
            pos += slot + Spacing;
        }
        return;
    }
    float pos = StartOffset(0, total);
    for (size_t i = 0; i < children.size(); ++i) {
        SetChildAlongAxis(*children[i], 0, pos, sizes[i]);
        pos += sizes[i] + Spacing;
    }
}

void HorizontalLayoutGroup::SetLayoutVertical() {
    const float inner = OwnRect().GetRect().height - static_cast<float>(Padding.Vertical());
    const float along = static_cast<float>(static_cast<int32_t>(ChildAlignment) / 3) * 0.5f;
    for (RectTransform* c : RectChildren()) {
        float size = c->GetRect().height;
        // A controlled child without force expand keeps its present height.
        if (ChildControlHeight) size = ChildForceExpandHeight ? inner : size;
        SetChildAlongAxis(*c, 1, static_cast<float>(Padding.Top) + (inner - size) * along, size);
    }
}

}  // namespace engine
