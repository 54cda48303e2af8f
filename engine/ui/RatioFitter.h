// Sizes a UI object to a width-to-height ratio against its parent: inside it (fit) or over it
// (envelope, for a backdrop that must cover a window of any shape without stretching).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class RatioFitter : public Component {
public:
    enum class eAspectMode : int32_t { FitInParent = 3, EnvelopeParent = 4 };

    RatioFitter();
    ~RatioFitter() override;

    eAspectMode AspectMode = eAspectMode::EnvelopeParent;
    float AspectRatio = 1.0f;  // width / height

    // Sets the object's rectangle, centred on its parent's; the layout pass calls it.
    void Apply();
};

}  // namespace engine
