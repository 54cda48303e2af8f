// Mounting of the game's content folders.
#include "engine/assets/ContentFolders.h"

#include "engine/assets/AssetCatalog.h"
#include "engine/assets/Resources.h"

namespace engine {

// Mounts whichever of the two folders exist, then gives every resource under the effects path a
// catalogue address, which is why the sounds have to be mounted first.
size_t MountContent(const ContentPaths& paths) {
    size_t added = 0;
    std::error_code ec;
    if (std::filesystem::is_directory(paths.Sounds, ec)) added += Resources::AddFolder(paths.Sounds, "Sound/");
    if (std::filesystem::is_directory(paths.Art, ec)) added += Resources::AddFolder(paths.Art, "Art/");
    const std::string effects = "Sound/Etc/";
    // For example, "Sound/Etc/Start" gets the address "./Start".
    for (const std::string& path : Resources::Paths(effects))
        AssetCatalog::Add("./" + path.substr(effects.size()), path);
    return added;
}

}  // namespace engine
