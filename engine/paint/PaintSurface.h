// A surface to draw on with the pointer: brush and eraser strokes on a texture. A stroke is
// begun, continued and ended at points in texture pixels (x right, y up from the bottom row,
// as UV rectangles count); each continuation draws a solid round-capped line from the last
// point, so a fast pointer still leaves an unbroken line.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Texture.h"
#include "engine/paint/PaintController.h"

namespace engine {

class PaintSurface : public Component {
public:
    // The texture painted on; one of TextureWidth × TextureHeight is made at creation when none
    // is set.
    const TexturePtr& GetTexture() const { return _texture; }
    void SetTexture(TexturePtr texture) { _texture = std::move(texture); }
    int32_t TextureWidth = 1024;
    int32_t TextureHeight = 600;

    Color BrushColor = Color::Black();
    // What clearing and erasing leave behind.
    Color ClearColor = Color::Clear();
    // Line width in pixels at brush size 1.
    float BrushScale = 64.0f;

    // This surface's own tool and size, used when the shared controller's settings do not apply.
    ePaintTool Tool = ePaintTool::Brush;
    float BrushSize = 0.15f;
    ePaintTool CurrentTool() const;
    float CurrentBrushSize() const;
    float BrushWidthPixels() const;

    void BeginStroke(Vector2 point);
    void ContinueStroke(Vector2 point);
    void EndStroke(Vector2 point);
    bool IsStroking() const { return _stroking; }

    // Forgets the stroke in progress, so the next point starts afresh rather than joining it.
    void ResetDrawingStates();
    // Fills the texture with ClearColor.
    void ClearTexture();
    // Hands the current pixels to whatever shows the texture.
    void Render();

protected:
    void Awake() override;

private:
    void PaintSegment(Vector2 from, Vector2 to);

    TexturePtr _texture;
    Vector2 _last;
    bool _stroking = false;
};

}  // namespace engine
