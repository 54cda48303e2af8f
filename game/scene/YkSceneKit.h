// The small kit every scene builder composes with: boxes placed from their parent's centre,
// pictures of content/art by name, texts in the game's ink, buttons, and the shared colours.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace K7v::Yolkara::SceneKit {

constexpr engine::Color Backdrop{0.11f, 0.09f, 0.16f, 1.0f};
constexpr engine::Color Panel{0.20f, 0.17f, 0.28f, 0.95f};
constexpr engine::Color Gauge{1.0f, 0.67f, 0.05f, 1.0f};
constexpr engine::Color GaugeShadow{1.0f, 0.25f, 0.03f, 1.0f};
constexpr engine::Color Ink{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color Yolk{1.0f, 0.82f, 0.25f, 1.0f};
constexpr engine::Color Shade{0.0f, 0.0f, 0.0f, 0.55f};
constexpr engine::Color Clear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr int32_t TextSize = 48;
constexpr int32_t BigTextSize = 160;

// A box at (x, y) from the parent's centre, w × h in reference pixels.
engine::SceneObject* Box(const char* name, engine::SceneObject* parent, float x, float y, float w, float h);
// A box that fills its parent.
engine::SceneObject* Full(const char* name, engine::SceneObject* parent);

engine::Image* AddImage(engine::SceneObject* obj, engine::Color color, bool raycast = false);
engine::Text* AddText(engine::SceneObject* obj, std::string text, int32_t size = TextSize);

// A picture of content/art/<folder>/<name>; a missing one is logged and the box stays plain.
engine::SpritePtr Art(const std::string& name);
// The same picture nine-sliced with an even border, so frames keep their corners at any size.
engine::SpritePtr SlicedArt(const std::string& name, float border);
engine::Image* AddArt(engine::SceneObject* obj, const std::string& name, bool raycast = false);
engine::Image* AddSlicedArt(engine::SceneObject* obj, const std::string& name, float border, bool raycast = false);
// A horizontally filled image, empty at first.
engine::Image* Filled(engine::SceneObject* obj, engine::Color color);

template <class F>
engine::Button* AddButton(engine::SceneObject* obj, F&& onClick) {
    auto* button = obj->AddComponent<engine::Button>();
    button->OnClick.AddListener(std::forward<F>(onClick));
    return button;
}

}  // namespace K7v::Yolkara::SceneKit
