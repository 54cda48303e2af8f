// The end of a stage as a pupil sees it: the result panel over the main game screen and the
// rank screen beside it, with their positions, pictures and texts.
#pragma once

#include "engine/core/Template.h"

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
    // "ListItem_Rank": one drawn row of the rank list, 1160 x 104, a medal for places 1 to 3
    // and the rank number below them, the name, and the score with a star.
    static engine::TemplatePtr RankListItem();
};

}  // namespace K7v::Yolkara
