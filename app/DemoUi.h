// The demos (`yolkara --demo ui`, `--demo framework`): screens to look at the engine and the
// framework by hand.
#pragma once

namespace yolkara::app {

// Builds the demo into the active scene.
void BuildUiDemo();

// The framework demo (`yolkara --demo framework`): a loading window, the message box, a name
// plate over a moving prop and the touch events. Without a window a short scripted drag stands
// in for a finger.
void BuildFrameworkDemo();

}  // namespace yolkara::app
