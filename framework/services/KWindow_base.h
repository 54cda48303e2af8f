// The base of the framework's windows: opening and closing through the window manager, button
// locks against repeated taps while a request is pending, button groups, a focus hook, and
// static operations for lists of items under a parent.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Routine.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "framework/periphery/KObject.h"

namespace K7v {

// One button lock: how long it holds, what runs when it runs out, and its id.
struct OverlapInfo {
    float WaitTime = 0.0f;
    std::function<void()> ErrorAction;
    int64_t Id = 0;
};

// The children of a parent that carry a T, walked lazily: the child count is read again at
// every step, so children added or removed on the way are seen.
template <class T>
class KListItems {
public:
    class Iterator {
    public:
        Iterator(engine::Transform* parent, size_t index) : _parent(parent), _index(index) { Skip(); }
        T* operator*() const { return _parent->GetChild(_index)->GetSceneObject()->template GetComponent<T>(); }
        Iterator& operator++() {
            ++_index;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& o) const { return AtEnd() == o.AtEnd() && (AtEnd() || _index == o._index); }

    private:
        bool AtEnd() const { return !_parent || _index >= _parent->ChildCount(); }
        void Skip() {
            while (!AtEnd() && !_parent->GetChild(_index)->GetSceneObject()->template GetComponent<T>()) ++_index;
        }
        engine::Transform* _parent;
        size_t _index;
    };

    explicit KListItems(engine::Transform* parent) : _parent(parent) {}
    Iterator begin() const { return Iterator(_parent, 0); }
    Iterator end() const { return Iterator(nullptr, 0); }

private:
    engine::Transform* _parent;
};

class KWindow_base : public KObject, public engine::IPointerDownHandler {
public:
    // Folder prefix of the window templates: a window's template address is GuiPath followed by
    // its class name and TemplateExtension. Empty until the game root sets it. A window class may
    // declare its own GuiPath to keep its template elsewhere.
    static std::string GuiPath;
    static constexpr const char* TemplateExtension = ".prefab";
    // The host's focus hook, called when a window that uses it takes a press.
    static inline std::function<void(KWindow_base*)> OnFocusWindow;

    static constexpr float DefaultLockSeconds = 10.0f;

    // Set in the scene.
    bool BringToFront = true;  // for derived windows; the framework does not read it
    bool UsingFocusWindow = true;

    // Looked up on each read.
    engine::RectTransform* RectTransform() const { return GetSceneObject()->GetRectTransform(); }

    virtual void Open();
    // Hides the window through the manager; nothing when there is none (the application quits).
    virtual void Close();
    // Flips the window's own active flag; true when it is now open.
    virtual bool ToggleOpenClose();
    // Flips go's active flag; the flag go had before (true: it was open and is now closed).
    virtual bool ToggleOpenClose(engine::SceneObject* go);
    // The anchored position of the window's rectangle; pos.z is ignored.
    void SetPosition(engine::Vector3 pos) override;
    virtual void RefreshData() {}
    virtual void FadeEnd() {}

    // Makes the window's buttons not interactable until the lock runs out (then error_action
    // runs) or is unlocked; the id names the lock.
    int64_t ButtonLock(std::function<void()> error_action) {
        return ButtonLock(DefaultLockSeconds, std::move(error_action));
    }
    virtual int64_t ButtonLock(float wait_time, std::function<void()> error_action);
    // True when the lock had already run out (or never was): its time-out has run. False when
    // this call ended it.
    virtual bool ButtonUnlock(int64_t id, bool enable_button = true);
    bool IsLocked(int64_t id) const { return _locks.count(id) != 0; }

    void DisableButton();
    void EnableButton();
    void SetGroupButton();
    // Disables the group (siblings under one parent) of the selected object's button.
    void DisableGroupButton();
    void EnableGroupButton();
    const std::map<std::string, std::vector<engine::Ref<engine::Button>>>& ButtonGroups() const {
        return _button_groups;
    }

    void OnPointerDown(engine::PointerEventData& eventData) override;

    // ---- lists of items ----
    // Every child goes at the end of the frame, but parentTM has none from now on.
    static void ClearListItem(engine::Transform* parentTM);
    template <class T>
    static T* AddListItem(const engine::Template& itemTemplate, engine::Transform* parentTM, bool resetTM = true) {
        engine::SceneObject* copy =
            engine::Instantiate(itemTemplate, nullptr, engine::Vector3::Zero(), engine::Quaternion::Identity());
        T* item = copy->GetComponent<T>();
        copy->GetTransform().SetParent(parentTM, true);
        if (resetTM) {
            copy->GetTransform().SetLocalPosition(engine::Vector3::Zero());
            copy->GetTransform().SetLocalScale(engine::Vector3::One());
        }
        return item;
    }
    template <class T>
    static KListItems<T> GetListItems(engine::Transform* parentTM) {
        return KListItems<T>(parentTM);
    }
    template <class T, class Pred>
    static void RemoveListItem(engine::Transform* parentTM, Pred&& pred) {
        if (!parentTM) return;
        for (size_t i = parentTM->ChildCount(); i-- > 0;) {
            engine::SceneObject* child = parentTM->GetChild(i)->GetSceneObject();
            if (T* item = child->GetComponent<T>(); item && pred(item)) engine::Destroy(child);
        }
    }

    K7V_METHOD_TABLE(KWindow_base, KObject) {}

protected:
    void Awake() override;

    engine::Ref<engine::RectTransform> _rectTransform;

private:
    struct Lock {
        engine::RoutineId Routine;
        std::vector<engine::Ref<engine::Button>> Buttons;  // the ones this lock disabled
    };
    static engine::Routine LockRoutine(engine::Ref<KWindow_base> self, OverlapInfo info, std::shared_ptr<Lock> lock);
    std::vector<engine::Button*> ActiveButtons() const;

    std::map<int64_t, std::shared_ptr<Lock>> _locks;
    std::map<std::string, std::vector<engine::Ref<engine::Button>>> _button_groups;
    std::optional<std::string> _disable_group_name;
};

}  // namespace K7v
