// Output size shared by the canvases, the event system and the renderers.
#include "engine/ui/Screen.h"

#include <algorithm>

#include "engine/core/ProcessReset.h"

namespace engine {

namespace {
int32_t s_width = 1920;
int32_t s_height = 1080;
const bool s_resetRegistered = ProcessReset::RegisterInitial("engine::Screen size", s_width, s_height);
}  // namespace

int32_t Screen::Width() {
    return s_width;
}
int32_t Screen::Height() {
    return s_height;
}
void Screen::SetSize(int32_t width, int32_t height) {
    s_width = std::max(width, 1);
    s_height = std::max(height, 1);
}

}  // namespace engine
