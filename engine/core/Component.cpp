// Component lifecycle bookkeeping: enabling, and the flags the frame reads.
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Fault.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

Transform& Component::GetTransform() const {
    return _owner->GetTransform();
}

const std::string& Component::Name() const {
    return _owner->Name();
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _enabledCalled && _owner && _owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!IsBehaviour() || !_owner || _destroying) return;
    if (enabled) {
        if (!_owner->ActiveInHierarchy() || Engine::Current().Building()) return;
        Ref<Component> alive(this);
        if (!_awoken) CallAwake();
        if (alive && _enabled && !_enabledCalled && _owner->ActiveInHierarchy()) CallEnable();
    } else if (_enabledCalled) {
        CallDisable();
    }
}

// A hook that throws is logged and counts as run: the component goes on through its lifecycle,
// so the flags the frame reads stay true to what was called.
void Component::CallAwake() {
    _awoken = true;
    Guarded(*this, "Awake", [this] { Awake(); });
}

void Component::CallEnable() {
    _enabledCalled = true;
    Guarded(*this, "OnEnable", [this] { OnEnable(); });
}

void Component::CallDisable() {
    _enabledCalled = false;
    ++_disableEpoch;
    Guarded(*this, "OnDisable", [this] { OnDisable(); });
}

void Component::CallDestroy() {
    Guarded(*this, "OnDestroy", [this] { OnDestroy(); });
}

}  // namespace engine
