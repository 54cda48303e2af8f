// The framework managers' singleton base: Instance finds the one live component of T in the
// loaded scenes, or makes one on an object named after T that survives scene changes, and reads
// as none once the application is quitting.
#pragma once

#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/Ref.h"
#include "framework/runtime/KTypeName.h"

namespace K7v {

template <class T>
class KSingleton : public engine::Component {
public:
    static T* Instance() {
        RegisterReset();
        if (_appIsClosing) return nullptr;
        // Recursive: adding T runs its Awake, which may read Instance again.
        std::lock_guard<std::recursive_mutex> lock(_syncobj);
        if (!_instance) {
            const auto found = engine::FindObjectsOfType<T>();
            if (!found.empty()) {
                _instance = found.front();
                if (found.size() > 1)
                    engine::Log::Error("There is more than one " + std::string(KTypeName<T>::Name) + " in the scene.");
            }
            if (!_instance) {
                auto& engine = engine::Engine::Current();
                engine::SceneObject* holder = engine.FindObject(KTypeName<T>::FullName);
                if (!holder) holder = engine.CreateObject(std::string(KTypeName<T>::FullName));
                engine.DontDestroyOnLoad(*holder);
                _instance = holder->AddComponent<T>();
            }
        }
        return _instance.Get();
    }

protected:
    void OnApplicationQuit() override {
        RegisterReset();
        _appIsClosing = true;
    }

private:
    // Once per T, when its state is first touched: a new run has no instance and is not closing.
    static void RegisterReset() {
        static const bool registered =
            engine::ProcessReset::Register(std::string(KTypeName<T>::FullName) + " singleton", [] {
                _instance = nullptr;
                _appIsClosing = false;
            });
        (void)registered;
    }

    static inline engine::Ref<T> _instance;
    static inline std::recursive_mutex _syncobj;
    static inline bool _appIsClosing = false;
};

}  // namespace K7v
