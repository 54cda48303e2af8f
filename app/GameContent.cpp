// Locating the game's data, mounting its content and loading the question cache.
#include "app/GameContent.h"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <system_error>
#include <vector>

#include "engine/assets/ContentFolders.h"
#include "engine/data/FileBytes.h"
#include "game/content/KDataInfoManager.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/content/YkNetData_Quiz.h"

namespace yolkara::app {

// Paths fall back from an environment variable to a place worked out from the running executable,
// and that default folder also supplies the default question cache. Failures in mounting or
// loading come back as false or null, with the text in `error`. Loading a cache runs in three
// steps: read the bytes, build the shared question tables from them, then check those tables
// against the stage catalogue. The last step needs the tables of the second, so the order is
// fixed.
std::filesystem::path GameDataFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("YK_CONTENT_ROOT"); env && *env) return env;
    std::error_code ec;
    // With `ec` a failed lookup does not throw; the current directory then stands in for the
    // program's folder.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // YK_DATA_FROM_BIN is the install's data folder relative to its bin folder (../share/yolkara).
    const std::filesystem::path bin = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    // Folds the ".." by text alone: /opt/game/bin with ../share/yolkara becomes
    // /opt/game/share/yolkara.
    return (bin / YK_DATA_FROM_BIN).lexically_normal();
}

std::filesystem::path DefaultQuestionCache() {
    if (const char* env = std::getenv("YK_QUESTION_CACHE"); env && *env) return env;
    return GameDataFolder() / "QuestionTable.bytes";
}

bool MountGameContent(const std::filesystem::path& folder, std::string& error) {
    const engine::ContentPaths paths = engine::ContentPaths::Under(folder);
    std::error_code ec;
    // Both folders are checked before anything is mounted, so a refusal mounts neither.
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
    auto asset = std::make_shared<engine::TextAsset>();
    asset->Name = file.filename().string();
    try {
        // The size limit goes into the read itself, so an endless source such as /dev/zero is
        // refused.
        const std::string bytes = engine::ReadFileBytes(file, K7v::KDataInfoManager::MaxCacheBytes);
        asset->Bytes.assign(bytes.begin(), bytes.end());
    } catch (const engine::FileReadError& e) {
        error = "the question cache " + std::string(e.what());
        if (e.Fault() == engine::eFileReadFault::Missing)
            error +=
                "; build it (cmake --build --preset release --target question_cache) or make one with "
                "yolkara-import";
        return nullptr;
    } catch (const std::bad_alloc&) {
        error = "the question cache " + file.string() + " cannot be read: out of memory";
        return nullptr;
    }
    try {
        // The view borrows the asset's bytes, so they must stay in place during the call.
        K7v::Yolkara::YkDataInfoManager::LoadAll(
            std::string_view(reinterpret_cast<const char*>(asset->Bytes.data()), asset->Bytes.size()), file.string());
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so it has to be caught first to get a message with
        // the file in it.
        error = "the question cache " + file.string() + " cannot be loaded: out of memory";
        return nullptr;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    // A stage whose boards would run out of questions must not reach a pupil.
    const std::vector<std::string> shortStages = K7v::Yolkara::YkNetData_Quiz::ShortStages(
        K7v::Yolkara::YkNetDataCenter::Catalogue(), K7v::Yolkara::YkDataInfoManager::QuestionDatas());
    if (!shortStages.empty()) {
        error = "the question cache " + file.string() + " holds too few questions for the boards of " +
                std::to_string(shortStages.size()) + (shortStages.size() == 1 ? " stage" : " stages") +
                "; import a workbook that stocks every stage:";
        for (const std::string& stage : shortStages) error += "\n  " + stage;
        return nullptr;
    }
    return asset;
}

}  // namespace yolkara::app
