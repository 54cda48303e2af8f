// The effects the board and its blocks show: a click at a matched block, an ice explosion at a
// melting block, a wrong mark beside a trap block, and the win burst over the board.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkStageEffects {
public:
    // Each places its effect over the UI point given (a block's position, in screen pixels), in
    // front of the board (z = 5) in the world of the main camera; with no effect manager or
    // template nothing is shown.
    // Fills the pools of the effects a round shows while it is played, as many as can run at
    // once when a pupil matches briskly, and the win burst: the round then builds none of them.
    static void Prepare();
    static void Click(engine::Vector3 at);
    static void IceExplosion(engine::Vector3 at);
    // The win burst over `over` (the board), wherever the window's shape has put it; without
    // one, at the props' origin.
    static void ResultWin(const engine::SceneObject* over);
    // Under `parent`, somewhere near `trapPosition`.
    static void Wrong(engine::SceneObject* parent, engine::Vector3 trapPosition);
};

}  // namespace K7v::Yolkara
