// One row of the rank list: rank, name and score.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "framework/periphery/KListItem_base.h"

namespace engine {
class Text;
}

namespace K7v::Yolkara {

class YkListItem_Rank : public KListItem_base {
public:
    engine::Ref<engine::Text> Rank;
    engine::Ref<engine::Text> ID;
    engine::Ref<engine::Text> Score;

    // Virtual so that a drawn row can show more of its rank (a medal for the first places).
    virtual void InitItem(int32_t rank, const std::string& id, int32_t score);
};

}  // namespace K7v::Yolkara
