// The base of the framework's windows. For now it carries the folder prefix of the window
// templates; opening, closing, button locks and groups come with the windows themselves.
#pragma once

#include <string>

#include "framework/periphery/KObject.h"

namespace K7v {

class KWindow_base : public KObject {
public:
    // Folder prefix of the window templates: a window's template address is GuiPath followed by
    // its class name and the template extension. Empty until the game root sets it.
    static std::string GuiPath;

    K7V_METHOD_TABLE(KWindow_base, KObject) {}
};

}  // namespace K7v
