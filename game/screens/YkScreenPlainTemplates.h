// Plain stand-ins for the rank screen's row template: every text the row reaches is there, laid
// out in a flat strip.
#pragma once

#include "engine/core/Template.h"

namespace K7v::Yolkara {

class YkScreenPlainTemplates {
public:
    // "ListItem_Rank": a 1200 × 80 strip with a YkListItem_Rank and its texts "Rank", "ID" and
    // "Score" from left to right.
    static engine::TemplatePtr RankListItem();
};

}  // namespace K7v::Yolkara
