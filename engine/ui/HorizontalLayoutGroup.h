// Places the children side by side from the left with a spacing; optionally sizes them
// (control) and shares the spare width among them (force expand).
#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public LayoutGroup {
public:
    float Spacing = 0.0f;
    bool ChildControlWidth = false;
    bool ChildControlHeight = false;
    bool ChildForceExpandWidth = true;
    bool ChildForceExpandHeight = true;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    std::vector<float> _sizes;  // reused by every layout pass
};

}  // namespace engine
