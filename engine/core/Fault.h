// Faults thrown by behaviours. Wherever the engine calls into a component (a lifecycle hook, a
// UI handler) it runs the call through Guarded: a throw is logged with the component's type and
// its object's path, and the caller goes on with the next component, so one broken behaviour
// cannot stop the frame or leave the engine half way through it.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/Component.h"

namespace engine {

class SceneObject;

// The readable name of a type ("K7v::Yolkara::YkStageBot", not its mangled form).
std::string TypeName(const std::type_info& type);
// The names from the scene root down to `object`, joined by '/'.
std::string ObjectPath(const SceneObject& object);

// Logs "<hook> of <type> on <path> threw: <what>" as an error; `component` is null when the
// call destroyed it before throwing.
void ReportFault(const Component* component, std::string_view hook, const std::exception_ptr& fault) noexcept;

// Runs `call`; a throw is reported against `component` and swallowed. True when the call ran to
// its end.
template <class F>
bool Guarded(const Component& component, std::string_view hook, F&& call) noexcept {
    // The handle is taken before the call: a hook may destroy its own component and then throw.
    const uint32_t index = component.RefIndex();
    const uint32_t generation = component.RefGeneration();
    try {
        call();
        return true;
    } catch (...) {
        ReportFault(detail::RefRegistry::Alive(index, generation) ? &component : nullptr, hook,
                    std::current_exception());
        return false;
    }
}

}  // namespace engine
