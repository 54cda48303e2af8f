// Scene objects: a name, an active flag, a transform, ordered children and ordered components.
// An object owns its children and its components; a scene owns its root objects.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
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
    RectTransform* GetRectTransform() const { return _rectTransform; }

    SceneObject* Parent() const { return _parent; }
    Scene* GetScene() const { return _scene; }
    size_t ChildCount() const { return _children.size(); }
    SceneObject* Child(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    // Makes room for `count` children, so that placing that many under the object later (a pool
    // handing its objects out mid-round) costs no allocation.
    void ReserveChildren(size_t count) { _children.reserve(count); }
    // How many children the object has room for (at least ChildCount()).
    size_t ChildRoom() const { return _children.capacity(); }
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
        const TypeLookup& found = LookUp<T>();
        return found.Count ? static_cast<T*>(_lookupHits[found.Begin]) : nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        ForEachComponent<T>([&out](T& t) { out.push_back(&t); });
        return out;
    }
    // Calls `f` with every component of type T in order, without making a list (the draw walk
    // asks this of every object every frame). `f` may add or remove components.
    template <class T, class F>
    void ForEachComponent(F&& f) const {
        for (uint32_t i = 0;; ++i) {
            const TypeLookup& found = LookUp<T>();
            if (i >= found.Count) return;
            f(*static_cast<T*>(_lookupHits[found.Begin + i]));
        }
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
        const TypeLookup& found = LookUp<T>();
        for (uint32_t i = 0; i < found.Count; ++i) out.push_back(static_cast<T*>(_lookupHits[found.Begin + i]));
        for (const auto& child : _children) child->CollectInChildren<T>(out, includeInactive);
    }

    // Component look-ups by type are kept, so a type asked for again (every frame, mostly)
    // costs a comparison of type pointers per type asked before, not a cast per component.
    // `_lookupHits` holds each type's matches, already cast to that type; both lists are
    // emptied whenever the components change.
    static constexpr size_t LookupsReserved = 8;
    struct TypeLookup {
        const std::type_info* Type;
        uint32_t Begin;
        uint32_t Count;
    };
    template <class T>
    const TypeLookup& LookUp() const {
        const std::type_info* type = &typeid(T);
        for (const TypeLookup& l : _lookups)
            if (l.Type == type) return l;
        const auto begin = static_cast<uint32_t>(_lookupHits.size());
        for (const auto& c : _components)
            if (T* t = dynamic_cast<T*>(c.get())) _lookupHits.push_back(const_cast<void*>(static_cast<const void*>(t)));
        _lookups.push_back({type, begin, static_cast<uint32_t>(_lookupHits.size()) - begin});
        return _lookups.back();
    }
    void ComponentsChanged() {
        _lookups.clear();
        _lookupHits.clear();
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
    RectTransform* _rectTransform = nullptr;  // the transform again when it is a rectangle
    SceneObject* _parent = nullptr;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    mutable std::vector<TypeLookup> _lookups;
    mutable std::vector<void*> _lookupHits;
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
