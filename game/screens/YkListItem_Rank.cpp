// The rank row's texts.
#include "game/screens/YkListItem_Rank.h"

#include "engine/ui/Text.h"

namespace K7v::Yolkara {

// Writes one row's values into its texts, skipping a text that is not set; scores get no thousands
// separator, so 4400 reads "4400".
void YkListItem_Rank::InitItem(int32_t rank, const std::string& id, int32_t score) {
    if (engine::Text* text = Rank.Get()) text->SetText(std::to_string(rank));
    if (engine::Text* text = ID.Get()) text->SetText(id);
    if (engine::Text* text = Score.Get()) text->SetText(std::to_string(score));
}

}  // namespace K7v::Yolkara
