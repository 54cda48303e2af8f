// SDL2 window lifetime and event pump.
#include "engine/platform/SdlWindow.h"

#include <SDL.h>

#include <chrono>

namespace engine {

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(const std::string& title, int32_t width, int32_t height, bool fullscreen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        _error = std::string("the video system could not start: ") + SDL_GetError();
        return false;
    }
    _videoInit = true;
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        _error = std::string("the window could not be opened: ") + SDL_GetError();
        return false;
    }
    return true;
}

void SdlWindow::Close() {
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (_videoInit) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        _videoInit = false;
    }
}

bool SdlWindow::PumpEvents() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) open = false;
                break;
            default:
                break;
        }
    }
    return open;
}

void SdlWindow::Size(int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    if (_window) SDL_GetWindowSize(_window, &width, &height);
}

double SdlWindow::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine
