// The plain board templates.
#include "game/stage/YkStagePlainTemplates.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/stage/YkStageQuizBlock.h"

namespace K7v::Yolkara {
namespace {

// Builds simple UI templates in code: a board block, the number glyphs, a question text and a
// question blank. Each function returns a template whose Build callback fills the root object it
// is handed, with Part and ImagePart adding children stretched over their parent. The callbacks
// capture nothing and create their parts anew on each run, so objects built from one template
// share no parts.
engine::SceneObject* Part(engine::SceneObject& parent, const char* name, bool active) {
    engine::SceneObject* part = engine::CreateUIObject(name, &parent);
    part->GetRectTransform()->StretchToParent();
    part->SetActive(active);
    return part;
}

engine::Image* ImagePart(engine::SceneObject& parent, const char* name, bool active, engine::Color color) {
    engine::SceneObject* part = Part(parent, name, active);
    auto* image = part->AddComponent<engine::Image>();
    image->SetColor(color);
    return image;
}

}  // namespace

engine::TemplatePtr YkStagePlainTemplates::Block() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "StageBlock";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) {
        auto* frame = root.AddComponent<engine::Image>();
        auto* button = root.AddComponent<engine::Button>();
        auto* block = root.AddComponent<YkStageQuizBlock>();
        block->FrameImage = frame;
        // A new block shows its frame and back only; the other seven parts start inactive, until
        // something switches them on.
        block->BackObj = Part(root, "Back", true);
        block->FontRoot = Part(root, "FontRoot", false);
        block->WaitDestroy = Part(root, "WaitDestroy", false);
        block->Selection = Part(root, "Selection", false);
        block->HintIndicatorImage = ImagePart(root, "HintIndicator", false, engine::Color::White());
        block->TrapFrameImage = ImagePart(root, "TrapFrame", false, {1.0f, 0.2f, 0.2f, 1.0f});
        block->TrapBackImage = ImagePart(root, "TrapBack", false, {1.0f, 0.2f, 0.2f, 1.0f});
        block->IceImage = ImagePart(root, "Ice", false, engine::Color::White());
        // The listener keeps a Ref and looks the block up at each click, so a click that finds it
        // gone does nothing.
        engine::Ref<YkStageQuizBlock> ref(block);
        button->OnClick.AddListener([ref] {
            if (YkStageQuizBlock* b = ref.Get()) b->OnClick_Item();
        });
    };
    return tmpl;
}

// One template for each eFontType value, at the index equal to that value, so index 0 holds
// "Font0". The templates differ in name only; each builds the same plain image.
std::array<engine::TemplatePtr, static_cast<size_t>(eFontType::Max)> YkStagePlainTemplates::NumberFonts() {
    std::array<engine::TemplatePtr, static_cast<size_t>(eFontType::Max)> fonts;
    for (size_t i = 0; i < fonts.size(); ++i) {
        auto tmpl = std::make_shared<engine::Template>();
        tmpl->Name = "Font" + std::to_string(i);
        tmpl->IsUI = true;
        tmpl->Build = [](engine::SceneObject& root) {
            engine::RectTransform* rect = root.GetRectTransform();
            // Both anchors sit at the parent's centre, so the size delta below is the glyph's
            // whole size, 24 by 24, whatever the size of the parent.
            rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rect->SetSizeDelta({24.0f, 24.0f});
            // Glyphs lie over things that take taps; as raycast targets they would catch a tap
            // meant for the button beneath.
            root.AddComponent<engine::Image>()->SetRaycastTarget(false);
        };
        fonts[i] = std::move(tmpl);
    }
    return fonts;
}

engine::TemplatePtr YkStagePlainTemplates::QuestionText() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "QuestionText";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) { root.AddComponent<engine::Text>(); };
    return tmpl;
}

engine::TemplatePtr YkStagePlainTemplates::QuestionBlank() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "QuestionBlank";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) {
        root.AddComponent<engine::Image>();
        // The text goes in a child stretched over the root, so it covers the same area as the
        // blank's image and the two stay separate objects.
        Part(root, "Text", true)->AddComponent<engine::Text>();
    };
    return tmpl;
}

}  // namespace K7v::Yolkara
