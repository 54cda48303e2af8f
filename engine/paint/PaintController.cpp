// The one shared paint controller.
#include "engine/paint/PaintController.h"

namespace engine {

PaintController& PaintController::Instance() {
    static PaintController s_instance;
    return s_instance;
}

}  // namespace engine
