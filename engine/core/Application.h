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

    // $XDG_DATA_HOME/<name> (default ~/.local/share/<name>); created on first use.
    static std::filesystem::path DataPath();
    // $XDG_CONFIG_HOME/<name> (default ~/.config/<name>); created on first use.
    static std::filesystem::path ConfigPath();
    // Overrides both folders (tests point them at a temporary directory).
    static void SetUserFolders(std::filesystem::path data, std::filesystem::path config);

    // The program's name, handed over by its main() before the folders are asked for; until then
    // the file name of the running program.
    static void SetName(std::string name);
    static const std::string& Name();
};

}  // namespace engine
