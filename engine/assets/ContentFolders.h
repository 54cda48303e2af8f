// The game's built-in content: the sound recipes (mounted under "Sound/") and the art
// rasterised at build time (under "Art/"), with a catalogue address "./<name>" for every effect
// under "Sound/Etc/" so that effects load through the catalogue too.
#pragma once

#include <filesystem>

namespace engine {

struct ContentPaths {
    std::filesystem::path Sounds;  // the folder of .sound recipes
    std::filesystem::path Art;     // the folder of rasterised .png files
};

// The source tree's content/sounds and the build's resources/Art, unless the environment
// variable YK_CONTENT_ROOT names a folder holding "sounds" and "Art".
ContentPaths DefaultContentPaths();
// Registers what the folders hold; returns how many resource entries that made.
size_t MountContent(const ContentPaths& paths = DefaultContentPaths());

}  // namespace engine
