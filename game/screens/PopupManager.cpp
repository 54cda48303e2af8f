// The message popup's opening, buttons and closing.
#include "game/screens/PopupManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

// PopupOpen fills the box and stores the callbacks, the two button handlers run them, and
// ClosePopup hides the box and forgets both. The buttons do not close the box themselves: a
// callback that should end the popup has to call ClosePopup.
void PopupManager::Awake() {
    SingletonDonDestoryMono<PopupManager>::Awake();
    if (engine::SceneObject* box = popupBox.Get()) box->SetActive(false);
}

bool PopupManager::IsOpen() const {
    const engine::SceneObject* box = popupBox.Get();
    return box && box->ActiveSelf();
}

void PopupManager::PopupOpen(bool isCancel, const std::string& msg, std::function<void()> confirmAction,
                             std::function<void()> cancelAction) {
    // Checked before anything is touched, so a dropped request leaves the shown text, buttons and
    // callbacks as they were. A box that is not set counts as closed.
    if (IsOpen()) return;
    if (engine::SceneObject* button = cancelButton.Get()) button->SetActive(isCancel);
    if (engine::Text* text = message.Get()) text->SetText(msg);
    if (confirmAction) confirm = std::move(confirmAction);
    if (cancelAction) cancel = std::move(cancelAction);
    if (engine::SceneObject* box = popupBox.Get()) box->SetActive(true);
}

void PopupManager::ConfirmButton() {
    // A copy: the callback may close the popup, which forgets the stored one under our feet.
    if (std::function<void()> action = confirm) action();
}

void PopupManager::CancelButton() {
    if (std::function<void()> action = cancel) action();
}

void PopupManager::ClosePopup() {
    if (engine::SceneObject* box = popupBox.Get()) box->SetActive(false);
    confirm = nullptr;
    cancel = nullptr;
}
