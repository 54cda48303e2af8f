// The quad entry point in terms of triangles, for backends without a faster path.
#include "engine/ui/Renderer.h"

namespace engine {

void Renderer::BeginFrameIn(Color clear, std::span<const Rect>) {
    BeginFrame(clear);
}

void Renderer::DrawQuad(const TexturePtr& texture, const Vector2 corners[4], Rect uv, Color color) {
    const UiVertex v[4] = {
        {corners[0], {uv.x, uv.y}, color},
        {corners[1], {uv.x, uv.YMax()}, color},
        {corners[2], {uv.XMax(), uv.YMax()}, color},
        {corners[3], {uv.XMax(), uv.y}, color},
    };
    static constexpr int32_t Indices[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(texture, v, Indices);
}

}  // namespace engine
