// Shortcuts of the quiz-stage objects; each reads null while there is no root.
#include "game/stage/YkBaseObject.h"

#include "game/stage/YkRoot.h"

namespace K7v::Yolkara {

YkRoot* YkBaseObject::Root() {
    return YkRoot::Instance();
}

KScene* YkBaseObject::Scene_Lobby() {
    return Root() ? Root()->Scene_Lobby() : nullptr;
}

YkScene_MainGame* YkBaseObject::Scene_MainGame() {
    return Root() ? Root()->Scene_MainGame() : nullptr;
}

YkStageQuiz* YkBaseObject::StageQuiz() {
    return Root() ? Root()->StageQuiz() : nullptr;
}

}  // namespace K7v::Yolkara
