// The one shared paint controller.
#include "engine/paint/PaintController.h"

#include "engine/core/ProcessReset.h"

namespace engine {

PaintController& PaintController::Instance() {
    static PaintController s_instance;
    return s_instance;
}

// Every pad starts from the default brush and tool in a new run.
static const bool s_resetRegistered =
    ProcessReset::Register("engine::PaintController", [] { PaintController::Instance() = PaintController{}; });

}  // namespace engine
