// Screens: the current-screen hook and the named groups.
#include "framework/runtime/KScene.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace K7v {

// Tracks the most recently enabled screen in one static reference and, for each screen, the child
// objects created under group names. Both are held as engine::Ref, so a destroyed object reads as
// null instead of dangling.
engine::Ref<KScene> KScene::s_current;

void KScene::OnEnable() {
    s_current = this;
}

void KScene::SetName(std::string name) {
    Owner().SetName(std::move(name));
}

engine::SceneObject* KScene::AddGroupObject(const std::string& groupName) {
    engine::SceneObject* group = engine::CreateObject(groupName, GetSceneObject());
    // Adding a name again makes it refer to the new object.
    _groupObjects.insert_or_assign(groupName, engine::Ref<engine::SceneObject>(group));
    return group;
}

engine::SceneObject* KScene::GetGroupObject(std::string_view groupName) const {
    auto it = _groupObjects.find(groupName);
    return it != _groupObjects.end() ? it->second.Get() : nullptr;
}

void KScene::AttachToGroup(std::string_view groupName, engine::SceneObject* go) {
    engine::SceneObject* group = GetGroupObject(groupName);
    if (group && go) go->SetParent(group);
}

void KScene::ClearGroups() {
    for (auto& [name, group] : _groupObjects)
        if (engine::SceneObject* object = group.Get()) engine::Destroy(object);
    // Lookups by name return null from here on.
    _groupObjects.clear();
}

}  // namespace K7v
