// The size of the output the UI is laid out for, in pixels: the window's drawable size, the
// off-screen surface of a screenshot, or the reference size when nothing is shown.
#pragma once

#include <cstdint>

namespace engine {

class Screen {
public:
    static int32_t Width();
    static int32_t Height();
    static void SetSize(int32_t width, int32_t height);
};

}  // namespace engine
