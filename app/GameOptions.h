// The game's command line: every option the game understands, described once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/CommandLine.h"

namespace yolkara::app {

struct GameOptions {
    bool Headless = false;
    std::optional<int64_t> Frames;
    std::optional<double> Seconds;
    std::optional<uint32_t> Seed;
    int32_t WindowWidth = 1280;
    int32_t WindowHeight = 720;
    bool Fullscreen = false;
};

void DescribeGameOptions(CommandLine& cli, GameOptions& options);

}  // namespace yolkara::app
