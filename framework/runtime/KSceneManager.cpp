// The scene manager: collecting the screens, the start screen and the three ways to change.
#include "framework/runtime/KSceneManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "framework/utilities/KLogger.h"

namespace K7v {

// Registers the KScene components found below the manager and moves between them. Awake fills the
// list and hides all but the start screen, then Start requests the first change. Both ChangeScene
// overloads here end in SwitchTo, the name form by way of FindScene, where an unknown name becomes
// null. Which screen is current is held by KScene, not by the manager, so enabling a screen from
// other code moves it too.
engine::Ref<KSceneManager> KSceneManager::s_instance;

void KSceneManager::Awake() {
    s_instance = this;
    // A KScene on the manager's own object is left out, since hiding it below would switch off the
    // manager as well.
    for (KScene* scene : GetComponentsInChildren<KScene>(true))
        if (scene->GetSceneObject() != GetSceneObject()) AddScene(scene);
    KScene* start = _startScene.Get();
    for (auto& [name, ref] : _scenes) {
        KScene* scene = ref.Get();
        if (scene && scene != start) scene->Owner().SetActive(false);
    }
}

void KSceneManager::Start() {
    if (KScene* start = _startScene.Get()) engine::Forget(ChangeScene(start), "KSceneManager: showing the start scene");
}

bool KSceneManager::SwitchTo(KScene* scene, const std::function<void()>& funChanged) {
    if (!scene) {
        KLogger::WriteError("NULL scene");
        return false;
    }
    if (scene == KScene::Current()) {
        scene->Owner().SetActive(true);
        return false;
    }
    if (KScene* current = KScene::Current()) current->Owner().SetActive(false);
    // Set before enabling, so the enable hook and the callback already see the new screen as
    // current; if either throws, it stays current.
    KScene::SetCurrent(scene);
    scene->Owner().SetActive(true);
    if (funChanged) funChanged();
    return true;
}

engine::Task<bool> KSceneManager::ChangeScene(KScene* scene, std::function<void()> funChanged,
                                              std::function<void(float)> /*funProgress*/, bool /*useFade*/) {
    try {
        return engine::Task<bool>::FromResult(SwitchTo(scene, funChanged));
    } catch (...) {
        return engine::Task<bool>::FromError(std::current_exception());
    }
}

engine::Task<bool> KSceneManager::ChangeScene(std::string_view sceneName, std::function<void()> funChanged,
                                              std::function<void(float)> funProgress, bool useFade) {
    return ChangeScene(FindScene(sceneName), std::move(funChanged), std::move(funProgress), useFade);
}

void KSceneManager::AddScene(KScene* scene) {
    if (!scene) return;
    for (auto& [name, entry] : _scenes) {
        if (name == scene->Name()) {
            // Overwriting in place keeps the order, and with it GetFirstScene; the earlier screen
            // is neither hidden nor destroyed here.
            entry = scene;
            return;
        }
    }
    _scenes.emplace_back(scene->Name(), engine::Ref<KScene>(scene));
}

void KSceneManager::RemoveScene(KScene* scene) {
    if (!scene) return;
    const std::string& key = scene->Name();
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&key](const auto& entry) { return entry.first == key; });
    if (it != _scenes.end()) _scenes.erase(it);
    // Reached without a matching entry too, so an unregistered screen is destroyed as well.
    engine::Destroy(scene->GetSceneObject());
}

KScene* KSceneManager::FindScene(std::string_view key) const {
    for (const auto& [name, scene] : _scenes)
        if (name == key) return scene.Get();
    return nullptr;
}

KScene* KSceneManager::GetFirstScene() const {
    return _scenes.empty() ? nullptr : _scenes.front().second.Get();
}

}  // namespace K7v
