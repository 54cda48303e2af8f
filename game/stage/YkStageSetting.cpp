// The nine sub-stage rules.
#include "game/stage/YkStageSetting.h"

namespace K7v::Yolkara {

// Fills the rule table and looks rules up in it. Slot i holds sub-stage i + 1, so i >= 3 means
// sub-stage 4 onwards.
StageSettingTable DefaultStageSettings() {
    StageSettingTable table{};
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].UseBlockShuffle = false;
        table[i].UseTrapBlock = i >= 1;
        table[i].UseIceBlock = i >= 3;
    }
    return table;
}

NStageSetting StageSettingFor(const StageSettingTable& table, int32_t subStage) {
    // Checked before the subtraction below, which for 0 would give a huge index.
    if (subStage < 1 || subStage > static_cast<int32_t>(table.size())) return {};
    return table[static_cast<size_t>(subStage - 1)];
}

}  // namespace K7v::Yolkara
