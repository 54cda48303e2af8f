// The end of a stage as a pupil sees it: the result panel over the main game screen and the
// rank screen beside it, with their positions, pictures and texts.
#pragma once

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkScene_MainGame;
class YkScene_Rank;

class YkResultSceneArt {
public:
    // The result panel on the main game screen, handed to the game's settings (hidden).
    static void BuildResultPanel(YkScene_MainGame* game, engine::SceneObject* screen);
    // The rank screen on the game canvas (hidden until the result panel opens it).
    static YkScene_Rank* BuildRankScreen(engine::SceneObject* canvas);
};

}  // namespace K7v::Yolkara
