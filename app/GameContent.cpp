// Locating and loading the question cache.
#include "app/GameContent.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "game/content/KDataInfoManager.h"
#include "game/content/YkDataInfoManager.h"

namespace yolkara::app {

std::filesystem::path DefaultQuestionCache() {
    if (const char* env = std::getenv("YK_QUESTION_CACHE"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().parent_path() / "assets" / "QuestionTable.bytes";
    return std::filesystem::path("assets") / "QuestionTable.bytes";
}

bool LoadQuestionCache(const std::filesystem::path& requested, std::string& error) {
    const std::filesystem::path file = requested.empty() ? DefaultQuestionCache() : requested;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "the question cache " + file.string() +
                " is missing; build it (cmake --build --preset release --target question_cache) or make one with "
                "yolkara-import";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        K7v::Yolkara::YkDataInfoManager::LoadAll(bytes, file.string());
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace yolkara::app
