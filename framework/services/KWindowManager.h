// The framework's window manager: the two screen canvases (windows on the base one, later
// content on the post one), the full-screen fade image and the choice of canvas for a piece of
// user interface; the windows, loaded from their templates on first use and kept in one list,
// shown and hidden on the base canvas; the fade around screen changes; the one message box.
//
// There is no window stack: windows are siblings under the base canvas, and opening one moves it
// to the end of its siblings so that it is drawn above the others.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/async/Routine.h"
#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KTypeName.h"
#include "framework/services/KAssetManager.h"
#include "framework/services/KSingleton.h"
#include "framework/services/KWindow_base.h"
#include "framework/utilities/KLogger.h"

namespace engine {
class RectTransform;
}

namespace K7v {

enum class eMessageBoxType : int32_t { None = 0, OK = 1, YESNO = 2 };
enum class eMessageBoxButton : int32_t { OK = 0, YES = 1, NO = 2 };

class KWindow_MessageBox;

class KWindowManager : public KSingleton<KWindowManager> {
public:
    // Set in the scene. The screens animate the fade image's alpha directly around a switch.
    engine::Ref<engine::Image> _fade_image;
    // Parent of every window; when not set in the scene, the canvas on the manager's own object.
    engine::Ref<engine::Canvas> BaseCanvas;
    // Drawn after the windows.
    engine::Ref<engine::Canvas> PostCanvas;

    // The event a message box fires on its object when it closes, with the button.
    static constexpr const char* CloseWindowEvent = "CloseWindow";

    // Makes rectTM a child of PostCanvas for canvasType 1 and of BaseCanvas for any other value.
    virtual void MoveToCanvas(engine::RectTransform* rectTM, int32_t canvasType);

    // ---- windows (T derives from KWindow_base and names itself with K7V_TYPE_NAME) ----
    template <class T>
    void OpenWindow(bool fullscreen = true) {
        engine::Forget(OpenWindowAsync<T>(0.0f, 0.0f, fullscreen), "OpenWindow");
    }
    template <class T>
    void OpenWindow(float x, float y) {
        engine::Forget(OpenWindowAsync<T>(x, y, false), "OpenWindow");
    }
    template <class T>
    engine::Task<engine::Ref<T>> OpenWindowAsync(bool fullscreen = true) {
        return OpenWindowAsync<T>(0.0f, 0.0f, fullscreen);
    }
    // Loads the window on first use, then shows it on top: stretched over the base canvas, or
    // at (x, y). None, after an error line, when its template cannot be made.
    template <class T>
    engine::Task<engine::Ref<T>> OpenWindowAsync(float x, float y, bool fullscreen = false) {
        engine::Ref<KWindowManager> self(this);
        engine::Ref<T> window(FindWindow<T>());
        if (!window) window = co_await LoadWindowAsync<T>();
        if (!window || !self) {
            KLogger::WriteError("[Error]Cant Found Window-{0}", KTypeName<T>::Name);
            co_return engine::Ref<T>();
        }
        self->Place(window.Get(), x, y, fullscreen);
        co_return window;
    }
    template <class T>
    bool IsOpend() const {
        const T* window = FindWindow<T>();
        return window && window->GetSceneObject()->ActiveSelf();
    }
    template <class T>
    void ToggleWindow(float x, float y) {
        engine::Forget(ToggleWindowAsync<T>(x, y), "ToggleWindow");
    }
    template <class T>
    engine::Task<void> ToggleWindowAsync(float x, float y) {
        if (IsOpend<T>()) {
            CloseWindow<T>(false);
            co_return;
        }
        co_await OpenWindowAsync<T>(x, y, false);
    }
    template <class T>
    void CloseWindow(bool destroy = true) {
        CloseWindow(FindWindow<T>(), destroy);
    }
    // Hides the window (it stays loaded), or with destroy removes and destroys it.
    void CloseWindow(KWindow_base* window, bool destroy = false);
    template <class T>
    T* FindWindow() const {
        for (const auto& w : _windows)
            if (T* t = dynamic_cast<T*>(w.Get())) return t;
        return nullptr;
    }
    // Looks once per frame until a T is loaded; it has no time limit.
    template <class T>
    engine::Task<engine::Ref<T>> FindWindowAsync() {
        engine::Ref<KWindowManager> self(this);
        while (self && !self->FindWindow<T>()) co_await engine::NextFrame{};
        co_return engine::Ref<T>(self ? self->FindWindow<T>() : nullptr);
    }
    void DestroyAllWindows();
    void CloseAllWindows();
    // The window's template address: T's GuiPath (KWindow_base's unless T declares its own),
    // T's class name and the template extension.
    template <class T>
    static std::string WindowAddress() {
        return T::GuiPath + std::string(KTypeName<T>::Name) + KWindow_base::TemplateExtension;
    }
    template <class T>
    engine::Task<engine::Ref<T>> LoadWindowAsync() {
        engine::Ref<KWindowManager> self(this);
        engine::Ref<T> window = co_await KAssetManager::InstantiateAsync<T>(
            WindowAddress<T>(), engine::Vector3::Zero(), engine::Quaternion::Identity(), nullptr, true);
        if (window && self) self->_windows.emplace_back(window.Get());
        co_return window;
    }
    const std::vector<engine::Ref<KWindow_base>>& Windows() const { return _windows; }

    // Fades the fade image in over duration, calls fun_next, waits 0.5 s and fades out again
    // (scaled time). A duration of 0 or less calls fun_next at once and fades nothing.
    virtual void FadeOutIn(float duration, std::function<void()> fun_next);

    // ---- the message box ----
    // Shows the shared message box (loaded on first use). fun_res hears the button it closed with.
    void ShowMessageBox(eMessageBoxType mbtype, std::string text, std::function<void(eMessageBoxButton)> fun_res = {});
    void CloseMessageBox(eMessageBoxButton btnType = eMessageBoxButton::OK);
    void ShowErrorMessage(std::string text, std::function<void(eMessageBoxButton)> fun_res = {}) {
        ShowMessageBox(eMessageBoxType::None, std::move(text), std::move(fun_res));
    }
    void SetMessageBox(KWindow_MessageBox* msgbox);
    KWindow_MessageBox* MessageBox() const { return _messageBox.Get(); }

protected:
    void Awake() override;

private:
    void Place(KWindow_base* window, float x, float y, bool fullscreen);
    static engine::Routine FadeRoutine(engine::Ref<KWindowManager> self, float duration,
                                       std::function<void()> fun_next);
    engine::Task<void> ShowMessageBoxAsync(eMessageBoxType mbtype, std::string text,
                                           std::function<void(eMessageBoxButton)> fun_res);

    std::vector<engine::Ref<KWindow_base>> _windows;
    engine::Ref<KWindow_MessageBox> _messageBox;
};

// The shared message box: a text and the buttons of its type.
class KWindow_MessageBox : public KWindow_base {
public:
    // Set in the scene.
    std::string _sound_button = "Sfx_Button_Touch";
    engine::Ref<engine::Text> _message;
    engine::Ref<engine::SceneObject> _button_yes;
    engine::Ref<engine::SceneObject> _button_no;
    engine::Ref<engine::SceneObject> _button_ok;

    eMessageBoxType Type() const { return _type; }
    // YESNO shows Yes and No, OK shows OK, None shows no button (only code closes it).
    void SetType(eMessageBoxType type);

    static void Open(eMessageBoxType mbtype, std::string text, std::function<void(eMessageBoxButton)> fun_res = {});
    static void OpenErrorMessage(std::string text, std::function<void(eMessageBoxButton)> fun_res = {});

    // Bound to the three buttons in the scene.
    void OnClick_OK() { Answer(eMessageBoxButton::OK); }
    void OnClick_Yes() { Answer(eMessageBoxButton::YES); }
    void OnClick_No() { Answer(eMessageBoxButton::NO); }

    K7V_METHOD_TABLE(KWindow_MessageBox, KWindow_base) {
        methods.Add("OnClick_OK", &KWindow_MessageBox::OnClick_OK);
        methods.Add("OnClick_Yes", &KWindow_MessageBox::OnClick_Yes);
        methods.Add("OnClick_No", &KWindow_MessageBox::OnClick_No);
    }

private:
    void Answer(eMessageBoxButton button);
    eMessageBoxType _type = eMessageBoxType::None;
};

// A progress window.
class KWindow_Loading : public KWindow_base {
public:
    // The last one created.
    static KWindow_Loading* Instance() { return s_instance.Get(); }

    // Set in the scene.
    engine::Ref<engine::Slider> LoadingSlider;
    engine::Ref<engine::Text> LoadingPercent;

    // progress from 0 to 1; the text shows the whole percent ("46 %").
    void SetProgress(float progress);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    static inline engine::Ref<KWindow_Loading> s_instance;
};

}  // namespace K7v

K7V_TYPE_NAME(K7v::KWindowManager, "K7v.KWindowManager")
K7V_TYPE_NAME(K7v::KWindow_MessageBox, "K7v.KWindow_MessageBox")
K7V_TYPE_NAME(K7v::KWindow_Loading, "K7v.KWindow_Loading")
