// An engine scene: the root objects of one loaded level, in order. The engine keeps the active
// scene and a second one for the objects that survive a scene change.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    size_t RootCount() const { return _roots.size(); }
    SceneObject* Root(size_t index) const { return index < _roots.size() ? _roots[index].get() : nullptr; }
    SceneObject* FindRoot(std::string_view name) const;

private:
    friend class SceneObject;
    friend class Engine;

    std::string _name;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

}  // namespace engine
