// Base of the game's session records.
#pragma once

#include <memory>

#include "game/content/KNetData.h"

namespace K7v::Yolkara {

class YkNetData : public KNetData {
public:
    std::unique_ptr<KNetData> Clone() const override { return std::make_unique<YkNetData>(*this); }
};

}  // namespace K7v::Yolkara
