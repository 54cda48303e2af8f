// Scene root bookkeeping.
#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace engine {

// Destroys the owned roots where SceneObject is a complete type, and finds the first root of a
// name.
Scene::~Scene() = default;

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& root : _roots)
        if (root->Name() == name) return root.get();
    return nullptr;
}

}  // namespace engine
