// Effect pools, hand-outs and the effects' clock.
#include "game/screens/effects/YkEffectManager.h"

#include <algorithm>

#include "engine/core/ProcessReset.h"
#include "engine/core/Time.h"

namespace K7v::Yolkara {

namespace {
// Hands effects out of per-name pools, takes them back and keeps the clock they age by. Add draws
// on a pool and records the hand-out; Remove undoes the first part of that, and effects call it
// themselves at the end of their removal. Pool and active list are both looked up by the object's
// name, so renaming an effect that is out cuts it off from them. DeltaTime is refreshed in Update
// and read by the effects as a static.
const bool s_resetRegistered = engine::ProcessReset::RegisterInitial(
    "YkEffectManager clock", YkEffectManager::DeltaTime, YkEffectManager::TimeScale);
}  // namespace

void YkEffectManager::Awake() {
    s_instance = this;
}

void YkEffectManager::OnDestroy() {
    // Only the registered manager clears the pointer, so an older one destroyed after a newer one
    // awoke leaves the newer in place.
    if (s_instance.Get() == this) s_instance = nullptr;
}

void YkEffectManager::Update() {
    DeltaTime = engine::Time::DeltaTime() * TimeScale;
}

// The effect returned stays at the front of the pool; the caller must erase it before handing it
// out.
YkEffectBase* YkEffectManager::FirstIdle(EffectList& pool) {
    while (!pool.empty()) {
        if (YkEffectBase* effect = pool.front().Get()) return effect;
        pool.erase(pool.begin());
    }
    return nullptr;
}

bool YkEffectManager::Remove(YkEffectBase* effect) {
    if (!effect) return false;
    engine::SceneObject& object = effect->Owner();
    auto it = _effect_pools.find(object.Name());
    if (it == _effect_pools.end()) return false;
    object.SetActive(false);
    const engine::Ref<YkEffectBase> ref(effect);
    if (auto out = _activeEffects.find(object.Name()); out != _activeEffects.end()) {
        EffectList& list = out->second;
        if (auto at = std::find(list.begin(), list.end(), ref); at != list.end()) list.erase(at);
    }
    // Pooling an effect twice would hand the same object out to two callers.
    EffectList& pool = it->second;
    if (std::find(pool.begin(), pool.end(), ref) != pool.end()) return true;
    // Entries of destroyed effects go first, so they do not count towards the limit below.
    std::erase_if(pool, [](const engine::Ref<YkEffectBase>& r) { return r.IsNull(); });
    if (pool.size() >= MaxPoolSize) {
        engine::Destroy(&object);
        return true;
    }
    pool.push_back(ref);
    // Under the manager, an idle effect no longer depends on the life of the screen it was shown
    // in.
    if (object.Parent() != GetSceneObject()) object.SetParent(GetSceneObject(), true);
    return true;
}

void YkEffectManager::Reserve(const engine::TemplatePtr& tmpl, size_t count) {
    if (!tmpl) return;
    count = std::min(count, MaxPoolSize);
    // Creates the pool entry even when it is empty, since Remove refuses a name that has none.
    EffectList& pool = _effect_pools[tmpl->Name];
    pool.reserve(count);
    _activeEffects[tmpl->Name].reserve(count);
    _handOuts.try_emplace(tmpl->Name, 0);
    while (PoolSize(tmpl->Name) < count) {
        engine::SceneObject* copy = engine::Instantiate(*tmpl, GetSceneObject());
        YkEffectBase* effect = copy->GetComponentInChildren<YkEffectBase>(true);
        if (!effect) {
            engine::Log::Error("[YkEffectManager] The template " + tmpl->Name + " holds no effect of that kind");
            engine::Destroy(copy);
            return;
        }
        effect->Owner().SetName(tmpl->Name);
        // Remove disables and pools the new copy without it ever counting as a hand-out.
        Remove(effect);
    }
}

// Both counts read zero right afterwards, even while effects still wait for their particles. Those
// are pooled later, as Remove accepts an effect that is missing from the active list.
void YkEffectManager::DestroyAll(bool immediate) {
    // Taken out first: a removal reaches back into the lists.
    _destroying.clear();
    for (auto& [name, effects] : _activeEffects) {
        _destroying.insert(_destroying.end(), effects.begin(), effects.end());
        effects.clear();
    }
    for (auto& [name, count] : _handOuts) count = 0;
    for (const auto& ref : _destroying)
        if (YkEffectBase* effect = ref.Get()) effect->Destroy(immediate);
    _destroying.clear();
}

size_t YkEffectManager::PoolSize(const std::string& name) const {
    auto it = _effect_pools.find(name);
    if (it == _effect_pools.end()) return 0;
    return static_cast<size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const auto& r) { return !r.IsNull(); }));
}

size_t YkEffectManager::HandedOutCount(const std::string& name) const {
    auto it = _handOuts.find(name);
    return it == _handOuts.end() ? 0 : it->second;
}

size_t YkEffectManager::OutCount(const std::string& name) const {
    auto it = _activeEffects.find(name);
    if (it == _activeEffects.end()) return 0;
    return static_cast<size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const auto& r) { return !r.IsNull(); }));
}

}  // namespace K7v::Yolkara
