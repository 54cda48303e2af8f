// Where the game finds its question cache, and loading it with a message a person can act on.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Texture.h"

namespace yolkara::app {

// $YK_QUESTION_CACHE, else assets/QuestionTable.bytes beside the program's bin/ folder.
std::filesystem::path DefaultQuestionCache();

// Reads the question cache `file` (the default when empty) and loads the question table from it.
// Returns the bytes as the asset the game root is given, or null with `error` naming the file
// when it is missing or no usable cache.
engine::TextAssetPtr LoadQuestionCache(const std::filesystem::path& file, std::string& error);

}  // namespace yolkara::app
