// Raw image drawing.
#include "engine/ui/RawImage.h"

#include "engine/core/Transform.h"

namespace engine {

// Draws one quad over the object's rectangle and lists the texture it uses.
void RawImage::Draw(DrawContext& context) {
    const RectTransform* rt = GetRectTransform();
    if (!rt) return;
    EmitQuad(context, _texture, rt->GetRect(), _uvRect, DrawColor(context));
}

void RawImage::Prepare(DrawContext& context, std::vector<TexturePtr>& pictures) {
    (void)context;
    // Without a texture nothing is listed, yet Draw still emits the quad.
    if (_texture) pictures.push_back(_texture);
}

}  // namespace engine
