// The game's persistent singleton base: the first T created (or made on demand by Instance) is
// kept for the rest of the run; a copy that comes with a later scene removes its own object.
#pragma once

#include <mutex>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/runtime/KTypeName.h"
#include "framework/services/BaseComponent.h"

template <class T>
class SingletonDonDestoryMono : public BaseComponent {
public:
    static T* Instance() {
        if (!instance) {
            std::lock_guard<std::recursive_mutex> lock(sync);
            if (!instance) {
                auto& engine = engine::Engine::Current();
                engine::SceneObject* holder = engine.CreateObject(std::string(K7v::KTypeName<T>::Name));
                T* made = holder->AddComponent<T>();
                instance = made;
                engine.DontDestroyOnLoad(*holder);
            }
        }
        return instance.Get();
    }

    static bool HasInstance() { return static_cast<bool>(instance); }

protected:
    // Derived classes with a creation step of their own call this first.
    void Awake() override {
        if (!instance) {
            instance = static_cast<T*>(this);
            engine::Engine::Current().DontDestroyOnLoad(Owner());
        } else if (instance.Get() != static_cast<T*>(this)) {
            // Outside a frame the engine destroys at once, which would free this component under
            // the derived creation step that called us; so the removal waits for the next frame.
            auto& engine = engine::Engine::Current();
            if (engine.InFrame()) {
                engine.Destroy(GetSceneObject());
            } else {
                engine::Ref<engine::SceneObject> self = GetSceneObject();
                engine.Post([self] {
                    if (self) engine::Destroy(self.Get());
                });
            }
        }
    }

private:
    static inline engine::Ref<T> instance;
    static inline std::recursive_mutex sync;
};
