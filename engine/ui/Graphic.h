// The base of everything the UI draws (images, raw images, texts): a colour, whether the pointer
// can hit it, and the drawing of its quads into the renderer.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Texture.h"

namespace engine {

class Renderer;
class FontBackend;
class RectTransform;

// What a graphic needs while it is drawn: the output, the alpha of the canvas groups above it,
// the canvas's scale (texts rasterise at output size) and the clock (a caret blinks).
struct DrawContext {
    Renderer& Output;
    FontBackend* Fonts = nullptr;
    float Alpha = 1.0f;
    float Scale = 1.0f;
    double Time = 0.0;
};

class Graphic : public Component {
public:
    engine::Color Color() const { return _color; }
    virtual void SetColor(engine::Color color) { _color = color; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }
    // A colour multiplied over Color() by the state of a selectable (pressed, disabled) or a
    // toggle's mark; kept apart so tweens of Color() and state changes do not overwrite each other.
    engine::Color Tint() const { return _tint; }
    void SetTint(engine::Color tint) { _tint = tint; }

    RectTransform* GetRectTransform() const;
    // Whether the screen point falls on the drawn rectangle (rotation included).
    bool ContainsScreenPoint(Vector2 screenPoint) const;
    virtual void Draw(DrawContext& context) = 0;
    // Readies what drawing will need without drawing, for a graphic shown later: a text's
    // glyphs are rasterised, and the pictures it draws are added to `pictures` for the caller
    // to ready.
    virtual void Prepare(DrawContext& context, std::vector<TexturePtr>& pictures) { (void)context, (void)pictures; }

protected:
    // Colour with tint and inherited alpha applied.
    engine::Color DrawColor(const DrawContext& context) const;
    // Draws the part `local` of the rectangle (local units) with `uv` of the texture.
    void EmitQuad(DrawContext& context, const TexturePtr& texture, Rect local, Rect uv, engine::Color color) const;

private:
    engine::Color _color = engine::Color::White();
    engine::Color _tint = engine::Color::White();
    bool _raycastTarget = true;
};

}  // namespace engine
