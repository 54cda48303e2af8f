// The props of the stage screen: the egg on its altar beside the board, its shell pieces, the
// dinosaurs that hatch from it, and the camera the props and particle effects are seen through.
#pragma once

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkScene_MainGame;

class YkEggSceneArt {
public:
    // Builds the props in world units (and the main camera, unless there is one), hands them to
    // the game's egg, dinosaur and altar settings, and adds to `screen` the view they are drawn
    // by. Called after the board, HUD and items and before the panels, so the props draw over
    // the board and under the pause, help and result panels. Returns the view (null without a
    // screen), which the screen's layout may move.
    static engine::SceneObject* Build(YkScene_MainGame* game, engine::SceneObject* screen);
};

}  // namespace K7v::Yolkara
