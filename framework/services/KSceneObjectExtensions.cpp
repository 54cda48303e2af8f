// The run-time-typed get-or-add of the scene-object shortcuts.
#include "framework/services/KSceneObjectExtensions.h"

#include "engine/core/ProcessReset.h"

namespace K7v {

// The caches are keyed by objects of a run that is over.
const bool KSceneObjectExtensions::s_resetRegistered =
    engine::ProcessReset::Register("K7v::KSceneObjectExtensions caches", [] {
        for (Cache* cache :
             {&s_component, &s_parentComponent, &s_inactiveParentComponent, &s_components, &s_parentComponents})
            cache->clear();
    });

engine::Component* KSceneObjectExtensions::GetOrAddComponent(engine::SceneObject* parentGO, const KComponentType& type,
                                                             bool hierachy) {
    if (!parentGO || !type.Find || !type.Make) return nullptr;
    if (engine::Component* found = type.Find(*parentGO, hierachy)) return found;
    return parentGO->AddComponent(type.Make());
}

}  // namespace K7v
