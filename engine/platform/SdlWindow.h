// The desktop window: an SDL2 window that can be resized or made full screen, with the events
// that close it (the window's close button, Escape).
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace engine {

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False with Error() when the video system or the window could not be made.
    bool Open(const std::string& title, int32_t width, int32_t height, bool fullscreen);
    void Close();
    bool IsOpen() const { return _window != nullptr; }
    const std::string& Error() const { return _error; }

    // Handles pending events; false once the pupil closed the window or pressed Escape.
    bool PumpEvents();
    void Size(int32_t& width, int32_t& height) const;
    SDL_Window* Native() const { return _window; }

    // Seconds on a steady clock, for feeding real time to the engine.
    static double Now();

private:
    SDL_Window* _window = nullptr;
    bool _videoInit = false;
    std::string _error;
};

}  // namespace engine
