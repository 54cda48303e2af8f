// Quit requests, arguments and XDG base directories.
#include "engine/core/Application.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"

namespace engine {

namespace {
// An empty name or path means it has not been worked out yet; the getters fill it in on first
// request and keep it.
struct AppState {
    std::string name;
    std::vector<std::string> args;
    std::filesystem::path data;
    std::filesystem::path config;
    bool quitting = false;
};
// The state is built on first call, so static initialisers in other source files can use it
// whatever order they run in.
AppState& S() {
    static AppState s;
    return s;
}

// A new run has no arguments and no quit request, and finds its folders from the environment again.
const bool s_resetRegistered = ProcessReset::Register("engine::Application", [] { S() = AppState{}; });

// An empty variable counts as unset, and without HOME the fallback hangs off the current
// directory. With HOME=/h, fallback .config and the name "game", the result is /h/.config/game.
std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    std::filesystem::path base;
    if (value && *value) {
        base = value;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / fallback;
    }
    return base / Application::Name();
}

// A failure to create the folder is not reported: the path comes back either way, and the caller
// finds out when it opens a file there.
std::filesystem::path Ensure(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}
}  // namespace

// The flag is set before the engine is told, so a component's OnApplicationQuit already sees
// IsQuitting() as true. With no engine, the flag alone records the request.
void Application::Quit() {
    S().quitting = true;
    if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}

bool Application::IsQuitting() {
    return S().quitting || (Engine::HasCurrent() && Engine::Current().QuitRequested());
}

void Application::SetArguments(std::vector<std::string> args) {
    S().args = std::move(args);
}
const std::vector<std::string>& Application::Arguments() {
    return S().args;
}

std::filesystem::path Application::DataPath() {
    if (S().data.empty()) S().data = XdgFolder("XDG_DATA_HOME", ".local/share");
    return Ensure(S().data);
}

std::filesystem::path Application::ConfigPath() {
    if (S().config.empty()) S().config = XdgFolder("XDG_CONFIG_HOME", ".config");
    return Ensure(S().config);
}

// These paths are used as given, without the program's name appended. An empty one sends the next
// request back to the environment.
void Application::SetUserFolders(std::filesystem::path data, std::filesystem::path config) {
    S().data = std::move(data);
    S().config = std::move(config);
}

void Application::SetName(std::string name) {
    S().name = std::move(name);
}

const std::string& Application::Name() {
    if (S().name.empty()) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        // If the link can't be read, the fixed word stands in, so the folder paths still end in a
        // name.
        S().name = !ec && !exe.filename().empty() ? exe.filename().string() : "application";
    }
    return S().name;
}

}  // namespace engine
