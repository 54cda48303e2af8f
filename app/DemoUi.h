// The UI demo (`yolkara --demo ui`): one screen with every kind of UI element, to look at the
// engine by hand. It goes away when the real screens arrive.
#pragma once

namespace yolkara::app {

// Builds the demo into the active scene.
void BuildUiDemo();

}  // namespace yolkara::app
