// Option table of the game.
#include "app/GameOptions.h"

#include <limits>

namespace yolkara::app {

void DescribeGameOptions(CommandLine& cli, GameOptions& o) {
    cli.Flag("headless", "run without a window, in fixed steps of 1/60 s", &o.Headless);
    cli.Option("frames", "N", "stop after N frames", [&o](const std::string& v) {
        int64_t n = 0;
        std::string e = CommandLine::ReadInt(v, 0, std::numeric_limits<int32_t>::max(), n);
        if (e.empty()) o.Frames = n;
        return e;
    });
    cli.Option("seconds", "S", "stop after S seconds of game time", [&o](const std::string& v) {
        double s = 0;
        std::string e = CommandLine::ReadDouble(v, 0.0, 1e7, s);
        if (e.empty()) o.Seconds = s;
        return e;
    });
    cli.Option("seed", "N", "seed the shared random source, for a repeatable run", [&o](const std::string& v) {
        int64_t n = 0;
        std::string e = CommandLine::ReadInt(v, 1, std::numeric_limits<uint32_t>::max(), n);
        if (e.empty()) o.Seed = static_cast<uint32_t>(n);
        return e;
    });
    cli.Option("window", "WxH", "size of the window (default 1280x720)", [&o](const std::string& v) {
        const size_t x = v.find('x');
        if (x == std::string::npos) return std::string("expected WIDTHxHEIGHT, for example 1024x768");
        int64_t w = 0;
        int64_t h = 0;
        std::string e = CommandLine::ReadInt(v.substr(0, x), 320, 16384, w);
        if (e.empty()) e = CommandLine::ReadInt(v.substr(x + 1), 240, 16384, h);
        if (!e.empty()) return e;
        o.WindowWidth = static_cast<int32_t>(w);
        o.WindowHeight = static_cast<int32_t>(h);
        return std::string();
    });
    cli.Flag("fullscreen", "open the window full screen", &o.Fullscreen);
    cli.Option("screenshot", "FILE", "write a PNG of the frame at the time given by --at (repeatable)",
               [&o](const std::string& v) {
                   if (v.empty()) return std::string("expected a file name");
                   o.Screenshots.push_back({v, 0.0});
                   return std::string();
               });
    cli.Option("at", "SECONDS", "game time of the screenshot before it (default 0: the first frame)",
               [&o](const std::string& v) {
                   if (o.Screenshots.empty()) return std::string("--at follows a --screenshot FILE");
                   double s = 0;
                   std::string e = CommandLine::ReadDouble(v, 0.0, 1e7, s);
                   if (e.empty()) o.Screenshots.back().At = s;
                   return e;
               });
    cli.Option("demo", "NAME", "show an engine demo instead of the game (ui)", [&o](const std::string& v) {
        if (v != "ui") return std::string("the only demo is 'ui'");
        o.Demo = v;
        return std::string();
    });
}

}  // namespace yolkara::app
