// The window templates' folder prefix, defined here so that whoever uses it links its reset.
#include "framework/services/KWindow_base.h"

#include "engine/core/ProcessReset.h"

namespace K7v {

std::string KWindow_base::GuiPath;

namespace {
const bool s_resetRegistered =
    engine::ProcessReset::Register("K7v::KWindow_base GuiPath", [] { KWindow_base::GuiPath.clear(); });
}  // namespace

}  // namespace K7v
