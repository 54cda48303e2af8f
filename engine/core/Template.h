// Object templates: a name and a builder that constructs the object tree. Instantiate builds a
// copy named like the template; its components wake only once the whole tree is built, so a
// builder sets every field before Awake reads it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

struct Template {
    std::string Name;
    bool IsUI = false;  // the root gets a rectangle transform
    std::function<void(SceneObject& root)> Build;
};

using TemplatePtr = std::shared_ptr<const Template>;

// Under `parent` (or as a root of the active scene), local placement as the builder left it.
SceneObject* Instantiate(const Template& tmpl, SceneObject* parent = nullptr);
// At a world position and rotation.
SceneObject* Instantiate(const Template& tmpl, SceneObject* parent, Vector3 position, Quaternion rotation);

}  // namespace engine
