// A star that shrinks to nothing and fades out over half a second each time it is handed out.
#pragma once

#include "engine/core/Ref.h"
#include "game/screens/effects/YkEffectBase.h"

namespace engine {
class SpriteRenderer;
}

namespace K7v::Yolkara {

class YkEffectMovingStar : public YkEffectBase {
public:
    // Set in the scene; may be none.
    engine::Ref<engine::SpriteRenderer> StarSpirteRenderer;

protected:
    void Init() override;
};

}  // namespace K7v::Yolkara
