// PNG files decoded into engine textures (RGBA8, top row first).
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Texture.h"

namespace engine {

// The texture, named after the file's stem, or null with `error` saying why.
TexturePtr LoadPng(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
