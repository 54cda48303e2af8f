// The note pad as the pupil sees it: a yolk clipboard of squared paper that rises from the bottom
// of the stage screen, with its pencil, eraser, brush size, clear-all, lower/raise and close.
#pragma once

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkNotePadArt {
public:
    // Brush line width in paper pixels at brush size 1; the paper's texture is one pixel per
    // canvas unit, so the preview dot of that size scaled by the brush size is the line drawn.
    static constexpr float BrushScale = 64.0f;

    // Builds the pad, hidden, as the last child of `canvas` so it covers the stage screen.
    static engine::SceneObject* Build(engine::SceneObject* canvas);
};

}  // namespace K7v::Yolkara
