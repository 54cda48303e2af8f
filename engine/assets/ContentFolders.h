// The game's built-in content: the sound recipes (mounted under "Sound/") and the art
// rasterised at build time (under "Art/"), with a catalogue address "./<name>" for every effect
// under "Sound/Etc/" so that effects load through the catalogue too.
// The engine knows no place of its own for them: the program hands over where its content lies.
#pragma once

#include <filesystem>

namespace engine {

struct ContentPaths {
    std::filesystem::path Sounds;  // the folder of .sound recipes
    std::filesystem::path Art;     // the folder of rasterised .png files

    // The layout of an installed data folder: <root>/sounds and <root>/Art.
    static ContentPaths Under(const std::filesystem::path& root) { return {root / "sounds", root / "Art"}; }
};

// Registers what the folders hold; returns how many resource entries that made. A folder that
// does not exist adds nothing.
size_t MountContent(const ContentPaths& paths);

}  // namespace engine
