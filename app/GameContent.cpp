// Locating the game's data, mounting its content and loading the question cache.
#include "app/GameContent.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/assets/ContentFolders.h"
#include "game/content/KDataInfoManager.h"
#include "game/content/YkDataInfoManager.h"

namespace yolkara::app {

std::filesystem::path GameDataFolder() {
    if (const char* env = std::getenv("YK_CONTENT_ROOT"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // YK_DATA_FROM_BIN is the install's data folder relative to its bin folder (../share/yolkara).
    const std::filesystem::path bin = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    return (bin / YK_DATA_FROM_BIN).lexically_normal();
}

std::filesystem::path DefaultQuestionCache() {
    if (const char* env = std::getenv("YK_QUESTION_CACHE"); env && *env) return env;
    return GameDataFolder() / "QuestionTable.bytes";
}

bool MountGameContent(const std::filesystem::path& folder, std::string& error) {
    const engine::ContentPaths paths = engine::ContentPaths::Under(folder);
    std::error_code ec;
    for (const auto& needed : {paths.Sounds, paths.Art}) {
        if (!std::filesystem::is_directory(needed, ec)) {
            error = "the game's content folder " + needed.string() +
                    " is missing; build the game (cmake --build --preset release) or install it (cmake --install)";
            return false;
        }
    }
    engine::MountContent(paths);
    return true;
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
