// Where the game finds its data (the question cache, the sound recipes, the art), and loading it
// with a message a person can act on. Everything is found from the program's own place, so an
// installed game can be moved as a whole: <prefix>/bin/yolkara reads <prefix>/share/yolkara.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Texture.h"

namespace yolkara::app {

// $YK_CONTENT_ROOT, else the data folder beside the program's folder (../share/yolkara); the build
// tree lays out the same folder, so a built and an installed game look in the same place.
std::filesystem::path GameDataFolder();

// $YK_QUESTION_CACHE, else QuestionTable.bytes in the data folder.
std::filesystem::path DefaultQuestionCache();

// Mounts the sounds and the art of `folder` for the engine; false with `error` naming the folder
// when it does not hold them.
bool MountGameContent(const std::filesystem::path& folder, std::string& error);

// Reads the question cache `file` (the default when empty) and loads the question table from it.
// Returns the bytes as the asset the game root is given, or null with `error` naming the file
// when it is missing or no usable cache.
engine::TextAssetPtr LoadQuestionCache(const std::filesystem::path& file, std::string& error);

}  // namespace yolkara::app
