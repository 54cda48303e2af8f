// SDL2 window lifetime and the event pump into the UI event system.
#include "engine/platform/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

namespace engine {

SdlWindow::~SdlWindow() {
    Close();
}

// Returns false with the reason in _error. A width or height of zero or less asks for a size
// chosen from the display.
bool SdlWindow::Open(const std::string& title, int32_t width, int32_t height, bool fullscreen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        _error = std::string("the video system could not start: ") + SDL_GetError();
        return false;
    }
    // Set before the driver check so that Close on that early return also undoes the SDL start
    // made above.
    _videoInit = true;
    // Without a display SDL falls back to a driver that draws nowhere: a window there would run
    // unseen for ever. Those drivers serve only when asked for by name (tests, headless tools).
    const char* driver = SDL_GetCurrentVideoDriver();
    // An empty variable counts as not asked for, so the fallback driver is still turned down then.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0) &&
        !(asked && *asked)) {
        _error = "no display was found to open a window on";
        Close();
        return false;
    }
    // Keeps SDL from making touch events out of mouse events, which would deliver one click both
    // as pointer -1 and as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // With high DPI allowed, the window size and the renderer's pixel size can differ, which is
    // why positions are scaled between the two elsewhere.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // One unusable dimension replaces both, since the fitted size keeps a fixed shape.
    if (width <= 0 || height <= 0) {
        SDL_Rect area{0, 0, 1280, 720};
        // Taskbars and docks left out; a display that cannot say keeps a small window.
        if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) area = {0, 0, 1280, 720};
        FitToArea(area.w, area.h, width, height);
    }
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        _error = std::string("the window could not be opened: ") + SDL_GetError();
        return false;
    }
    // Text input runs only while a text field is selected, so keys do not open the input method.
    SDL_StopTextInput();
    _textInput = false;
    return true;
}

// Finds the largest 16:9 size within nine tenths of the area. For 1920 by 1040 the limits are 1728
// and 936; 936 * 16 / 9 is 1664, the smaller width, giving 1664 by 936.
void SdlWindow::FitToArea(int32_t areaWidth, int32_t areaHeight, int32_t& width, int32_t& height) {
    const double w = areaWidth * 0.9;
    const double h = areaHeight * 0.9;
    const double fit = std::min(w, h * 16.0 / 9.0);
    // Halving, truncating and doubling makes both sides even, at least 2: a fit of 900 gives a
    // height of 506.25, which becomes 506.
    width = std::max(2, static_cast<int32_t>(fit / 2.0) * 2);
    height = std::max(2, static_cast<int32_t>(fit * 9.0 / 16.0 / 2.0) * 2);
}

// The window goes before the subsystem it depends on. Clearing both members makes a second call do
// nothing, so the destructor can follow an explicit Close.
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

// Turns window coordinates, with y down from the top, into Screen coordinates with y up from the
// bottom. In an 800 by 600 window over a 1600 by 1200 Screen, (200, 150) becomes (400, 900).
Vector2 SdlWindow::ToScreen(float x, float y) const {
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    // A window size of zero is taken as 1 to avoid dividing by zero.
    const float sx = static_cast<float>(Screen::Width()) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(Screen::Height()) / static_cast<float>(wh > 0 ? wh : 1);
    return {x * sx, static_cast<float>(Screen::Height()) - y * sy};
}

// Maps SDL's finger ids to small pointer numbers that stay the same while the finger is down.
// After a release the number is free again: if 0 lifts while 1 stays down, the next finger gets 0.
int32_t SdlWindow::FingerIndex(int64_t fingerId, bool release) {
    auto it = _fingers.find(fingerId);
    int32_t index = 0;
    if (it != _fingers.end()) {
        index = it->second;
    } else {
        // The lowest free index, so the first finger down is pointer 0.
        for (bool taken = true; taken; ++index) {
            taken = false;
            for (auto& [id, i] : _fingers) taken = taken || i == index;
            // Leaving here skips the loop's ++index, which would otherwise hand out a number one
            // too high.
            if (!taken) break;
        }
        _fingers[fingerId] = index;
    }
    if (release) _fingers.erase(fingerId);
    return index;
}

// Compares what the UI wants with _textInput and calls SDL only when they differ.
void SdlWindow::SyncTextInput() {
    if (!Engine::HasCurrent()) return;
    EventSystem& events = EventSystem::Current();
    const bool wanted = events.WantsTextInput();
    if (wanted && !_textInput) {
        const Rect area = events.TextInputArea();
        int ww = 1;
        int wh = 1;
        SDL_GetWindowSize(_window, &ww, &wh);
        // The inverse of the scaling in ToScreen, from Screen units back to window units.
        const float kx = static_cast<float>(ww) / static_cast<float>(Screen::Width());
        const float ky = static_cast<float>(wh) / static_cast<float>(Screen::Height());
        // SDL wants the top left corner with y down, so the top edge, YMax, is the one flipped.
        // With a Screen height of 1200, a window height of 600 and YMax at 300, y is 450.
        SDL_Rect r{static_cast<int>(area.x * kx),
                   static_cast<int>((static_cast<float>(Screen::Height()) - area.YMax()) * ky),
                   static_cast<int>(area.width * kx), static_cast<int>(area.height * ky)};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
        _textInput = true;
    } else if (!wanted && _textInput) {
        SDL_StopTextInput();
        _textInput = false;
    }
}

// Drains the queue and returns false once the program should end. Without a current Engine, UI
// input is dropped, but closing and resizing still work.
bool SdlWindow::PumpEvents() {
    // Runs before polling, so a field selected by an event below starts text input on the next
    // call.
    SyncTextInput();
    EventSystem* events = Engine::HasCurrent() ? &EventSystem::Current() : nullptr;
    const int sw = Screen::Width();
    const int sh = Screen::Height();
    SDL_Event event;
    bool open = true;
    // The close button brings a window close and a quit together: one request, asked once.
    int asked = -1;
    const auto stays = [&] {
        if (asked < 0) asked = CloseAsked() ? 1 : 0;
        return asked == 1;
    };
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                open = open && stays();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = open && stays();
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    if (SDL_Renderer* r = SDL_GetRenderer(_window)) {
                        // The canvases lay out for the new size before this frame's input.
                        int w = 0;
                        int h = 0;
                        // Takes the renderer's output size in pixels, not the window size carried
                        // by the event.
                        if (SDL_GetRendererOutputSize(r, &w, &h) == 0) Screen::SetSize(w, h);
                    }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive on their own; the mouse events SDL makes from them would double them.
                if (!events || event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                // The mouse is pointer -1, which cannot clash with fingers because FingerIndex
                // counts from 0.
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    events->PointerDown(
                        -1, ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
                else
                    events->PointerUp(-1,
                                      ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (events && event.motion.which != SDL_TOUCH_MOUSEID)
                    events->PointerMove(
                        -1, ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
                break;
            case SDL_MOUSEWHEEL:
                if (events) events->Scroll(event.wheel.preciseY);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!events) break;
                // Finger positions come as fractions of the window with y down, so they are scaled
                // directly instead of through ToScreen.
                const Vector2 p{event.tfinger.x * static_cast<float>(sw),
                                (1.0f - event.tfinger.y) * static_cast<float>(sh)};
                // On a release the map entry is already gone here, but the returned number still
                // serves the PointerUp below.
                const int32_t id = FingerIndex(event.tfinger.fingerId, event.type == SDL_FINGERUP);
                if (event.type == SDL_FINGERDOWN) events->PointerDown(id, p);
                if (event.type == SDL_FINGERMOTION) events->PointerMove(id, p);
                if (event.type == SDL_FINGERUP) events->PointerUp(id, p);
                break;
            }
            case SDL_TEXTINPUT:
                // Typed characters arrive here; the key cases below pass on only editing and
                // navigation keys.
                if (events) events->TextInput(event.text.text);
                break;
            case SDL_TEXTEDITING:
                if (events) events->TextComposition(event.edit.text);
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode k = event.key.keysym.sym;
                // Where the window system leaves Alt+F4 to the program, it quits as it would there.
                if (k == SDLK_F4 && (event.key.keysym.mod & KMOD_ALT) != 0) {
                    // Set directly, so OnClose is not consulted.
                    open = false;
                    break;
                }
                if (k == SDLK_ESCAPE && !_textInput) {
                    // OnEscape returning true keeps the window open; false, or no handler, ends
                    // the program.
                    if (!OnEscape || !OnEscape()) open = false;
                    break;
                }
                if (!events) break;
                switch (k) {
                    case SDLK_BACKSPACE:
                        events->KeyDown(eKey::Backspace);
                        break;
                    case SDLK_DELETE:
                        events->KeyDown(eKey::Delete);
                        break;
                    case SDLK_LEFT:
                        events->KeyDown(eKey::Left);
                        break;
                    case SDLK_RIGHT:
                        events->KeyDown(eKey::Right);
                        break;
                    case SDLK_HOME:
                        events->KeyDown(eKey::Home);
                        break;
                    case SDLK_END:
                        events->KeyDown(eKey::End);
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        events->KeyDown(eKey::Return);
                        break;
                    // Reached only while text input runs, because otherwise Escape was handled
                    // above.
                    case SDLK_ESCAPE:
                        events->KeyDown(eKey::Escape);
                        break;
                    default:
                        break;
                }
                break;
            }
            default:
                break;
        }
    }
    return open;
}

// A close with Alt held is Alt+F4 turned into a close request by the window system: at once.
bool SdlWindow::CloseAsked() {
    if ((SDL_GetModState() & KMOD_ALT) != 0) return false;
    // True means stay open. Without a handler the close goes through.
    return OnClose && OnClose();
}

bool SdlWindow::IsShown() const {
    if (!_window) return false;
    const Uint32 flags = SDL_GetWindowFlags(_window);
    // A minimized window can still carry the shown flag, so both tests are needed.
    return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

// Gives window units, not pixels, and 0 by 0 when there is no window.
void SdlWindow::Size(int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    if (_window) SDL_GetWindowSize(_window, &width, &height);
}

double SdlWindow::Now() {
    using namespace std::chrono;
    // A steady clock never runs backwards, but its starting point is arbitrary: only differences
    // between two calls mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine
