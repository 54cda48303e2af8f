// Process-wide state put back as a fresh process holds it.
//
// A registry, a singleton, a cache or a static flag outlives every scene, so two runs in one
// process would see each other's leftovers. Each holder registers its own reset beside the
// state it holds, and whoever needs a fresh start (the test runner, between tests) calls RunAll
// without knowing what state there is. Hooks run on the main thread with no engine alive.
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {

class ProcessReset {
public:
    using Hook = std::function<void()>;

    // Returns true, so that it can initialise a constant beside the state:
    //     const bool s_resetRegistered = engine::ProcessReset::Register("Screen size", [] { ... });
    // A hook registered twice under one name runs once.
    static bool Register(std::string name, Hook hook);

    // A reset that puts these variables back to the values they hold now: registered beside
    // their definitions, that is the value a fresh process starts with.
    template <class... T>
    static bool RegisterInitial(std::string name, T&... state) {
        return Register(std::move(name),
                        [&state..., initial = std::make_tuple(state...)] { std::tie(state...) = initial; });
    }

    // Runs every hook. A hook resets only its own state and calls nothing that could touch
    // another's, so their order (that of static initialisation) does not matter. Refused while
    // an engine exists: its objects would be left pointing at the reset state.
    static void RunAll();

    static std::vector<std::string> Names();
};

}  // namespace engine
