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

    // False with Error() when the video system or the window could not be made. A width or
    // height of 0 sizes the window to the display (FitToArea of its usable area).
    bool Open(const std::string& title, int32_t width, int32_t height, bool fullscreen);
    void Close();
    bool IsOpen() const { return _window != nullptr; }
    const std::string& Error() const { return _error; }

    // Handles pending events; false once the pupil closed the window (and OnClose let it close),
    // pressed Alt+F4, or pressed Escape outside a text field with nothing to close.
    bool PumpEvents();
    void Size(int32_t& width, int32_t& height) const;
    // Whether anything of the window can be seen: not hidden, not minimised. A window that
    // cannot be seen need not be drawn.
    bool IsShown() const;
    SDL_Window* Native() const { return _window; }

    // Asked first when Escape is pressed outside a text field: true when the game took the key
    // (it closed a popup), and the window stays open.
    std::function<bool()> OnEscape;
    // Asked first when the window's close button is pressed (or the system asks the program to
    // quit): true when the game took the request (it asks the pupil first), and the window stays
    // open. Alt+F4 is never asked about: it quits at once.
    std::function<bool()> OnClose;

    // The largest 16:9 window within nine tenths of a usable area, in even sizes.
    static void FitToArea(int32_t areaWidth, int32_t areaHeight, int32_t& width, int32_t& height);

    // Seconds on a steady clock, for feeding real time to the engine.
    static double Now();

private:
    // Window coordinates (points, y down) to screen space (output pixels, y up).
    Vector2 ToScreen(float x, float y) const;
    int32_t FingerIndex(int64_t fingerId, bool release);
    // True when the window stays open after a close request.
    bool CloseAsked();
    void SyncTextInput();

    SDL_Window* _window = nullptr;
    bool _videoInit = false;
    bool _textInput = false;
    std::map<int64_t, int32_t> _fingers;
    std::string _error;
};

}  // namespace engine
