// A UI picture straight from a texture, showing the part of it given by a UV rectangle (a
// scrolling banner moves the rectangle; the note pad shows its paint texture).
#pragma once

#include "engine/core/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
public:
    const TexturePtr& GetTexture() const { return _texture; }
    void SetTexture(TexturePtr texture) { _texture = std::move(texture); }
    // Fractions of the texture, v up; values past 1 repeat only where the backend wraps.
    Rect UvRect() const { return _uvRect; }
    void SetUvRect(Rect uv) { _uvRect = uv; }

    void Draw(DrawContext& context) override;
    void Prepare(DrawContext& context, std::vector<TexturePtr>& pictures) override;

private:
    TexturePtr _texture;
    Rect _uvRect{0, 0, 1, 1};
};

}  // namespace engine
