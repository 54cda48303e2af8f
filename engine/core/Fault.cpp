// Naming and logging of faults thrown by components.
#include "engine/core/Fault.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Turns a caught exception into one line of the error log. ReportFault rethrows the captured
// pointer to read its message, then joins the hook name, the component's type from TypeName and
// the path from ObjectPath. A type name that cannot be demangled is returned as the compiler gave
// it.
std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string ObjectPath(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    // Collected from the object upwards, so the chain is joined in reverse: a Child under Root
    // gives "Root/Child".
    for (const SceneObject* o = &object; o; o = o->Parent()) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->Name();
    }
    return path;
}

void ReportFault(const Component* component, std::string_view hook, const std::exception_ptr& fault) noexcept {
    try {
        std::string what;
        try {
            std::rethrow_exception(fault);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
            what = "an exception that is not a std::exception";
        }
        std::string line(hook);
        if (component) {
            const SceneObject* owner = component->GetSceneObject();
            // Dereferencing makes typeid give the dynamic type, so the log names the derived class
            // and not Component.
            line += " of " + TypeName(typeid(*component)) + " on " + (owner ? ObjectPath(*owner) : "no object");
        } else {
            line += " of a component it destroyed";
        }
        line += " threw: " + what;
        Log::Error(line);
    } catch (...) {
        // Out of memory while naming the fault: the frame goes on unlogged rather than end here.
    }
}

}  // namespace engine
