// The game: parses the command line, builds the engine and runs it in a window or headless.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameOptions.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlWindow.h"

namespace {

constexpr double FixedStep = 1.0 / 60.0;
// A stalled window (dragged, minimised) must not hand the game one enormous frame.
constexpr double MaxRealStep = 0.1;

void BuildGameScene() {
    // The game's screens arrive with the game root; until then the scene holds its root alone.
    engine::CreateObject("Yolkara");
}

int64_t FrameLimit(const yolkara::app::GameOptions& o) {
    if (o.Frames) return *o.Frames;
    if (o.Seconds) return static_cast<int64_t>(*o.Seconds / FixedStep + 0.5);
    return -1;
}

int RunHeadless(engine::Engine& engine, const yolkara::app::GameOptions& o) {
    const int64_t limit = FrameLimit(o);
    for (int64_t frame = 0; (limit < 0 || frame < limit) && !engine.QuitRequested(); ++frame) engine.Tick(FixedStep);
    return 0;
}

int RunWindow(engine::Engine& engine, const yolkara::app::GameOptions& o) {
    engine::SdlWindow window;
    if (!window.Open("Yolkara", o.WindowWidth, o.WindowHeight, o.Fullscreen)) {
        std::fprintf(stderr, "yolkara: %s\n", window.Error().c_str());
        std::fprintf(stderr, "yolkara: to play without a screen, use --headless\n");
        return 1;
    }
    const int64_t limit = FrameLimit(o);
    double last = engine::SdlWindow::Now();
    for (int64_t frame = 0; (limit < 0 || frame < limit) && !engine.QuitRequested(); ++frame) {
        if (!window.PumpEvents()) break;
        const double now = engine::SdlWindow::Now();
        double dt = now - last;
        last = now;
        if (dt > MaxRealStep) dt = MaxRealStep;
        engine.Tick(dt);
        SDL_Delay(1);
    }
    window.Close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    yolkara::app::GameOptions options;
    yolkara::app::CommandLine cli("yolkara", "Yolkara: arithmetic practice for pupils of grades 3 to 6.");
    yolkara::app::DescribeGameOptions(cli, options);
    if (!cli.Parse(args)) {
        std::fprintf(stderr, "yolkara: %s\nTry 'yolkara --help' for the options.\n", cli.Error().c_str());
        return 2;
    }
    if (cli.HelpRequested()) {
        std::fputs(cli.Usage().c_str(), stdout);
        return 0;
    }
    engine::Application::SetArguments(args);

    engine::Engine engine(engine::EngineOptions{options.Seed.value_or(0), options.Headless});
    engine.RegisterScene("Game", BuildGameScene);
    engine.LoadScene("Game");
    return options.Headless ? RunHeadless(engine, options) : RunWindow(engine, options);
}
