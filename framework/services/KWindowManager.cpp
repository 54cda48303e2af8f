// The window manager's canvases and the placement of UI on them.
#include "framework/services/KWindowManager.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace K7v {

void KWindowManager::Awake() {
    if (!BaseCanvas) BaseCanvas = GetComponent<engine::Canvas>();
}

void KWindowManager::MoveToCanvas(engine::RectTransform* rectTM, int32_t canvasType) {
    if (!rectTM) return;
    engine::Canvas* canvas = canvasType == 1 ? PostCanvas.Get() : BaseCanvas.Get();
    if (!canvas) {
        // Leaving the element where it is beats making it a loose root nobody draws.
        engine::Log::Error(canvasType == 1 ? "KWindowManager.MoveToCanvas: PostCanvas is not set."
                                           : "KWindowManager.MoveToCanvas: BaseCanvas is not set.");
        return;
    }
    rectTM->SetParent(&canvas->GetTransform());
}

}  // namespace K7v
