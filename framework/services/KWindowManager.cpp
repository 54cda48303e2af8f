// The window manager's canvases, windows, fade and message box.
#include "framework/services/KWindowManager.h"

#include <cmath>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "framework/runtime/KEventHandler.h"
#include "framework/services/KSoundManager.h"

namespace K7v {

// Keeps loaded windows in one list and shows them as children of the base canvas, which falls back
// to the canvas on the manager's own object. Closing a window either hides it for reuse or drops
// it from the list and destroys it. The message box is one shared window: showing it registers the
// caller's callback on the box's object, and a button's answer comes back through CloseMessageBox,
// which fires the event that calls it. Fades and box loading run across frames, so they hold a
// reference to the manager and test it before using it again.
void KWindowManager::Awake() {
    if (!BaseCanvas) BaseCanvas = GetComponent<engine::Canvas>();
}

void KWindowManager::MoveToCanvas(engine::RectTransform* rectTM, int32_t canvasType) {
    if (!rectTM) return;
    engine::Canvas* canvas = canvasType == 1 ? PostCanvas.Get() : BaseCanvas.Get();
    if (!canvas) {
        // Leaving the element where it is beats making it a loose root nobody draws.
        engine::Log::Error(canvasType == 1 ? "KWindowManager.MoveToCanvas: PostCanvas is not set."
                                           : "KWindowManager.MoveToCanvas: BaseCanvas is not set.");
        return;
    }
    rectTM->SetParent(&canvas->GetTransform());
}

// Used for windows just loaded and for those shown again, so it rewrites the layout and scale left
// from earlier use. When fullscreen is set, x and y are ignored. Without a base canvas the window
// keeps its present parent.
void KWindowManager::Place(KWindow_base* window, float x, float y, bool fullscreen) {
    engine::SceneObject* object = window->GetSceneObject();
    object->SetActive(true);
    if (BaseCanvas) object->SetParent(BaseCanvas->GetSceneObject(), true);
    if (engine::RectTransform* rect = object->GetRectTransform()) {
        if (fullscreen) {
            rect->SetOffsetMin({0.0f, 0.0f});
            rect->SetOffsetMax({0.0f, 0.0f});
        } else {
            rect->SetAnchoredPosition({x, y});
        }
    }
    object->GetTransform().SetLocalScale(engine::Vector3::One());
    // Must follow SetParent, because the order counts among the children of the new parent.
    object->SetAsLastSibling();
}

void KWindowManager::CloseWindow(KWindow_base* window, bool destroy) {
    if (!window) return;
    if (!destroy) {
        // The window stays in the list, so the next open finds it there and loads nothing.
        window->GetSceneObject()->SetActive(false);
        return;
    }
    // Removed before the destruction, so FindWindow can no longer return a window about to go.
    // Entries whose window has already gone are dropped in the same pass.
    std::erase_if(_windows, [window](const engine::Ref<KWindow_base>& w) { return w.Get() == window || !w; });
    engine::Destroy(window->GetSceneObject());
}

void KWindowManager::DestroyAllWindows() {
    for (const auto& w : _windows)
        if (w) engine::Destroy(w->GetSceneObject());
    _windows = {};
}

void KWindowManager::CloseAllWindows() {
    // Close may change the list (a window that destroys itself); walk a copy.
    const std::vector<engine::Ref<KWindow_base>> windows = _windows;
    // Closing one window may destroy another, so each reference in the copy is tested just before
    // its use.
    for (const auto& w : windows)
        if (w) w->Close();
}

void KWindowManager::FadeOutIn(float duration, std::function<void()> fun_next) {
    // Here fun_next runs before the function returns, unlike in a real fade. The check also keeps
    // a zero duration out of the divisions in FadeRoutine.
    if (duration <= 0.0f) {
        if (fun_next) fun_next();
        return;
    }
    engine::StartRoutine(*this, FadeRoutine(engine::Ref<KWindowManager>(this), duration, std::move(fun_next)));
}

engine::Routine KWindowManager::FadeRoutine(engine::Ref<KWindowManager> self, float duration,
                                            std::function<void()> fun_next) {
    // Capturing self by reference works because the parameter and this lambda both live in the
    // routine's frame. Once the manager or its image is gone, painting does nothing and the
    // routine still runs to its end.
    auto paint = [&self](float alpha) {
        if (engine::Image* image = self ? self->_fade_image.Get() : nullptr) image->SetColor({1.0f, 1.0f, 1.0f, alpha});
    };
    if (engine::Image* image = self->_fade_image.Get()) image->GetSceneObject()->SetActive(true);
    // Alpha is painted before time advances: with a duration of 1 s and steps of 0.25 s it goes 0,
    // 0.25, 0.5, 0.75, 1.
    for (float t = 0.0f; t <= duration; t += engine::Engine::Current().DeltaTime()) {
        paint(t / duration);
        co_await engine::NextFrame{};
    }
    // Runs between the two loops, while the image covers the screen, so changes made here are
    // hidden from view.
    if (fun_next) fun_next();
    co_await engine::WaitSeconds{0.5};
    for (float t = duration; t >= 0.0f; t -= engine::Engine::Current().DeltaTime()) {
        paint(t / duration);
        co_await engine::NextFrame{};
    }
    if (engine::Image* image = self ? self->_fade_image.Get() : nullptr) image->GetSceneObject()->SetActive(false);
}

void KWindowManager::ShowMessageBox(eMessageBoxType mbtype, std::string text,
                                    std::function<void(eMessageBoxButton)> fun_res) {
    engine::Forget(ShowMessageBoxAsync(mbtype, std::move(text), std::move(fun_res)), "ShowMessageBox");
}

engine::Task<void> KWindowManager::ShowMessageBoxAsync(eMessageBoxType mbtype, std::string text,
                                                       std::function<void(eMessageBoxButton)> fun_res) {
    engine::Ref<KWindowManager> self(this);
    // A box loaded earlier or handed in through SetMessageBox is reused without a load.
    if (!_messageBox) {
        engine::Ref<KWindow_MessageBox> box = co_await OpenWindowAsync<KWindow_MessageBox>(0.0f, 0.0f, false);
        // The manager may have been destroyed during the wait, so from here on members are reached
        // through self and not through this.
        if (!box || !self) co_return;
        self->_messageBox = box;
    }
    KWindow_MessageBox* box = self->_messageBox.Get();
    box->GetSceneObject()->SetActive(true);
    box->SetType(mbtype);
    if (box->_message) box->_message->SetText(std::move(text));
    // Each callback hears only the close of the box it was given with; a later box's close
    // must not answer an earlier caller again.
    if (fun_res) {
        // The callback needs its own handle to unregister, but RegisterEvent returns that handle
        // only after the callback has been built. The shared pointer lets it be filled in
        // afterwards.
        auto handle = std::make_shared<KEventHandle>();
        engine::Ref<engine::SceneObject> target(box->GetSceneObject());
        *handle = KEventHandler::RegisterEvent(
            box->GetSceneObject(), CloseWindowEvent, [fun_res, handle, target](eMessageBoxButton button) {
                // Unregistering comes first, so if fun_res shows and closes the box again, this
                // callback is not called a second time.
                if (target) KEventHandler::UnregisterEvent(target.Get(), CloseWindowEvent, *handle);
                fun_res(button);
            });
    }
}

void KWindowManager::CloseMessageBox(eMessageBoxButton btnType) {
    KWindow_MessageBox* box = _messageBox.Get();
    if (!box) return;
    // Hidden before the event fires; the other way round, a callback that shows the box again
    // could have it hidden at once.
    box->GetSceneObject()->SetActive(false);
    KEventHandler::ExecuteEvent(box->GetSceneObject(), CloseWindowEvent, btnType);
}

void KWindowManager::SetMessageBox(KWindow_MessageBox* msgbox) {
    // The box does not enter the window list, so CloseAllWindows and DestroyAllWindows do not
    // reach it this way.
    _messageBox = msgbox;
}

// ---- message box ----

void KWindow_MessageBox::SetType(eMessageBoxType type) {
    _type = type;
    if (_button_yes) _button_yes->SetActive(type == eMessageBoxType::YESNO);
    if (_button_no) _button_no->SetActive(type == eMessageBoxType::YESNO);
    if (_button_ok) _button_ok->SetActive(type == eMessageBoxType::OK);
}

void KWindow_MessageBox::Open(eMessageBoxType mbtype, std::string text,
                              std::function<void(eMessageBoxButton)> fun_res) {
    // Without a manager the request is dropped and fun_res is never called.
    if (KWindowManager* manager = KWindowManager::Instance())
        manager->ShowMessageBox(mbtype, std::move(text), std::move(fun_res));
}

void KWindow_MessageBox::OpenErrorMessage(std::string text, std::function<void(eMessageBoxButton)> fun_res) {
    Open(eMessageBoxType::None, std::move(text), std::move(fun_res));
}

void KWindow_MessageBox::Answer(eMessageBoxButton button) {
    if (!_sound_button.empty())
        if (KSoundManager* sound = KSoundManager::Instance()) sound->PlayEffect(_sound_button, 1.0f, 0);
    // The answer goes to the manager's current box, and closing it there is what informs the
    // callers.
    if (KWindowManager* manager = KWindowManager::Instance()) manager->CloseMessageBox(button);
}

// ---- loading window ----

void KWindow_Loading::Awake() {
    KWindow_base::Awake();
    s_instance = this;
}

void KWindow_Loading::OnEnable() {
    KWindow_base::OnEnable();
    // Clears the progress left from the last time the window was shown.
    if (LoadingSlider) LoadingSlider->SetValue(0.0f);
    if (LoadingPercent) LoadingPercent->SetText("0 %");
}

void KWindow_Loading::SetProgress(float progress) {
    if (LoadingSlider) LoadingSlider->SetValue(progress);
    // Whole percents, halves away from zero.
    if (LoadingPercent)
        LoadingPercent->SetText(std::to_string(std::lround(static_cast<double>(progress) * 100.0)) + " %");
}

}  // namespace K7v
