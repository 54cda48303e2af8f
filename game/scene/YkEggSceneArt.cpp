// The egg, the dinosaurs, the altar and the prop camera of the stage screen.
#include "game/scene/YkEggSceneArt.h"

#include "engine/core/SceneObject.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

void YkEggSceneArt::Build(YkScene_MainGame* game, engine::SceneObject* screen) {
    (void)game;
    (void)screen;
}

}  // namespace K7v::Yolkara
