// The desktop window: an SDL2 window that can be resized or made full screen. Its event pump
// feeds the UI event system (mouse, touch, wheel, keys, typed and composed text) and closes on
// the window's close button or Escape; it starts the input method while a text field is selected.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Math.h"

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

    // Handles pending events; false once the pupil closed the window or pressed Escape outside
    // a text field.
    bool PumpEvents();
    void Size(int32_t& width, int32_t& height) const;
    // Whether anything of the window can be seen: not hidden, not minimised. A window that
    // cannot be seen need not be drawn.
    bool IsShown() const;
    SDL_Window* Native() const { return _window; }

    // Asked first when Escape is pressed outside a text field: true when the game took the key
    // (it closed a popup), and the window stays open.
    std::function<bool()> OnEscape;

    // Seconds on a steady clock, for feeding real time to the engine.
    static double Now();

private:
    // Window coordinates (points, y down) to screen space (output pixels, y up).
    Vector2 ToScreen(float x, float y) const;
    int32_t FingerIndex(int64_t fingerId, bool release);
    void SyncTextInput();

    SDL_Window* _window = nullptr;
    bool _videoInit = false;
    bool _textInput = false;
    std::map<int64_t, int32_t> _fingers;
    std::string _error;
};

}  // namespace engine
