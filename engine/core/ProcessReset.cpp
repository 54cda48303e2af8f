// The reset hook registry.
#include "engine/core/ProcessReset.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Keeps named hooks in a process-wide list and runs them in the order they were registered. The
// mutex covers the list alone: RunAll copies it under the lock and calls the hooks after releasing
// it.
struct Entry {
    std::string name;
    ProcessReset::Hook hook;
};
struct Hooks {
    std::mutex mutex;
    std::vector<Entry> entries;
};
// Created on first use, because static initialisers in other files register here in no fixed
// order.
Hooks& H() {
    static Hooks hooks;
    return hooks;
}
}  // namespace

bool ProcessReset::Register(std::string name, Hook hook) {
    std::lock_guard lock(H().mutex);
    auto& entries = H().entries;
    const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    // The first hook under a name stays; a later one is dropped, yet the caller still gets true.
    if (!known) entries.push_back({std::move(name), hook});
    return true;
}

void ProcessReset::RunAll() {
    if (Engine::HasCurrent()) throw std::logic_error("Process state cannot be reset while an engine exists.");
    std::vector<Entry> entries;
    {
        std::lock_guard lock(H().mutex);
        entries = H().entries;
    }
    // A copy: a hook may touch state whose first use registers another hook.
    for (const Entry& entry : entries) entry.hook();
}

std::vector<std::string> ProcessReset::Names() {
    std::lock_guard lock(H().mutex);
    std::vector<std::string> names;
    for (const Entry& e : H().entries) names.push_back(e.name);
    return names;
}

}  // namespace engine
