// Shortcuts on scene objects: get-or-add of a component, the destroyed test, and component
// look-ups remembered per object and component type for the rest of the run.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Dropdown.h"

namespace K7v {

// A component type named at run time: how to find one on an object and how to make one.
struct KComponentType {
    std::type_index Type = typeid(void);
    std::function<engine::Component*(const engine::SceneObject&, bool hierachy)> Find;
    std::function<std::unique_ptr<engine::Component>()> Make;

    template <class T>
    static KComponentType Of() {
        return {typeid(T),
                [](const engine::SceneObject& o, bool hierachy) -> engine::Component* {
                    return hierachy ? o.GetComponentInChildren<T>(true) : o.GetComponent<T>();
                },
                [] { return std::make_unique<T>(); }};
    }
};

class KSceneObjectExtensions {
public:
    // The component on the object (with hierachy, on it or a descendant, active or not), or a new
    // one added to the object itself.
    template <class T>
    static T* GetOrAddComponent(engine::SceneObject* parentGO, bool hierachy = false) {
        if (!parentGO) return nullptr;
        T* found = hierachy ? parentGO->GetComponentInChildren<T>(true) : parentGO->GetComponent<T>();
        return found ? found : parentGO->AddComponent<T>();
    }
    static engine::Component* GetOrAddComponent(engine::SceneObject* parentGO, const KComponentType& type,
                                                bool hierachy = false);

    // True when the reference was given an object that the engine has since destroyed.
    static bool IsDestroyed(const engine::Ref<engine::SceneObject>& gameObject) { return gameObject.IsDestroyed(); }

    // The text of the option the drop-down shows; empty for none.
    static std::string GetTextValue(const engine::Dropdown* dropdown) {
        return dropdown ? dropdown->CaptionValue() : std::string();
    }

    // The cached look-ups. Entries are keyed by the object's process-unique id, so an object made
    // later at a freed address never sees another's entries; a cached component that has been
    // destroyed comes back as a Ref that reads destroyed.
    template <class T>
    static engine::Ref<T> GetCachedComponent(engine::SceneObject* go) {
        return CachedOne<T>(s_component, go, false, [](engine::SceneObject& o) { return o.GetComponent<T>(); });
    }
    template <class T>
    static engine::Ref<T> GetCachedParentComponent(engine::SceneObject* go) {
        return CachedOne<T>(s_parentComponent, go, false,
                            [](engine::SceneObject& o) { return o.GetComponentInParent<T>(); });
    }
    // Walks up from the object itself, active or not, and remembers a miss too.
    template <class T>
    static engine::Ref<T> GetCachedInactiveComponentInParent(engine::SceneObject* go) {
        return CachedOne<T>(s_inactiveParentComponent, go, true, [](engine::SceneObject& o) -> T* {
            for (engine::SceneObject* at = &o; at; at = at->Parent())
                if (T* t = at->GetComponent<T>()) return t;
            return nullptr;
        });
    }
    // Looked up once and remembered, an empty result included.
    template <class T>
    static std::vector<engine::Ref<T>> GetCachedComponents(engine::SceneObject* go) {
        return CachedMany<T>(s_components, go, [](engine::SceneObject& o) { return o.GetComponents<T>(); });
    }
    template <class T>
    static std::vector<engine::Ref<T>> GetCachedParentComponents(engine::SceneObject* go) {
        return CachedMany<T>(s_parentComponents, go,
                             [](engine::SceneObject& o) { return o.GetComponentsInParent<T>(); });
    }

private:
    // Each entry holds the Ref<T> (or vector of them) of its own type, so that a destroyed
    // component still reads as destroyed instead of as never found.
    using Cache = std::unordered_map<int64_t, std::unordered_map<std::type_index, std::any>>;

    template <class T, class Lookup>
    static engine::Ref<T> CachedOne(Cache& cache, engine::SceneObject* go, bool keepMisses, Lookup lookup) {
        if (!go) return {};
        auto& perObject = cache[go->InstanceId()];
        if (auto it = perObject.find(typeid(T)); it != perObject.end())
            return std::any_cast<engine::Ref<T>>(it->second);
        engine::Ref<T> found(lookup(*go));
        if (found || keepMisses) perObject.emplace(typeid(T), found);
        return found;
    }

    template <class T, class Lookup>
    static std::vector<engine::Ref<T>> CachedMany(Cache& cache, engine::SceneObject* go, Lookup lookup) {
        if (!go) return {};
        auto& perObject = cache[go->InstanceId()];
        if (auto it = perObject.find(typeid(T)); it != perObject.end())
            return std::any_cast<std::vector<engine::Ref<T>>>(it->second);
        std::vector<engine::Ref<T>> found;
        for (T* t : lookup(*go)) found.emplace_back(t);
        perObject.emplace(typeid(T), found);
        return found;
    }

    static inline Cache s_component;
    static inline Cache s_parentComponent;
    static inline Cache s_inactiveParentComponent;
    static inline Cache s_components;
    static inline Cache s_parentComponents;
    static const bool s_resetRegistered;  // puts the statics above back for a new run
};

}  // namespace K7v
