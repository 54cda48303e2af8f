// PNG files decoded into engine textures (RGBA8, top row first).
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Texture.h"

namespace engine {

// The texture, named after the file's stem, or null with `error` saying why.
TexturePtr LoadPng(const std::filesystem::path& file, std::string* error = nullptr);

// The same texture with only the file's header read: its pixels are decoded when first read
// (drawn), so pictures a screen never shows cost neither decoding nor memory. A file that is not
// a PNG is refused at once; one that fails later to decode is logged and stays clear.
TexturePtr OpenPng(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
