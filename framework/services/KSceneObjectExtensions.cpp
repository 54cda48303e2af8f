// The run-time-typed get-or-add of the scene-object shortcuts.
#include "framework/services/KSceneObjectExtensions.h"

namespace K7v {

engine::Component* KSceneObjectExtensions::GetOrAddComponent(engine::SceneObject* parentGO, const KComponentType& type,
                                                             bool hierachy) {
    if (!parentGO || !type.Find || !type.Make) return nullptr;
    if (engine::Component* found = type.Find(*parentGO, hierachy)) return found;
    return parentGO->AddComponent(type.Make());
}

}  // namespace K7v
