// The pointer as game code reads it once per frame: position (screen pixels, origin lower
// left), the primary button's press, hold and release, and the scroll wheel.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Input {
public:
    static Vector3 MousePosition();
    // Button 0 is the primary pointer: the left mouse button or the first finger.
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static float MouseScrollDelta();
};

}  // namespace engine
