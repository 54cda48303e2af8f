// A guest's progress on this device: each stage opens at its first sub-stage, and a cleared
// sub-stage opens the next, as the catalogue shows in the lobby.
#pragma once

#include "engine/core/Component.h"

namespace K7v::Yolkara {

class YkGuestProgress : public engine::Component {
public:
    // Locks every sub-stage but the first of each stage, unless the one before it was cleared.
    static void ApplyLocks();

protected:
    // After the game root has built the catalogue.
    void Awake() override { ApplyLocks(); }
};

}  // namespace K7v::Yolkara
