// The whole game as it ships: the stage scene with the lobby as its start screen, the options
// panel and the message popup; and the start-up scene with the splash that leads to it.
#pragma once

#include "engine/core/Texture.h"
#include "game/scene/YkStageSceneBuilder.h"

namespace K7v::Yolkara {

class YkOptionManager;
class YkScene_Lobby;

struct YkGameScene {
    YkStageScene Stage;
    YkScene_Lobby* Lobby = nullptr;
    YkOptionManager* Options = nullptr;
};

class YkGameSceneBuilder {
public:
    // The engine scene names: the start-up scene and the game's one scene.
    static constexpr const char* SplashSceneName = "Splash";
    static constexpr const char* GameSceneName = "Game";

    // Builds the game scene in the current engine scene; the lobby opens at the first frame,
    // with the pupil signed out.
    static YkGameScene Build(engine::TextAssetPtr questions = nullptr, bool withSound = false);
    // The frame-rate read-out in the window's top-left corner, over every screen.
    static void AddFpsReadOut();
    // Builds the start-up scene: the splash, which loads GameSceneName when it has faded out.
    static void BuildSplash();
};

}  // namespace K7v::Yolkara
