// Component lifecycle bookkeeping: enabling, and the flags the frame reads.
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

Transform& Component::GetTransform() const { return _owner->GetTransform(); }

const std::string& Component::Name() const { return _owner->Name(); }

bool Component::IsActiveAndEnabled() const { return _enabled && _enabledCalled && _owner && _owner->ActiveInHierarchy(); }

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

void Component::CallAwake() {
    _awoken = true;
    Awake();
}

void Component::CallEnable() {
    _enabledCalled = true;
    OnEnable();
}

void Component::CallDisable() {
    _enabledCalled = false;
    ++_disableEpoch;
    OnDisable();
}

}  // namespace engine
