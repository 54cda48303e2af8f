// Scene objects: a name, an active flag, a transform, ordered children and ordered components.
// An object owns its children and its components; a scene owns its root objects.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;
class RectTransform;
class Scene;
class Engine;

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    int32_t Layer() const { return _layer; }
    void SetLayer(int32_t layer) { _layer = layer; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Activating an object runs Awake (once) and OnEnable on every component of the sub-tree that
    // becomes active; deactivating runs OnDisable on them.
    void SetActive(bool active);

    Transform& GetTransform() const { return *_transform; }
    // The rectangle transform of a UI object, or null for a plain one.
    RectTransform* GetRectTransform() const;

    SceneObject* Parent() const { return _parent; }
    Scene* GetScene() const { return _scene; }
    size_t ChildCount() const { return _children.size(); }
    SceneObject* Child(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    // Direct child by name, or a path "a/b/c" below this object.
    SceneObject* Find(std::string_view path) const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Moves the object under `parent` (null: a root of its scene). With keepWorld the world
    // placement stays as it was; without, the local values are kept.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    bool IsChildOf(const SceneObject* ancestor) const;
    SceneObject* Root();

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first in hierarchy order, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : _children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (includeInactive || o->_activeInHierarchy)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const SceneObject* o = this; o; o = o->_parent)
            if (includeInactive || o->_activeInHierarchy)
                for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    bool IsBeingDestroyed() const { return _destroying; }

    // Visits the object and its descendants, depth first in hierarchy order.
    template <class F>
    void ForEachInTree(F&& f) {
        f(*this);
        for (size_t i = 0; i < _children.size(); ++i) _children[i]->ForEachInTree(f);
    }

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class Component;

    SceneObject(std::string name, bool rect);
    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveFlags(bool parentActive);
    void RunActivationCallbacks();
    void Activate();
    void Deactivate();
    std::unique_ptr<SceneObject> Detach();
    void PlaceUnder(SceneObject* parent, std::unique_ptr<SceneObject> self);
    void SetSceneRecursive(Scene* scene);
    void InvalidateTree();

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : _children) child->CollectInChildren<T>(out, includeInactive);
    }

    std::string _name;
    std::string _tag = "Untagged";
    int32_t _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroying = false;
    bool _pendingDestroy = false;
    bool _activationPending = false;
    Transform* _transform = nullptr;
    SceneObject* _parent = nullptr;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _owner->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _owner->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _owner->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _owner->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
