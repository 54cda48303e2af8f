// The game's command line: every option the game understands, described once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace yolkara::app {

struct Screenshot {
    std::string File;
    double At = 0.0;  // seconds of game time
};

struct GameOptions {
    bool Headless = false;
    std::optional<int64_t> Frames;
    std::optional<double> Seconds;
    std::optional<uint32_t> Seed;
    int32_t WindowWidth = 1280;
    int32_t WindowHeight = 720;
    bool Fullscreen = false;
    // In the order given; each --at applies to the --screenshot before it.
    std::vector<Screenshot> Screenshots;
    std::string Demo;
};

void DescribeGameOptions(CommandLine& cli, GameOptions& options);

}  // namespace yolkara::app
