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

engine::TextAssetPtr LoadQuestionCache(const std::filesystem::path& requested, std::string& error) {
    const std::filesystem::path file = requested.empty() ? DefaultQuestionCache() : requested;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "the question cache " + file.string() +
                " is missing; build it (cmake --build --preset release --target question_cache) or make one with "
                "yolkara-import";
        return nullptr;
    }
    auto asset = std::make_shared<engine::TextAsset>();
    asset->Name = file.filename().string();
    asset->Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    try {
        K7v::Yolkara::YkDataInfoManager::LoadAll(
            std::string_view(reinterpret_cast<const char*>(asset->Bytes.data()), asset->Bytes.size()), file.string());
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return asset;
}

}  // namespace yolkara::app
