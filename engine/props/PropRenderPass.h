// The props on screen: a render pass of the UI's render system that draws every prop quad
// through the main camera, fitted to the UI's letterboxed reference area.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Renderer;

// Adds the pass at `sortingOrder` (it draws after the canvases of that order or lower, before
// those above) and returns its id for UiRenderSystem::RemoveRenderPass.
int32_t InstallPropRenderPass(int32_t sortingOrder = 0);
// The reference area of the UI on an output of that size: scaled to fit and centred.
Rect LetterboxRect(int32_t outputWidth, int32_t outputHeight);
// Draws the props into `output` once.
void DrawProps(Renderer& output);

}  // namespace engine
