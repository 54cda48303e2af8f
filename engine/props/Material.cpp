// Material properties.
#include "engine/props/Material.h"

namespace engine {

// Keeps a material's colours in a map searched by string_view; the constructor stores white under
// ColorProperty, so that name has an entry from the start.
Material::Material(std::string name) : _name(std::move(name)) {
    _colors[ColorProperty] = Color::White();
}

bool Material::HasProperty(std::string_view name) const {
    return _colors.find(name) != _colors.end();
}

Color Material::GetColor(std::string_view name) const {
    auto it = _colors.find(name);
    return it == _colors.end() ? Color::Clear() : it->second;
}

void Material::SetColor(std::string_view name, engine::Color color) {
    auto it = _colors.find(name);
    // A key string is built for a new name only.
    if (it == _colors.end())
        _colors.emplace(std::string(name), color);
    else
        it->second = color;
}

}  // namespace engine
