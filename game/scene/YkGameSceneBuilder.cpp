// Composing the game scene from the stage scene and the lobby's screens.
#include "game/scene/YkGameSceneBuilder.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KSceneManager.h"
#include "framework/services/KWindowManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkLobbySceneArt.h"
#include "game/scene/YkSceneKit.h"
#include "game/screens/YkFpsInfo.h"
#include "game/screens/YkGuestProgress.h"
#include "game/screens/YkOptionManager.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

using namespace SceneKit;

YkGameScene YkGameSceneBuilder::Build(engine::TextAssetPtr questions, bool withSound) {
    YkGameScene out;
    out.Stage = YkStageSceneBuilder::Build({3, 1, 1}, std::move(questions), withSound);
    YkScene_MainGame::s_quitOnLeave = false;
    {
        engine::BuildScope build;
        // Made after the root, so that it wakes after the root has built the catalogue.
        engine::CreateObject("YkGuestProgress")->AddComponent<YkGuestProgress>();
        out.Lobby = YkLobbySceneArt::BuildLobby(out.Stage.Canvas);
        // Under the stage screen, the rank screen and the note pad, which open over it.
        engine::SceneObject& lobbyObject = out.Lobby->Owner();
        lobbyObject.SetSiblingIndex(out.Stage.MainGame->Owner().SiblingIndex());
        out.Options = YkLobbySceneArt::BuildOptions();
        YkLobbySceneArt::BuildPopup();

        // The pause card's options button, beside its continue button.
        if (engine::SceneObject* card = out.Stage.MainGame->Owner().Find("PausePopup/Panel")) {
            engine::SceneObject* b = Box("OptionButton", card, 0.0f, 10.0f, 112.0f, 112.0f);
            AddArt(b, "ui/button_option", true);
            AddButton(b, [] {
                if (YkOptionManager* options = YkOptionManager::Instance()) options->OnClick_Open();
            });
        }
        // The stage screen fades in from black; the lobby opens clear.
        if (KWindowManager* windows = KWindowManager::Instance())
            if (engine::Image* fade = windows->_fade_image.Get()) fade->SetColor({0.0f, 0.0f, 0.0f, 0.0f});
        out.Stage.Root->Manager.Scene_Lobby = out.Lobby;
        // The manager may have woken already and listed its screens without the lobby.
        if (KSceneManager* scenes = out.Stage.Root->Manager.SceneManager.Get()) scenes->AddScene(out.Lobby);
        out.Stage.Root->GameSetting.StartScene = "YkScene_Lobby";
    }
    // The lobby chooses; the stage builder's choice was for a stage opened directly.
    YkNetDataCenter::ResetStageInfo();

    YkNetDataCenter::IsGuest = false;
    return out;
}

void YkGameSceneBuilder::AddFpsReadOut() {
    engine::SceneObject* canvasObject = engine::CreateUIObject("FpsCanvas");
    canvasObject->AddComponent<engine::Canvas>()->SetSortingOrder(40);
    engine::SceneObject* read = engine::CreateUIObject("YkFpsInfo", canvasObject);
    engine::Text* text = AddText(read, "", 36);
    text->SetAlignment(engine::eTextAnchor::MiddleLeft);
    engine::RectTransform* rt = read->GetRectTransform();
    rt->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    rt->SetAnchoredPosition({150.0f, -40.0f});
    rt->SetSizeDelta({260.0f, 60.0f});
    read->AddComponent<YkFpsInfo>();
}

void YkGameSceneBuilder::BuildSplash() {
    engine::BuildScope build;
    YkLobbySceneArt::BuildSplash(GameSceneName);
}

}  // namespace K7v::Yolkara
