// Where the game finds its question cache, and loading it with a message a person can act on.
#pragma once

#include <filesystem>
#include <string>

namespace yolkara::app {

// $YK_QUESTION_CACHE, else assets/QuestionTable.bytes beside the program's bin/ folder.
std::filesystem::path DefaultQuestionCache();

// Loads the question table from `file` (the default when empty). False with `error` naming the
// file when it is missing or no usable cache.
bool LoadQuestionCache(const std::filesystem::path& file, std::string& error);

}  // namespace yolkara::app
