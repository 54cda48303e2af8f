// The base of every behaviour attached to a scene object, with the lifecycle hooks the frame
// calls: Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Transform;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject* GetSceneObject() const { return _owner; }
    SceneObject& Owner() const { return *_owner; }
    Transform& GetTransform() const;

    bool Enabled() const { return _enabled; }
    // Enabling or disabling a component of an active object calls OnEnable or OnDisable at once.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasAwoken() const { return _awoken; }
    bool HasStarted() const { return _started; }
    // Increases every time the component stops being active and enabled; routines started on
    // it remember the value and end when it changes.
    uint32_t DisableEpoch() const { return _disableEpoch; }
    bool IsBeingDestroyed() const { return _destroying; }

    const std::string& Name() const;

    // Shortcuts to the owner's look-ups.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Transforms are components too but have no behaviour; the engine skips them in its passes.
    virtual bool IsBehaviour() const { return true; }

private:
    friend class SceneObject;
    friend class Engine;

    void CallAwake();
    void CallEnable();
    void CallDisable();
    void CallDestroy();

    SceneObject* _owner = nullptr;
    size_t _engineIndex = static_cast<size_t>(-1);
    uint32_t _disableEpoch = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _started = false;
    bool _destroying = false;
};

}  // namespace engine
