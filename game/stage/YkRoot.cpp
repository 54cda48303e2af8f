// Start-up of the game root and the note pad's buttons.
#include "game/stage/YkRoot.h"

#include <exception>

#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "framework/runtime/KSceneManager.h"
#include "framework/services/KWindow_base.h"
#include "game/content/YkDataInfoManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/stage/YkStageQuizData.h"

namespace K7v::Yolkara {

// Brings the game root up and down and switches the note pad. Awake loads the question table, then
// publishes the instance, the window template path and the board rules; Start only then asks the
// scene manager for the start screen. A failed table load is logged and the remaining steps still
// run. OnDestroy withdraws what Awake published.
void YkRoot::Awake() {
    if (GameSetting.DataInfoJson) {
        const engine::TextAsset& asset = *GameSetting.DataInfoJson;
        const std::string_view bytes(reinterpret_cast<const char*>(asset.Bytes.data()), asset.Bytes.size());
        try {
            // The game has read this asset once already when it checked its cache at start.
            if (!YkDataInfoManager::HoldsTableOf(bytes)) YkDataInfoManager::LoadAll(bytes);
        } catch (const std::exception& e) {
            engine::Log::Error(e.what());
        }
    } else {
        engine::Log::Error("DataInfoJson is not set; the question table stays empty.");
    }
    s_instance = this;
    KWindow_base::GuiPath = GuiPathValue;
    YkNetDataCenter::InitDatas();
    StageSetting = DefaultStageSettings();
    // Hands over the address of the member, so later edits to StageSetting count for boards, and
    // the pointer must be withdrawn before this root goes.
    SetStageSettingSource(&StageSetting);
}

void YkRoot::Start() {
    changeStartScene();
}

void YkRoot::OnDestroy() {
    // A root that a later one has replaced must leave the newer root's instance and rule source in
    // place.
    if (s_instance.Get() == this) {
        SetStageSettingSource(nullptr);
        s_instance.Reset();
    }
}

engine::SceneObject& YkRoot::GlyphHolder() {
    if (engine::SceneObject* holder = _glyphHolder.Get()) return *holder;
    engine::SceneObject* holder = engine::CreateUIObject("GlyphPool", &Owner());
    // Inactive, so that glyphs waiting under it are not shown.
    holder->SetActive(false);
    _glyphHolder = holder;
    return *holder;
}

void YkRoot::changeStartScene() {
    // The manager set in the scene comes first; the shared instance is the fallback.
    KSceneManager* manager = Manager.SceneManager ? Manager.SceneManager.Get() : KSceneManager::Instance();
    if (!manager) {
        engine::Log::Error("No scene manager to open the start screen \"" + GameSetting.StartScene + "\".");
        return;
    }
    engine::Forget(manager->ChangeScene(GameSetting.StartScene, {}, {}, false), "The start screen change");
}

void YkRoot::OnClick_OpenPaint() {
    if (engine::SceneObject* paint = Paint.Get()) paint->SetActive(true);
    // Outside a tutorial these references may be empty, hence the check on each.
    if (auto* acting = s_tutorialPaintActing.Get()) acting->SetActive(false);
    if (auto* acting = s_tutorialBrushActing.Get()) acting->SetActive(false);
}

void YkRoot::OnClick_ClosePaint() {
    if (engine::SceneObject* paint = Paint.Get()) paint->SetActive(false);
    if (auto* acting = s_tutorialPaintActing.Get()) acting->SetActive(true);
    if (auto* acting = s_tutorialBrushActing.Get()) acting->SetActive(true);
}

}  // namespace K7v::Yolkara
