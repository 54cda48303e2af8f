// The lobby as a pupil sees it: the first page with its buttons, the sign-in, grade, stage,
// sub-stage, information and coming-soon popups; the options panel; the message popup; and
// the start-up scene's splash. Every position, size and colour of these screens lives here.
#pragma once

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkOptionManager;
class YkScene_Lobby;

class YkLobbySceneArt {
public:
    // The lobby screen under the game canvas, closed until the scene manager opens it.
    static YkScene_Lobby* BuildLobby(engine::SceneObject* canvas);
    // The options panel on a canvas of its own over the screens.
    static YkOptionManager* BuildOptions();
    // The message popup on a canvas of its own over everything.
    static void BuildPopup();
    // The start-up scene: the splash picture fading in and out, then the scene `next`.
    static void BuildSplash(const char* next);
};

}  // namespace K7v::Yolkara
