// A rectangular mask: nothing below the object (its own graphics included) is drawn or hit by
// the pointer outside the object's rectangle. Masks nest; the visible area is their overlap.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class RectMask : public Component {
public:
    // The masked area on the screen (the object's rectangle, rotation ignored).
    Rect ScreenRect() const;

    // The area that `clip` leaves once the enabled masks on `object` cut it further.
    static std::optional<Rect> Narrow(const SceneObject& object, std::optional<Rect> clip);
    // The overlap of two rectangles; an empty one when they do not meet.
    static Rect Intersect(const Rect& a, const Rect& b);
};

}  // namespace engine
