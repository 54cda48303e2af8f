// Window opening and closing, button locks and groups, the focus hook and the list helpers; the
// window templates' folder prefix, defined here so that whoever uses it links its reset.
#include "framework/services/KWindow_base.h"

#include "engine/async/Wait.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "framework/services/KWindowManager.h"
#include "framework/utilities/KUtil.h"

namespace K7v {

// Implements the windows' shared behaviour: showing and hiding, holding buttons while something is
// pending, disabling one group of buttons and reporting presses. ButtonLock starts LockRoutine,
// and both share a Lock record of the disabled buttons; either the time-out or ButtonUnlock ends
// the lock and takes its id out of _locks. DisableGroupButton remembers the group's name, and
// EnableGroupButton uses and then forgets it.
std::string KWindow_base::GuiPath;

namespace {
// The initialiser runs for its side effect. Both statics outlive a single run, and a hook left
// behind could call into a host that is gone.
const bool s_resetRegistered = engine::ProcessReset::Register("K7v::KWindow_base GuiPath", [] {
    KWindow_base::GuiPath.clear();
    KWindow_base::OnFocusWindow = nullptr;
});
}  // namespace

void KWindow_base::Awake() {
    KObject::Awake();
    _rectTransform = GetSceneObject()->GetRectTransform();
}

void KWindow_base::Open() {
    GetSceneObject()->SetActive(true);
}

void KWindow_base::Close() {
    if (KWindowManager* manager = KWindowManager::Instance()) manager->CloseWindow(this, false);
}

bool KWindow_base::ToggleOpenClose() {
    engine::SceneObject* self = GetSceneObject();
    self->SetActive(!self->ActiveSelf());
    return self->ActiveSelf();
}

bool KWindow_base::ToggleOpenClose(engine::SceneObject* go) {
    if (!go) return false;
    const bool was = go->ActiveSelf();
    go->SetActive(!was);
    return was;
}

void KWindow_base::SetPosition(engine::Vector3 pos) {
    if (engine::RectTransform* rect = _rectTransform.Get()) rect->SetAnchoredPosition({pos.x, pos.y});
}

std::vector<engine::Button*> KWindow_base::ActiveButtons() const {
    return GetSceneObject()->GetComponentsInChildren<engine::Button>(false);
}

void KWindow_base::DisableButton() {
    for (engine::Button* b : ActiveButtons()) b->SetInteractable(false);
}

void KWindow_base::EnableButton() {
    for (engine::Button* b : ActiveButtons()) b->SetInteractable(true);
}

// The parameters are taken by value because they must survive the wait. The window may be
// destroyed meanwhile, hence a Ref, while the shared Lock stays alive with the routine.
engine::Routine KWindow_base::LockRoutine(engine::Ref<KWindow_base> self, OverlapInfo info,
                                          std::shared_ptr<Lock> lock) {
    for (engine::Button* b : self->ActiveButtons()) {
        b->SetInteractable(false);
        lock->Buttons.emplace_back(b);
    }
    co_await engine::WaitSeconds{info.WaitTime};
    for (const auto& b : lock->Buttons)
        if (b) b->SetInteractable(true);
    // Runs while the id is still in _locks, so IsLocked(info.Id) is true inside the action. The
    // action may destroy the window, so self is tested after it.
    if (info.ErrorAction) info.ErrorAction();
    if (self) self->_locks.erase(info.Id);
}

int64_t KWindow_base::ButtonLock(float wait_time, std::function<void()> error_action) {
    const int64_t id = KUtil::CreateUniqueId();
    auto lock = std::make_shared<Lock>();
    // Stored before the routine starts, because the routine erases this entry when it finishes.
    _locks[id] = lock;
    lock->Routine = engine::StartRoutine(
        *this, LockRoutine(engine::Ref<KWindow_base>(this), OverlapInfo{wait_time, std::move(error_action), id}, lock));
    return id;
}

bool KWindow_base::ButtonUnlock(int64_t id, bool enable_button) {
    auto it = _locks.find(id);
    if (it == _locks.end()) return true;
    // Keeps the record alive past the erase, as its routine id and buttons are still needed.
    const std::shared_ptr<Lock> lock = it->second;
    _locks.erase(it);
    // Stopping the routine is what keeps ErrorAction from running for a lock ended in time.
    engine::StopRoutine(lock->Routine);
    if (enable_button)
        for (const auto& b : lock->Buttons)
            if (b) b->SetInteractable(true);
    return false;
}

void KWindow_base::SetGroupButton() {
    _button_groups.clear();
    for (engine::Button* b : ActiveButtons())
        if (engine::SceneObject* parent = b->GetSceneObject()->Parent()) _button_groups[parent->Name()].emplace_back(b);
}

void KWindow_base::DisableGroupButton() {
    engine::SceneObject* selected = engine::EventSystem::Current().SelectedObject();
    if (!selected) return;
    const std::string group = selected->Parent() ? selected->Parent()->Name() : std::string();
    // Rebuilt only for an unknown name, so a button added to a known group later needs a new
    // SetGroupButton call.
    if (!_button_groups.count(group)) SetGroupButton();
    for (const auto& b : _button_groups[group])
        if (b) b->SetInteractable(false);
    _disable_group_name = group;
}

void KWindow_base::EnableGroupButton() {
    // Optional, because an empty name is a valid value: it stands for a selected object without a
    // parent.
    if (_disable_group_name)
        for (const auto& b : _button_groups[*_disable_group_name])
            if (b) b->SetInteractable(true);
    _disable_group_name.reset();
}

void KWindow_base::OnPointerDown(engine::PointerEventData&) {
    if (UsingFocusWindow && OnFocusWindow) OnFocusWindow(this);
}

void KWindow_base::ClearListItem(engine::Transform* parentTM) {
    if (!parentTM) return;
    // Destroy leaves the children attached until the frame ends, so the next loop detaches them as
    // well.
    for (size_t i = parentTM->ChildCount(); i-- > 0;) engine::Destroy(parentTM->GetChild(i)->GetSceneObject());
    while (parentTM->ChildCount() > 0) parentTM->GetChild(parentTM->ChildCount() - 1)->SetParent(nullptr, true);
}

}  // namespace K7v
