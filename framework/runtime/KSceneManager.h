// Switches between the screens of the one engine scene: screens are KScene sub-trees under the
// manager's object, keyed by their object's name; a change disables the current screen and
// enables the next within the call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "framework/runtime/KScene.h"
#include "framework/runtime/KTypeName.h"

namespace K7v {

class KSceneManager : public engine::Component {
public:
    // In registration order; a screen of a name already present takes that entry's place.
    using SceneMap = std::vector<std::pair<std::string, engine::Ref<KScene>>>;

    static KSceneManager* Instance() { return s_instance.Get(); }

    const SceneMap& Scenes() const { return _scenes; }
    KScene* ActiveScene() const { return KScene::Current(); }
    void SetActiveScene(KScene* scene) { KScene::SetCurrent(scene); }
    KScene* StartScene() const { return _startScene.Get(); }
    // Set in the scene, before the manager wakes.
    void SetStartScene(KScene* scene) { _startScene = scene; }

    // Nothing is loaded and no fade is shown, so the task is complete when the call returns: true
    // when the current screen changed. `funProgress` and `useFade` are accepted and not used.
    // A fault of a screen's hooks or of `funChanged` ends the change there and is the task's error.
    engine::Task<bool> ChangeScene(KScene* scene, std::function<void()> funChanged = {},
                                   std::function<void(float)> funProgress = {}, bool useFade = false);
    engine::Task<bool> ChangeScene(std::string_view sceneName, std::function<void()> funChanged = {},
                                   std::function<void(float)> funProgress = {}, bool useFade = false);
    // By the class name of T, so T's screen object carries exactly that name.
    template <KNamedType T>
    engine::Task<bool> ChangeScene(std::function<void()> funChanged = {}, std::function<void(float)> funProgress = {},
                                   bool useFade = false) {
        return ChangeScene(KTypeName<T>::Name, std::move(funChanged), std::move(funProgress), useFade);
    }

    // Replaces an earlier screen of the same name.
    void AddScene(KScene* scene);
    // Forgets the screen and destroys its scene object.
    void RemoveScene(KScene* scene);
    KScene* FindScene(std::string_view key) const;
    // The first registered screen, or null.
    KScene* GetFirstScene() const;

protected:
    void Awake() override;
    void Start() override;

private:
    bool SwitchTo(KScene* scene, const std::function<void()>& funChanged);

    static engine::Ref<KSceneManager> s_instance;
    SceneMap _scenes;
    engine::Ref<KScene> _startScene;
};

}  // namespace K7v
