// The effect manager: hands out effects copied from their templates, takes them back into
// per-template pools, and keeps the effects' own clock.
//
// Design note. Pools are keyed by the template's name, which every copy carries as its own name,
// so an effect finds its pool without remembering its template. Idle effects are disabled and
// parented to the manager; a pool grows to as many effects as ever ran at once (up to
// MaxPoolSize, beyond which a returned effect is destroyed), so the frequent click and wrong
// marks stop creating scene objects once enough of them exist. The lists keep their room: once a
// round has shown as many effects at once as it will, handing them out and back costs nothing.
// `TimeScale` is the one knob the game turns to speed up, slow or freeze every effect;
// `DeltaTime` is the step effects age by.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "game/screens/effects/YkEffectBase.h"

namespace K7v::Yolkara {

// An idle effect of another kind than the one asked for.
class YkEffectCastException : public std::runtime_error {
public:
    YkEffectCastException() : std::runtime_error("Specified cast is not valid.") {}
};

class YkEffectManager : public engine::Component {
public:
    struct NTemplates {
        engine::TemplatePtr Click;
        engine::TemplatePtr ResultWin;
        engine::TemplatePtr Wrong;
        engine::TemplatePtr IceExplosion;
    };

    // Set in the scene.
    NTemplates Templates;

    // Idle effects kept per template; one returned to a full pool is destroyed.
    static constexpr size_t MaxPoolSize = 32;

    // This frame's effect time step: the engine's scaled frame delta times TimeScale.
    static inline float DeltaTime = 0.0f;
    static inline float TimeScale = 1.0f;

    static YkEffectManager* Instance() { return s_instance.Get(); }

    // An effect of `tmpl` under `parent` (null: the manager), taken from its pool when one is
    // idle, else copied. The caller places it. Throws YkEffectCastException when the idle
    // effect is not a T; returns null (logged) when a new copy holds no T.
    template <class T = YkEffectBase>
    T* Add(const engine::Template& tmpl, engine::SceneObject* parent = nullptr);
    template <class T = YkEffectBase>
    T* Add(const engine::TemplatePtr& tmpl, engine::SceneObject* parent = nullptr) {
        if (!tmpl) {
            engine::Log::Error("[YkEffectManager] Add: the template is none");
            return nullptr;
        }
        return Add<T>(*tmpl, parent);
    }
    // Disables the effect and puts it in its pool (destroys it when the pool is full); false (and
    // nothing changed) when no pool has its name.
    bool Remove(YkEffectBase* effect);
    // Makes idle copies of `tmpl` until its pool holds `count` (at most MaxPoolSize), so that the
    // first uses during play take from the pool instead of building effects, and makes room for
    // that many out at once.
    void Reserve(const engine::TemplatePtr& tmpl, size_t count);
    // Destroys every effect handed out since the last call; the pools keep what they hold.
    void DestroyAll(bool immediate);

    // Idle effects in the pool of that name.
    size_t PoolSize(const std::string& name) const;
    // Hand-outs of that name since the last DestroyAll, one per hand-out.
    size_t HandedOutCount(const std::string& name) const;
    // Effects of that name handed out and not back in their pool.
    size_t OutCount(const std::string& name) const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    using EffectList = std::vector<engine::Ref<YkEffectBase>>;

    // The first idle effect that still exists, dropping destroyed ones on the way; null when
    // the pool is empty.
    static YkEffectBase* FirstIdle(EffectList& pool);

    std::map<std::string, EffectList> _effect_pools;
    // Out now, per name: an effect leaves its list when it returns to its pool.
    std::map<std::string, EffectList> _activeEffects;
    std::map<std::string, size_t> _handOuts;
    EffectList _destroying;  // DestroyAll's working list, kept for its room

    static inline engine::Ref<YkEffectManager> s_instance;
};

template <class T>
T* YkEffectManager::Add(const engine::Template& tmpl, engine::SceneObject* parent) {
    static_assert(std::is_base_of_v<YkEffectBase, T>, "effects derive from YkEffectBase");
    if (!parent) parent = GetSceneObject();
    EffectList& pool = _effect_pools[tmpl.Name];
    T* effect = nullptr;
    if (YkEffectBase* idle = FirstIdle(pool)) {
        effect = dynamic_cast<T*>(idle);
        if (!effect) throw YkEffectCastException();
        pool.erase(pool.begin());
        effect->Owner().SetParent(parent, true);
        effect->Owner().SetActive(true);
    } else {
        engine::SceneObject* copy = engine::Instantiate(tmpl, parent);
        effect = copy->GetComponentInChildren<T>(true);
        if (!effect) {
            engine::Log::Error("[YkEffectManager] The template " + tmpl.Name + " holds no effect of that kind");
            engine::Destroy(copy);
            return nullptr;
        }
        effect->Owner().SetName(tmpl.Name);
    }
    _activeEffects[tmpl.Name].emplace_back(effect);
    ++_handOuts[tmpl.Name];
    return effect;
}

}  // namespace K7v::Yolkara
