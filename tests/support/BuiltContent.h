// Where a test finds the game's content: the sound recipes of the source tree and the art the
// build rasterised. Only tests know these places; the programs are told theirs at start-up.
#pragma once

#include <filesystem>

#include "engine/assets/ContentFolders.h"

namespace yktest {

inline engine::ContentPaths BuiltContent() {
    return {std::filesystem::path(YK_SOURCE_DIR) / "content/sounds",
            std::filesystem::path(YK_BINARY_DIR) / "resources/Art"};
}

}  // namespace yktest
