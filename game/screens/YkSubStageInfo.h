// One sub-stage button of the lobby: pressable only when unlocked, with three stars that light
// up as they are earned.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Image;
class SceneObject;
}  // namespace engine

namespace K7v::Yolkara {

class YkNetData_StageInfo;

class YkSubStageInfo : public engine::Component {
public:
    // The colour of a star not earned.
    static constexpr engine::Color DefaultStarColor{113.0f / 255.0f, 101.0f / 255.0f, 101.0f / 255.0f, 233.0f / 255.0f};

    // Set in the scene.
    engine::Ref<engine::Button> Button;
    std::array<engine::Ref<engine::Image>, 3> StarImages;
    engine::Ref<engine::SceneObject> LockMark;  // optional: shown while the sub-stage is locked

    // Shows one catalogue entry; nothing for none.
    void InitInfo(const YkNetData_StageInfo* netData);
};

}  // namespace K7v::Yolkara
