// The frame loop, the lifecycle lists, deferred destruction and scene loading.
#include "engine/core/Engine.h"

#include <stdexcept>

#include "engine/core/Fault.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
Engine* s_current = nullptr;
}

Engine::Engine(EngineOptions options)
    : _options(options),
      _activeScene(std::make_unique<Scene>("")),
      _persistentScene(std::make_unique<Scene>("DontDestroyOnLoad")),
      _mainThread(std::this_thread::get_id()) {
    if (s_current) throw std::logic_error("Only one engine may exist at a time.");
    s_current = this;
    if (options.RandomSeed != 0) Random::InitState(options.RandomSeed);
    _components.reserve(1024);
    _destroyObjects.reserve(64);
    _destroyComponents.reserve(16);
    _posted.reserve(16);
    _running.reserve(16);
}

Engine::~Engine() {
    _shuttingDown = true;
    for (auto& system : _systems) system->OnShutdown();
    // Work that will never run now goes while the engine and its objects still exist, since
    // what it holds (a task's completion, say) may free coroutines that touch them.
    {
        std::vector<std::function<void()>> unrun;
        {
            std::lock_guard lock(_postMutex);
            unrun.swap(_posted);
        }
    }
    for (Scene* scene : {_activeScene.get(), _persistentScene.get()}) {
        while (scene->RootCount() > 0) DestroyNow(scene->Root(scene->RootCount() - 1));
    }
    _systemIndex.clear();
    while (!_systems.empty()) _systems.pop_back();
    s_current = nullptr;
}

Engine& Engine::Current() {
    if (!s_current) throw std::logic_error("No engine exists.");
    return *s_current;
}

bool Engine::HasCurrent() {
    return s_current != nullptr;
}

namespace {
// Leaves the frame however Tick ends: an engine stuck "in frame" would defer every Destroy
// for ever.
class FrameScope {
public:
    explicit FrameScope(bool& inFrame) : _inFrame(inFrame) { _inFrame = true; }
    ~FrameScope() { _inFrame = false; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    bool& _inFrame;
};
}  // namespace

void Engine::Tick(double unscaledDelta) {
    FrameScope frame(_inFrame);
    ++_frameCount;
    _unscaledDeltaTime = static_cast<float>(unscaledDelta);
    _deltaTime = static_cast<float>(unscaledDelta * _timeScale);
    _unscaledTime += unscaledDelta;
    _time += static_cast<double>(_deltaTime);

    // What existed when the frame began; anything created during it waits for the next frame.
    const size_t count = _components.size();

    // 1. Work handed over by other threads first, so the frame sees its results.
    RunMainThreadQueue();

    // 2. Input before behaviours, so Update reads this frame's pointer and clicks.
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnInput();

    // 3. Start, once, before a component's first Update.
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (c && !c->_started && c->_enabledCalled) {
            c->_started = true;
            Guarded(*c, "Start", [c] { c->Start(); });
        }
    }

    // 4. Update.
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (c && c->_started && c->_enabledCalled) Guarded(*c, "Update", [c] { c->Update(); });
    }

    // 5. Routines and waiting tasks resume after Update, as they would in a frame-based engine,
    //    so a routine waiting one frame sees the Update that followed its yield.
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnRoutines();

    // 6. LateUpdate, for what follows the results of Update (cameras, trailing gauges).
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (c && c->_started && c->_enabledCalled) Guarded(*c, "LateUpdate", [c] { c->LateUpdate(); });
    }

    // 7. Tweens and animators after all behaviours, so what they set is what gets drawn.
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnAnimate();

    // 8. Audio follows the final positions and volumes of the frame.
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnAudio();

    // 9. Render what the frame settled on.
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnRender();

    // 10. Destruction last: every pass above saw the same objects. A scene load replaces
    //     everything, so it follows.
    RunDestroyQueue();
    if (_hasPendingScene) {
        _hasPendingScene = false;
        std::string name = std::move(_pendingScene);
        _pendingScene.clear();
        PerformSceneLoad(name);
    }
    if (_needsCompaction) Compact();
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnEndOfFrame();
}

void Engine::Advance(int frames, double step) {
    for (int i = 0; i < frames; ++i) Tick(step);
}

void Engine::RunMainThreadQueue() {
    {
        std::lock_guard lock(_postMutex);
        if (_posted.empty()) return;
        _running.swap(_posted);
    }
    for (auto& work : _running) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("Posted work failed: ") + e.what());
        } catch (...) {
            Log::Error("Posted work failed: an exception that is not a std::exception");
        }
    }
    _running.clear();
}

void Engine::Post(std::function<void()> work) {
    std::lock_guard lock(_postMutex);
    _posted.push_back(std::move(work));
}

void Engine::Register(Component* component) {
    component->_engineIndex = _components.size();
    _components.push_back(component);
    ++_liveComponents;
}

void Engine::Unregister(Component* component) {
    if (component->_engineIndex < _components.size() && _components[component->_engineIndex] == component) {
        _components[component->_engineIndex] = nullptr;
        --_liveComponents;
        _needsCompaction = true;
    }
    component->_engineIndex = static_cast<size_t>(-1);
}

void Engine::Compact() {
    size_t out = 0;
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i];
        if (!c) continue;
        c->_engineIndex = out;
        _components[out++] = c;
    }
    _components.resize(out);
    _needsCompaction = false;
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> object(new SceneObject(std::move(name), false));
    SceneObject* raw = object.get();
    raw->_activeInHierarchy = parent ? parent->_activeInHierarchy : true;
    raw->PlaceUnder(parent, std::move(object));
    if (Building()) _builtRoots.emplace_back(raw);
    return raw;
}

SceneObject* Engine::CreateUIObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> object(new SceneObject(std::move(name), true));
    SceneObject* raw = object.get();
    raw->_activeInHierarchy = parent ? parent->_activeInHierarchy : true;
    raw->PlaceUnder(parent, std::move(object));
    if (Building()) _builtRoots.emplace_back(raw);
    return raw;
}

void Engine::BeginBuild() {
    ++_buildDepth;
}

void Engine::EndBuild() {
    if (_buildDepth == 0) return;
    if (--_buildDepth > 0) return;
    // Activation may create objects of its own (outside any build); those activate themselves.
    std::vector<Ref<SceneObject>> built;
    built.swap(_builtRoots);
    for (auto& ref : built) {
        SceneObject* object = ref.Get();
        if (object && object->_activeInHierarchy && !object->_destroying) object->Activate();
    }
}

void Engine::Destroy(SceneObject* object) {
    if (!object || object->_pendingDestroy || object->_destroying) return;
    if (!_inFrame) {
        DestroyNow(object);
        return;
    }
    object->_pendingDestroy = true;
    _destroyObjects.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->_destroying) return;
    if (!component->IsBehaviour()) {
        Log::Error("A transform cannot be destroyed apart from its scene object.");
        return;
    }
    if (!_inFrame) {
        DestroyImmediate(component);
        return;
    }
    _destroyComponents.emplace_back(component);
}

void Engine::DestroyImmediate(SceneObject* object) {
    if (object) DestroyNow(object);
}

void Engine::DestroyImmediate(Component* component) {
    if (!component || component->_destroying) return;
    if (!component->IsBehaviour()) {
        Log::Error("A transform cannot be destroyed apart from its scene object.");
        return;
    }
    SceneObject* owner = component->_owner;
    Ref<Component> alive(component);
    component->_destroying = true;
    if (component->_enabledCalled) component->CallDisable();
    if (component->_awoken) component->CallDestroy();
    if (!alive) return;
    Unregister(component);
    component->InvalidateRefs();
    auto& list = owner->_components;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == component) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            owner->ComponentsChanged();
            break;
        }
    }
}

void Engine::DestroyNow(SceneObject* object) {
    if (object->_destroying) return;
    Ref<SceneObject> alive(object);
    object->ForEachInTree([](SceneObject& o) { o._destroying = true; });
    // OnDisable for everything that was enabled, then OnDestroy for everything that woke,
    // parents before children, while the whole tree still exists.
    object->ForEachInTree([](SceneObject& o) {
        for (size_t i = 0; i < o._components.size(); ++i) {
            Component* c = o._components[i].get();
            c->_destroying = true;
            if (c->_enabledCalled) c->CallDisable();
        }
    });
    object->ForEachInTree([](SceneObject& o) {
        for (size_t i = 0; i < o._components.size(); ++i) {
            Component* c = o._components[i].get();
            if (c->IsBehaviour() && c->_awoken) c->CallDestroy();
        }
    });
    if (!alive) return;
    object->ForEachInTree([this](SceneObject& o) {
        for (auto& c : o._components)
            if (c->IsBehaviour()) Unregister(c.get());
    });
    object->InvalidateTree();
    auto self = object->Detach();
    self.reset();
}

void Engine::RunDestroyQueue() {
    // Hooks may queue more, of either kind; run until nothing is left.
    while (!_destroyComponents.empty() || !_destroyObjects.empty()) {
        for (size_t i = 0; i < _destroyComponents.size(); ++i) {
            if (Component* c = _destroyComponents[i].Get()) DestroyImmediate(c);
        }
        _destroyComponents.clear();
        for (size_t i = 0; i < _destroyObjects.size(); ++i) {
            if (SceneObject* o = _destroyObjects[i].Get()) DestroyNow(o);
        }
        _destroyObjects.clear();
    }
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    _sceneBuilders[name] = std::move(builder);
}

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered.");
        return;
    }
    if (_inFrame) {
        _pendingScene = name;
        _hasPendingScene = true;
        return;
    }
    PerformSceneLoad(name);
}

void Engine::PerformSceneLoad(const std::string& name) {
    while (_activeScene->RootCount() > 0) DestroyNow(_activeScene->Root(_activeScene->RootCount() - 1));
    _activeScene->_name = name;
    BuildScope scope;
    _sceneBuilders[name]();
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
    SceneObject* root = object.Root();
    if (root->_scene == _persistentScene.get()) return;
    auto self = root->Detach();
    root->_scene = _persistentScene.get();
    root->SetSceneRecursive(_persistentScene.get());
    _persistentScene->_roots.push_back(std::move(self));
}

SceneObject* Engine::FindObject(std::string_view name) {
    SceneObject* found = nullptr;
    for (Scene* scene : {_activeScene.get(), _persistentScene.get()}) {
        for (size_t i = 0; i < scene->RootCount() && !found; ++i) {
            scene->Root(i)->ForEachInTree([&](SceneObject& o) {
                if (!found && o.ActiveInHierarchy() && o.Name() == name) found = &o;
            });
        }
    }
    return found;
}

void Engine::RequestQuit() {
    if (_quitRequested) return;
    _quitRequested = true;
    for (size_t i = 0; i < _components.size(); ++i)
        if (Component* c = _components[i]) Guarded(*c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
}

SceneObject* CreateObject(std::string name, SceneObject* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}
SceneObject* CreateUIObject(std::string name, SceneObject* parent) {
    return Engine::Current().CreateUIObject(std::move(name), parent);
}
void Destroy(SceneObject* object) {
    Engine::Current().Destroy(object);
}
void Destroy(Component* component) {
    Engine::Current().Destroy(component);
}
void DestroyImmediate(SceneObject* object) {
    Engine::Current().DestroyImmediate(object);
}
void DestroyImmediate(Component* component) {
    Engine::Current().DestroyImmediate(component);
}
void DontDestroyOnLoad(SceneObject& object) {
    Engine::Current().DontDestroyOnLoad(object);
}

}  // namespace engine
