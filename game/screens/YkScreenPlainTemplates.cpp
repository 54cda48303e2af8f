// The plain rank row.
#include "game/screens/YkScreenPlainTemplates.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/YkListItem_Rank.h"

namespace K7v::Yolkara {

namespace {

// Builds the rank row's template in code: a tinted strip whose three texts lie side by side and
// are handed to its YkListItem_Rank. The widths 200, 700 and 300 add up to RowWidth and each
// column starts where the one before ends, so changing one means moving its neighbours.
constexpr float RowWidth = 1200.0f;
constexpr float RowHeight = 80.0f;

engine::Text* Column(engine::SceneObject& row, const char* name, float left, float width) {
    engine::SceneObject* part = engine::CreateUIObject(name, &row);
    engine::RectTransform* rect = part->GetRectTransform();
    rect->SetSizeDelta({width, RowHeight});
    // Turns a left edge into the offset of the column's centre from the row's centre: Rank gets 0
    // + 100 - 600 = -500, Score 900 + 150 - 600 = 450.
    rect->SetAnchoredPosition({left + width * 0.5f - RowWidth * 0.5f, 0.0f});
    auto* text = part->AddComponent<engine::Text>();
    text->SetFontSize(40);
    text->SetColor(engine::Color{0.25f, 0.18f, 0.1f, 1.0f});
    return text;
}

}  // namespace

engine::TemplatePtr YkScreenPlainTemplates::RankListItem() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "ListItem_Rank";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) {
        root.GetRectTransform()->SetSizeDelta({RowWidth, RowHeight});
        root.AddComponent<engine::Image>()->SetColor(engine::Color{1.0f, 0.96f, 0.86f, 1.0f});
        auto* item = root.AddComponent<YkListItem_Rank>();
        item->Rank = Column(root, "Rank", 0.0f, 200.0f);
        item->ID = Column(root, "ID", 200.0f, 700.0f);
        item->Score = Column(root, "Score", 900.0f, 300.0f);
    };
    return tmpl;
}

}  // namespace K7v::Yolkara
