// Materials of the prop renderers: a main texture and named colour properties ("_Color",
// "_OutlineColor", ...). A builder may set one material on several renderers; each renderer's
// GetMaterial() then gives it a copy of its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Texture.h"

namespace engine {

class Material {
public:
    static constexpr const char* ColorProperty = "_Color";

    explicit Material(std::string name = {});

    const std::string& Name() const { return _name; }
    const TexturePtr& MainTexture() const { return _mainTexture; }
    void SetMainTexture(TexturePtr texture) { _mainTexture = std::move(texture); }

    bool HasProperty(std::string_view name) const;
    // An unknown property reads as transparent black.
    engine::Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, engine::Color color);
    // "_Color", white unless set otherwise; it tints what the material draws.
    engine::Color Color() const { return GetColor(ColorProperty); }
    void SetColor(engine::Color color) { SetColor(ColorProperty, color); }

private:
    std::string _name;
    TexturePtr _mainTexture;
    std::map<std::string, engine::Color, std::less<>> _colors;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
