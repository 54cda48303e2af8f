// The base component of every screen: enabling a screen makes it the current one; named child
// groups hold parts of the screen that are attached and cleared together.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace K7v {

class KScene : public engine::Component {
public:
    // The current screen; null until a screen is first enabled, or once it is destroyed.
    static KScene* Current() { return s_current.Get(); }
    static void SetCurrent(KScene* scene) { s_current = scene; }

    // The name of the screen's scene object, which is its key in the scene manager.
    void SetName(std::string name);

    // A new empty child object named `groupName`, replacing an earlier group of that name.
    engine::SceneObject* AddGroupObject(const std::string& groupName);
    engine::SceneObject* GetGroupObject(std::string_view groupName) const;
    // Nothing happens when there is no such group.
    void AttachToGroup(std::string_view groupName, engine::SceneObject* go);
    void ClearGroups();

protected:
    // Derived screens that override this set Current to themselves first (call the base).
    void OnEnable() override;
    void OnDisable() override {}

private:
    static engine::Ref<KScene> s_current;
    std::map<std::string, engine::Ref<engine::SceneObject>, std::less<>> _groupObjects;
};

}  // namespace K7v
