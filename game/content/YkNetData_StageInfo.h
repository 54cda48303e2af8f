// Progress of one sub-stage: locked or not, and the stars won.
#pragma once

#include <cstdint>
#include <memory>

#include "game/content/YkNetData.h"

namespace K7v::Yolkara {

class YkNetData_StageInfo : public YkNetData {
public:
    bool IsLock = false;
    int32_t MainStage = 0;  // 0-based
    int32_t SubStage = 0;   // 0-based
    int32_t StarCount = 0;  // 0 to 3

    std::unique_ptr<KNetData> Clone() const override { return std::make_unique<YkNetData_StageInfo>(*this); }
};

}  // namespace K7v::Yolkara
