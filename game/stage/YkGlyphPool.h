// The board's glyph objects kept between faces: a face that changes hands its glyphs back, and
// the next face that needs the same glyph takes one set as its template makes it, so a board
// turn makes no scene objects once the pool holds what the stage's boards need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/content/YkQuizEnums.h"

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkGlyphPool {
public:
    static constexpr size_t FontCount = static_cast<size_t>(eFontType::Max);

    // A glyph of `font` made by `tmpl`, last child of `parent`, placed and sized as the template
    // makes it: a kept one when there is one, else a new copy.
    engine::SceneObject* Take(eFontType font, const engine::Template& tmpl, engine::SceneObject& parent);
    // Keeps a glyph that Take handed out, under `holder` (an inactive object), for a later Take.
    void Give(engine::SceneObject& glyph, eFontType font, engine::SceneObject& holder);
    // Makes copies until `count` glyphs of `font` are kept under `holder`.
    void Reserve(eFontType font, size_t count, const engine::Template& tmpl, engine::SceneObject& holder);
    // Kept glyphs of `font` that still exist.
    size_t SpareCount(eFontType font) const;

private:
    // What the template sets, read off the first copy: a kept glyph returns to it.
    struct Made {
        bool Known = false;
        engine::Vector2 AnchoredPosition;
        engine::Vector2 SizeDelta;
        engine::Vector3 Scale = engine::Vector3::One();
    };

    engine::SceneObject* make(size_t index, const engine::Template& tmpl, engine::SceneObject& parent);

    std::array<std::vector<engine::Ref<engine::SceneObject>>, FontCount> _spare;
    std::array<Made, FontCount> _made;
};

}  // namespace K7v::Yolkara
