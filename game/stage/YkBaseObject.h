// The base component of the quiz-stage objects: shortcuts to the game root, the stage screen
// and the board.
#pragma once

#include "engine/core/Component.h"

namespace K7v {
class KScene;
}

namespace K7v::Yolkara {

class YkRoot;
class YkScene_MainGame;
class YkStageQuiz;

class YkBaseObject : public engine::Component {
public:
    static YkRoot* Root();
    static KScene* Scene_Lobby();
    static YkScene_MainGame* Scene_MainGame();
    static YkStageQuiz* StageQuiz();
};

}  // namespace K7v::Yolkara
