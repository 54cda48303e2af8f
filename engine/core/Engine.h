// The engine: owns the scenes, the lifecycle lists and the systems, and runs one frame per Tick.
//
// Design note. Tick() spells out the whole frame in one place, in this order:
//   1. work posted from other threads      6. LateUpdate
//   2. input and the UI event system       7. tweens and animators
//   3. Start of new components             8. audio
//   4. Update                              9. render
//   5. routines and waiting tasks         10. deferred destruction, then a pending scene load
// Every pass walks the list as it stood when the frame began, so what a pass creates first runs
// in the next frame, and entries destroyed during a pass are skipped, never dereferenced.
// Destruction is last so that everything that ran this frame saw the same objects; the scene
// load follows it because it destroys everything anyway.
// A hook or UI handler that throws is logged with its component's type and object path (see
// Fault.h) and its pass goes on with the next component; whatever ends Tick, it leaves the frame,
// so a later Destroy is never deferred for ever.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

class SceneObject;
class Component;

// A part of the engine that runs at fixed points of the frame (input, routines, animation,
// audio, render). Systems are added once and live as long as the engine.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnInput() {}
    virtual void OnRoutines() {}
    virtual void OnAnimate() {}
    virtual void OnAudio() {}
    virtual void OnRender() {}
    // After deferred destruction, when every destroyed object is gone.
    virtual void OnEndOfFrame() {}
    // Before the engine goes away, while every scene object still exists.
    virtual void OnShutdown() {}
};

struct EngineOptions {
    uint32_t RandomSeed = 0;  // 0: seeded from the clock
    bool Headless = true;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; there is one at a time.
    static Engine& Current();
    static bool HasCurrent();

    void Tick(double unscaledDelta);
    // Runs `frames` frames of `step` seconds each.
    void Advance(int frames, double step = 1.0 / 60.0);
    bool InFrame() const { return _inFrame; }
    bool Headless() const { return _options.Headless; }

    // ---- time ----
    float DeltaTime() const { return _deltaTime; }
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }
    double TimeSinceStart() const { return _time; }
    double UnscaledTimeSinceStart() const { return _unscaledTime; }
    int64_t FrameCount() const { return _frameCount; }

    // ---- scenes ----
    Scene& ActiveScene() { return *_activeScene; }
    Scene& PersistentScene() { return *_persistentScene; }
    using SceneBuilder = std::function<void()>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return _sceneBuilders.count(name) != 0; }
    // Replaces the active scene: at the end of the frame when called during one, else at once.
    // Objects marked with DontDestroyOnLoad stay.
    void LoadScene(const std::string& name);
    void DontDestroyOnLoad(SceneObject& object);

    // Creates an object at the end of `parent`'s children, or as a root of the active scene.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject* CreateUIObject(std::string name, SceneObject* parent = nullptr);

    // Destroys the object (with its children) or the component at the end of this frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);

    // While a build is open, components get no Awake or OnEnable; when the outermost build
    // closes, every object created in it is activated in creation order. Templates and scene
    // builders build inside one, so fields are set before Awake reads them.
    void BeginBuild();
    void EndBuild();
    bool Building() const { return _buildDepth > 0; }

    // All components of type T in the active scene and then in the persistent one, in hierarchy
    // order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    // The same into `out` (emptied first), so a caller that asks every frame reuses its storage.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
        out.clear();
        for (Scene* scene : {_activeScene.get(), _persistentScene.get()})
            for (size_t i = 0; i < scene->RootCount(); ++i) CollectComponents(scene->Root(i), out, includeInactive);
    }
    // The first of FindObjectsOfType's list, found without making the list.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) {
        for (Scene* scene : {_activeScene.get(), _persistentScene.get()})
            for (size_t i = 0; i < scene->RootCount(); ++i)
                if (T* found = FirstInChildren<T>(scene->Root(i), includeInactive)) return found;
        return nullptr;
    }
    // First object of that name anywhere, active objects only.
    SceneObject* FindObject(std::string_view name);

    // ---- systems ----
    template <class T>
    T* GetSystem() const {
        auto it = _systemIndex.find(std::type_index(typeid(T)));
        return it == _systemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T, class... Args>
    T* AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = system.get();
        _systemIndex[std::type_index(typeid(T))] = raw;
        _systems.push_back(std::move(system));
        return raw;
    }
    template <class T>
    T* GetOrAddSystem() {
        if (T* s = GetSystem<T>()) return s;
        return AddSystem<T>();
    }

    // ---- main thread ----
    bool IsMainThread() const { return std::this_thread::get_id() == _mainThread; }
    // Safe from any thread; runs at the start of the next frame, oldest first.
    void Post(std::function<void()> work);

    // ---- application ----
    void RequestQuit();
    bool QuitRequested() const { return _quitRequested; }

    // Number of live components in the lifecycle list (for tests and benchmarks).
    size_t ComponentCount() const { return _liveComponents; }

private:
    friend class SceneObject;
    friend class Component;

    template <class T>
    void CollectComponents(SceneObject* root, std::vector<T*>& out, bool includeInactive);
    template <class T>
    static T* FirstInChildren(SceneObject* root, bool includeInactive);

    void Register(Component* component);
    void Unregister(Component* component);
    void RunMainThreadQueue();
    void RunDestroyQueue();
    void Compact();
    void PerformSceneLoad(const std::string& name);
    void DestroyNow(SceneObject* object);

    EngineOptions _options;
    std::unique_ptr<Scene> _activeScene;
    std::unique_ptr<Scene> _persistentScene;
    std::map<std::string, SceneBuilder> _sceneBuilders;
    std::string _pendingScene;
    bool _hasPendingScene = false;

    std::vector<Component*> _components;  // creation order; null where destroyed
    size_t _liveComponents = 0;
    bool _needsCompaction = false;

    std::vector<Ref<SceneObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;

    int _buildDepth = 0;
    std::vector<Ref<SceneObject>> _builtRoots;

    std::vector<std::unique_ptr<EngineSystem>> _systems;
    std::map<std::type_index, EngineSystem*> _systemIndex;

    std::mutex _postMutex;
    std::vector<std::function<void()>> _posted;
    std::vector<std::function<void()>> _running;
    std::thread::id _mainThread;

    float _deltaTime = 0.0f;
    float _unscaledDeltaTime = 0.0f;
    float _timeScale = 1.0f;
    double _time = 0.0;
    double _unscaledTime = 0.0;
    int64_t _frameCount = 0;
    bool _inFrame = false;
    bool _quitRequested = false;
    bool _shuttingDown = false;
};

// Free-standing shortcuts over Engine::Current(), as game code calls them.
SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
SceneObject* CreateUIObject(std::string name, SceneObject* parent = nullptr);
void Destroy(SceneObject* object);
void Destroy(Component* component);
void DestroyImmediate(SceneObject* object);
void DestroyImmediate(Component* component);
void DontDestroyOnLoad(SceneObject& object);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}

// A build scope as an object: BeginBuild on construction, EndBuild on destruction.
class BuildScope {
public:
    BuildScope() { Engine::Current().BeginBuild(); }
    ~BuildScope() { Engine::Current().EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace engine

#include "engine/core/SceneObject.h"

template <class T>
void engine::Engine::CollectComponents(SceneObject* root, std::vector<T*>& out, bool includeInactive) {
    root->CollectInChildren<T>(out, includeInactive);
}

template <class T>
T* engine::Engine::FirstInChildren(SceneObject* root, bool includeInactive) {
    return root->GetComponentInChildren<T>(includeInactive);
}
