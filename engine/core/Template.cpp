// Template instantiation inside a build scope.
#include "engine/core/Template.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

// Makes an object under the given parent, hands it to the template's builder, then applies the
// world placement if one was passed, all with a build scope open. Both Instantiate overloads end
// here, the plain one with null placement.
static SceneObject* Build(const Template& tmpl, SceneObject* parent, const Vector3* position,
                          const Quaternion* rotation) {
    Engine& engine = Engine::Current();
    BuildScope scope;
    SceneObject* root = tmpl.IsUI ? engine.CreateUIObject(tmpl.Name, parent) : engine.CreateObject(tmpl.Name, parent);
    if (tmpl.Build) tmpl.Build(*root);
    // After the builder, so that a placement passed in wins over one the builder gave the root.
    if (position) root->GetTransform().SetPosition(*position);
    if (rotation) root->GetTransform().SetRotation(*rotation);
    return root;
}

SceneObject* Instantiate(const Template& tmpl, SceneObject* parent) {
    return Build(tmpl, parent, nullptr, nullptr);
}

SceneObject* Instantiate(const Template& tmpl, SceneObject* parent, Vector3 position, Quaternion rotation) {
    return Build(tmpl, parent, &position, &rotation);
}

}  // namespace engine
