// The stage as a pupil sees it: the game root, the managers, the canvases, the board, the main
// game screen with its texts, gauges, items and panels, the countdown template, the result panel
// and the rank screen. Every position, size and colour of the stage screen lives here.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Texture.h"

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkRoot;
class YkScene_MainGame;
class YkStageItem;
class YkStageQuiz;

struct YkStageChoice {
    int32_t Grade = 3;
    int32_t Stage = 1;
    int32_t SubStage = 1;
};

struct YkStageScene {
    YkRoot* Root = nullptr;
    YkScene_MainGame* MainGame = nullptr;
    YkStageQuiz* Board = nullptr;
    std::array<YkStageItem*, 3> Items{};
    engine::SceneObject* Canvas = nullptr;  // the game canvas, parent of every screen
};

class YkStageSceneBuilder {
public:
    // Builds the whole stage scene in the current engine scene and chooses the sub-stage as a
    // guest; the main game screen opens at the first frame. `questions` is the question
    // table's cache for the root (null: the table already loaded stays). With sound, a sound
    // manager plays the music and the effects (a window run; headless runs stay silent).
    static YkStageScene Build(const YkStageChoice& choice, engine::TextAssetPtr questions = nullptr,
                              bool withSound = false);
};

}  // namespace K7v::Yolkara
