// The running application: quit requests, launch arguments and the user's folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Application {
public:
    // Asks the main loop to end after this frame; components get OnApplicationQuit at once.
    static void Quit();
    static bool IsQuitting();

    static void SetArguments(std::vector<std::string> args);
    static const std::vector<std::string>& Arguments();

    // $XDG_DATA_HOME/yolkara (default ~/.local/share/yolkara); created on first use.
    static std::filesystem::path DataPath();
    // $XDG_CONFIG_HOME/yolkara (default ~/.config/yolkara); created on first use.
    static std::filesystem::path ConfigPath();
    // Overrides both folders (tests point them at a temporary directory).
    static void SetUserFolders(std::filesystem::path data, std::filesystem::path config);

    static const std::string& Name();
};

}  // namespace engine
