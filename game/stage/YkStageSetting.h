// The board rules of the nine sub-stages: whether boards shuffle on a timer, hold traps, or
// freeze blocks with ice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace K7v::Yolkara {

struct NStageSetting {
    bool UseBlockShuffle = false;
    bool UseTrapBlock = false;
    bool UseIceBlock = false;
};

using StageSettingTable = std::array<NStageSetting, 9>;

// The rules the game root fills in at creation: sub-stage 1 plain, 2 and 3 with traps, 4 to 9
// with traps and ice; no timed shuffles anywhere.
StageSettingTable DefaultStageSettings();

// The rule of a sub-stage (1 to 9) from `table`; out-of-range sub-stages read as plain boards.
NStageSetting StageSettingFor(const StageSettingTable& table, int32_t subStage);

}  // namespace K7v::Yolkara
