// The one-box message popup: a text with a confirm button and, when asked, a cancel button. A
// second request while the box is shown is dropped, and a callback not given keeps the one
// stored before, so that a later plain message does not lose an earlier cancel step.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "framework/runtime/KTypeName.h"
#include "framework/services/SingletonDonDestoryMono.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

class PopupManager : public SingletonDonDestoryMono<PopupManager> {
public:
    // Set in the scene.
    engine::Ref<engine::SceneObject> popupBox;
    engine::Ref<engine::SceneObject> cancelButton;
    engine::Ref<engine::Text> message;

    std::function<void()> confirm;
    std::function<void()> cancel;

    void PopupOpen(bool isCancel, const std::string& msg, std::function<void()> confirmAction = {},
                   std::function<void()> cancelAction = {});
    void ConfirmButton();
    void CancelButton();
    void ClosePopup();
    bool IsOpen() const;

protected:
    void Awake() override;
};

K7V_TYPE_NAME(PopupManager, "PopupManager")
