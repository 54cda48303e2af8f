// Drawing the prop quads through the UI's renderer.
#include "engine/props/PropRenderPass.h"

#include <algorithm>
#include <vector>

#include "engine/props/Camera.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Renderer.h"
#include "engine/ui/UiRenderSystem.h"

namespace engine {

// Fits the UI's reference area into the output and draws the sorted prop quads there as a render
// pass. DrawProps gives the camera that area before collecting, as the corners are projected
// through it.
Rect LetterboxRect(int32_t outputWidth, int32_t outputHeight) {
    const Vector2 reference = Canvas::ReferenceResolution;
    const float w = static_cast<float>(std::max(outputWidth, 1));
    const float h = static_cast<float>(std::max(outputHeight, 1));
    // The smaller ratio makes both sides fit: 960 x 1080 against 1920 x 1080 gives 0.5, hence 960
    // x 540.
    const float scale = std::min(w / reference.x, h / reference.y);
    const Vector2 size = reference * scale;
    return {(w - size.x) * 0.5f, (h - size.y) * 0.5f, size.x, size.y};
}

void DrawProps(Renderer& output) {
    // Kept between frames so that drawing reuses its room.
    static std::vector<PropQuad> s_quads;
    const Rect area = LetterboxRect(output.Width(), output.Height());
    Camera::SetScreenRect(area);
    const Camera* camera = Camera::Main();
    if (!camera) return;
    CollectPropQuads(*camera, s_quads);
    output.SetClip(area);
    for (const PropQuad& q : s_quads) output.DrawQuad(q.Texture, q.Corners, q.Uv, q.Tint);
    // Lifted again so that later drawing is not cut to this area.
    output.SetClip(std::nullopt);
    // Releases the quads' texture references but keeps the vector's capacity.
    s_quads.clear();
}

int32_t InstallPropRenderPass(int32_t sortingOrder) {
    return UiRenderSystem::Current().AddRenderPass(sortingOrder, [](Renderer& output) { DrawProps(output); });
}

}  // namespace engine
