// The art-drawn block and glyph templates and the face fitting.
#include "game/scene/YkBlockArt.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"

namespace K7v::Yolkara {
namespace {

// The frame picture's inner panel (x 14-178, y 13-127 of 192 x 149, top down), where the face
// goes: clear of the rim and of the bottom lip, so the face sits a little above the centre.
constexpr engine::Vector2 FaceAnchorMin{14.0f / 192.0f, (149.0f - 127.0f) / 149.0f};
constexpr engine::Vector2 FaceAnchorMax{178.0f / 192.0f, (149.0f - 13.0f) / 149.0f};
// Room left between the outermost glyph and the panel's edge, as a share of the panel.
constexpr float FaceMargin = 0.04f;
// The glyph pictures' ink spans x 9-54 of 64: this share of the picture's width about its centre.
constexpr float GlyphInkWidth = 0.72f;

engine::SpritePtr ArtSprite(const std::string& name) {
    const std::string path = "Art/stage/" + name;
    engine::SpritePtr sprite = engine::Resources::Load<engine::Sprite>(path);
    if (!sprite) engine::Log::Error("The picture " + path + " is missing.");
    return sprite;
}

engine::SceneObject* Part(engine::SceneObject& parent, const char* name, bool active) {
    engine::SceneObject* part = engine::CreateUIObject(name, &parent);
    part->GetRectTransform()->StretchToParent();
    part->SetActive(active);
    return part;
}

engine::Image* Picture(engine::SceneObject& parent, const char* name, bool active, const char* art) {
    engine::SceneObject* part = Part(parent, name, active);
    auto* image = part->AddComponent<engine::Image>();
    image->SetSprite(ArtSprite(art));
    image->SetRaycastTarget(false);
    return image;
}

const char* GlyphArt(eFontType font) {
    static constexpr const char* Names[] = {"glyph_0",    "glyph_1",     "glyph_2",     "glyph_3",      "glyph_4",
                                            "glyph_5",    "glyph_6",     "glyph_7",     "glyph_8",      "glyph_9",
                                            "glyph_plus", "glyph_minus", "glyph_times", "glyph_divide", "glyph_point"};
    return Names[static_cast<size_t>(font)];
}

bool IsOperator(eFontType font) {
    return font == eFontType::Add || font == eFontType::Min || font == eFontType::Mul || font == eFontType::Div;
}

eFontType FontOf(engine::SceneObject& glyph) {
    const YkBlockGlyph* kind = glyph.GetComponent<YkBlockGlyph>();
    return kind ? kind->Font : eFontType::Zero;
}

// Stable and in place; faces have a handful of glyphs (a library stable sort would take a
// buffer on every frame).
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
    for (size_t i = 1; i < v.size(); ++i) {
        T item = v[i];
        size_t j = i;
        for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = item;
    }
}

}  // namespace

bool YkBlockFaceFit::spaceRow() {
    std::vector<engine::RectTransform*>& row = _row;
    row.clear();
    for (size_t i = 0; i < Owner().ChildCount(); ++i)
        if (engine::RectTransform* g = Owner().Child(i)->GetRectTransform()) row.push_back(g);
    if (row.size() < 2) return true;
    const float y = row.front()->AnchoredPosition().y;
    for (const engine::RectTransform* g : row)
        if (std::fabs(g->AnchoredPosition().y - y) > 0.5f) return false;
    InsertionSort(row, [](const engine::RectTransform* a, const engine::RectTransform* b) {
        return a->AnchoredPosition().x < b->AnchoredPosition().x;
    });
    const float centre = (row.front()->AnchoredPosition().x + row.back()->AnchoredPosition().x) * 0.5f;
    std::vector<float>& xs = _xs;
    xs.assign(row.size(), 0.0f);
    for (size_t i = 1; i < row.size(); ++i) {
        const eFontType a = FontOf(row[i - 1]->Owner());
        const eFontType b = FontOf(row[i]->Owner());
        float share = DigitAdvance;
        if (a == eFontType::Dot || b == eFontType::Dot)
            share = PointAdvance;
        else if (IsOperator(a) || IsOperator(b))
            share = OperatorAdvance;
        const float picture =
            (row[i - 1]->SizeDelta().x + row[i]->SizeDelta().x) * 0.5f * YkBlockArt::GlyphPictureScale;
        xs[i] = xs[i - 1] + share * picture;
    }
    const float shift = centre - xs.back() * 0.5f;
    for (size_t i = 0; i < row.size(); ++i) row[i]->SetAnchoredPosition({xs[i] + shift, y});
    return true;
}

void YkBlockFaceFit::spaceStack() {
    // Columns of ink: a stack (numerator, bar, denominator), a whole part, an operator.
    std::vector<Item>& items = _items;
    items.clear();
    float picture = 0.0f;
    for (size_t i = 0; i < Owner().ChildCount(); ++i) {
        engine::RectTransform* g = Owner().Child(i)->GetRectTransform();
        if (!g) continue;
        const float half =
            g->SizeDelta().x * 0.5f * std::fabs(g->LocalScale().x) * YkBlockArt::GlyphPictureScale * GlyphInkWidth;
        const float x = g->AnchoredPosition().x;
        items.push_back({g, x - half, x + half});
        picture = std::max(picture, g->SizeDelta().y * YkBlockArt::GlyphPictureScale);
    }
    // The line the bars sit on: a whole part is the digits on it.
    float barY = 0.0f;
    for (const Item& it : items)
        if (std::fabs(it.Rect->LocalScale().x - 1.0f) > 0.01f) barY = it.Rect->AnchoredPosition().y;
    // By centre: a whole part's digits come before the stack they lead, however the composer
    // overlapped them.
    InsertionSort(items, [](const Item& a, const Item& b) { return a.Lo + a.Hi < b.Lo + b.Hi; });
    std::vector<Column>& columns = _columns;
    columns.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const bool bar = std::fabs(items[i].Rect->LocalScale().x - 1.0f) > 0.01f;
        const bool op = !bar && IsOperator(FontOf(items[i].Rect->Owner()));
        const bool whole = !bar && !op && std::fabs(items[i].Rect->AnchoredPosition().y - barY) < 0.5f;
        Column* last = columns.empty() ? nullptr : &columns.back();
        // An operator always stands alone; a whole part's digits join each other, a stack's
        // numerator, bar and denominator join where they overlap.
        const bool joins = last && !op && !last->Operator && last->Whole == whole &&
                           (whole ? items[i].Lo - last->Hi < picture * 0.5f : items[i].Lo < last->Hi);
        if (joins) {
            ++last->Count;
            last->Hi = std::max(last->Hi, items[i].Hi);
            last->Lo = std::min(last->Lo, items[i].Lo);
            continue;
        }
        columns.push_back({i, 1, items[i].Lo, items[i].Hi, op, whole});
    }
    if (columns.empty()) return;
    // Whole parts re-set at the tight advance, about their first digit.
    for (Column& c : columns) {
        if (!c.Whole || c.Count < 2) continue;
        float x = items[c.First].Rect->AnchoredPosition().x;
        for (size_t k = c.First + 1; k < c.First + c.Count; ++k) {
            engine::RectTransform* g = items[k].Rect;
            const engine::RectTransform* prev = items[k - 1].Rect;
            x += WholeAdvance * (prev->SizeDelta().x + g->SizeDelta().x) * 0.5f * YkBlockArt::GlyphPictureScale;
            const float shift = x - g->AnchoredPosition().x;
            g->SetAnchoredPosition(g->AnchoredPosition() + engine::Vector2{shift, 0.0f});
            items[k].Lo += shift;
            items[k].Hi += shift;
        }
        c.Hi = items[c.First + c.Count - 1].Hi;
    }
    auto gap = [&](const Column& a, const Column& b) {
        if (a.Operator || b.Operator) return OperatorGap * picture;
        return (a.Whole != b.Whole ? WholeGap : PartGap) * picture;
    };
    float total = 0.0f;
    for (size_t i = 0; i < columns.size(); ++i) {
        total += columns[i].Hi - columns[i].Lo;
        if (i > 0) total += gap(columns[i - 1], columns[i]);
    }
    // Centred on the card: a mixed number's whole part would otherwise pull it to the left.
    float at = -total * 0.5f;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        if (i > 0) at += gap(columns[i - 1], c);
        const float shift = at - c.Lo;
        for (size_t k = c.First; k < c.First + c.Count; ++k) {
            engine::RectTransform* g = items[k].Rect;
            g->SetAnchoredPosition(g->AnchoredPosition() + engine::Vector2{shift, 0.0f});
        }
        at += c.Hi - c.Lo;
    }
}

void YkBlockFaceFit::Fit() {
    engine::RectTransform* rect = Owner().GetRectTransform();
    if (!rect) return;
    const engine::Rect area = rect->GetRect();
    if (area.width <= 0.0f || area.height <= 0.0f) return;
    if (!spaceRow()) spaceStack();

    // The face's reach from the centre in composer units, pictures included; glyphs are
    // anchored at the centre, so their anchored positions are offsets from it.
    float reachX = 0.0f;
    float reachY = 0.0f;
    bool stacked = false;
    float firstY = 0.0f;
    float cellHeight = 0.0f;
    for (size_t i = 0; i < Owner().ChildCount(); ++i) {
        engine::SceneObject* glyph = Owner().Child(i);
        engine::RectTransform* g = glyph->GetRectTransform();
        if (!g) continue;
        const engine::Vector3 s = g->LocalScale();
        const engine::Vector2 half{g->SizeDelta().x * 0.5f * std::fabs(s.x) * YkBlockArt::GlyphPictureScale,
                                   g->SizeDelta().y * 0.5f * std::fabs(s.y) * YkBlockArt::GlyphPictureScale};
        const engine::Vector2 at = g->AnchoredPosition();
        // Sideways only the ink counts: a picture's clear sides may reach over the panel's rim.
        reachX = std::max(reachX, std::fabs(at.x) + half.x * GlyphInkWidth);
        reachY = std::max(reachY, std::fabs(at.y) + half.y);
        if (i == 0) firstY = at.y;
        if (std::fabs(s.x - 1.0f) <= 0.01f) cellHeight = std::max(cellHeight, g->SizeDelta().y);
        if (std::fabs(at.y - firstY) > 0.5f) stacked = true;
    }

    const float usableW = area.width * (1.0f - 2.0f * FaceMargin);
    const float usableH = area.height * (1.0f - 2.0f * FaceMargin);
    // Every face's digits the same size as a stacked answer's: faces the composer set in
    // smaller cells (expressions) grow to it, as far as the card holds them.
    float scale = usableH / ReferenceFaceHeight;
    if (!stacked) scale *= RowBoost;
    if (cellHeight > 0.0f) scale *= static_cast<float>(YkStageQuizBlock::Height) / cellHeight;
    const float fill = reachY > 0.0f ? usableH / (2.0f * reachY) : scale;
    const float byWidth = reachX > 0.0f ? usableW / (2.0f * reachX) : scale;
    const float target = std::min(scale, fill);
    scale = std::min(target, byWidth);
    // A face too wide for its card (an expression of two mixed numbers) keeps its width and
    // sets its glyphs condensed, taller than they are wide, up to that size: the digits stay as
    // tall as a pupil reads at a glance instead of shrinking with the width.
    const float scaleY = std::min(target, scale * MaxCondense);
    _scale = scale;
    rect->SetLocalScale({scale, scaleY, 1.0f});
}

engine::TemplatePtr YkBlockArt::Block() {
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->Name = "StageBlock";
    tmpl->IsUI = true;
    tmpl->Build = [](engine::SceneObject& root) {
        // The frame is the root's own picture: it takes the taps, and the block tints it.
        auto* frame = root.AddComponent<engine::Image>();
        frame->SetSprite(ArtSprite("block_frame"));
        auto* button = root.AddComponent<engine::Button>();
        auto* block = root.AddComponent<YkStageQuizBlock>();
        block->FrameImage = frame;

        engine::Image* back = Picture(root, "Back", true, "block_back");
        block->BackObj = &back->Owner();
        // The bomb belongs to the card's back: under the back it can never hide the face.
        block->TrapBackImage = Picture(back->Owner(), "TrapBack", false, "block_trap_back");
        // The ice lies under the face: a frozen card still reads, white on deep frost.
        block->IceImage = Picture(root, "Ice", false, "block_ice");

        engine::SceneObject* fontRoot = engine::CreateUIObject("FontRoot", &root);
        fontRoot->GetRectTransform()->SetAnchors(FaceAnchorMin, FaceAnchorMax);
        fontRoot->GetRectTransform()->SetOffsetMin({0.0f, 0.0f});
        fontRoot->GetRectTransform()->SetOffsetMax({0.0f, 0.0f});
        fontRoot->AddComponent<YkBlockFaceFit>();
        fontRoot->SetActive(false);
        block->FontRoot = fontRoot;
        block->WaitDestroy = Part(root, "WaitDestroy", false);

        block->TrapFrameImage = Picture(root, "TrapFrame", false, "block_trap_frame");
        // A child of the frame shows and hides with it, but keeps its own colour: it never blinks.
        Picture(block->TrapFrameImage->Owner(), "TrapBadge", true, "block_trap_badge");
        block->Selection = &Picture(root, "Selection", false, "block_select")->Owner();
        block->WrongMark = &Picture(root, "WrongMark", false, "block_wrong")->Owner();
        block->HintIndicatorImage = Picture(root, "HintIndicator", false, "block_hint");

        engine::Ref<YkStageQuizBlock> ref(block);
        button->OnClick.AddListener([ref] {
            if (YkStageQuizBlock* b = ref.Get()) b->OnClick_Item();
        });
    };
    return tmpl;
}

std::array<engine::TemplatePtr, static_cast<size_t>(eFontType::Max)> YkBlockArt::NumberFonts() {
    std::array<engine::TemplatePtr, static_cast<size_t>(eFontType::Max)> fonts;
    for (size_t i = 0; i < fonts.size(); ++i) {
        const auto font = static_cast<eFontType>(i);
        auto tmpl = std::make_shared<engine::Template>();
        tmpl->Name = "Font" + std::to_string(i);
        tmpl->IsUI = true;
        tmpl->Build = [font](engine::SceneObject& root) {
            engine::RectTransform* rect = root.GetRectTransform();
            rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rect->SetSizeDelta({24.0f, 24.0f});
            // The picture follows the cell's size (the composer resizes cells), so it is
            // anchored as a share of the cell rather than by fixed offsets.
            root.AddComponent<YkBlockGlyph>()->Font = font;
            const float out = (GlyphPictureScale - 1.0f) * 0.5f;
            engine::SceneObject* picture = engine::CreateUIObject("Picture", &root);
            engine::RectTransform* p = picture->GetRectTransform();
            p->SetAnchors({-out, -out}, {1.0f + out, 1.0f + out});
            p->SetOffsetMin({0.0f, 0.0f});
            p->SetOffsetMax({0.0f, 0.0f});
            auto* image = picture->AddComponent<engine::Image>();
            image->SetRaycastTarget(false);
            image->SetSprite(engine::Resources::Load<engine::Sprite>(std::string("Art/stage/glyph/") + GlyphArt(font)));
            if (!image->GetSprite())
                engine::Log::Error(std::string("The glyph picture ") + GlyphArt(font) + " is missing.");
        };
        fonts[i] = std::move(tmpl);
    }
    return fonts;
}

std::vector<engine::TexturePtr> YkBlockArt::GlyphPictures() {
    std::vector<engine::TexturePtr> pictures;
    for (size_t i = 0; i < static_cast<size_t>(eFontType::Max); ++i)
        if (const engine::SpritePtr sprite = engine::Resources::Load<engine::Sprite>(
                std::string("Art/stage/glyph/") + GlyphArt(static_cast<eFontType>(i)));
            sprite && sprite->Tex)
            pictures.push_back(sprite->Tex);
    return pictures;
}

void YkBlockArt::Install(YkRoot& root, YkStageQuiz& quiz) {
    root.ResourceSetting.NumberFonts = NumberFonts();
    root.ResourceSetting.AheadPictures = GlyphPictures();
    quiz.StageBlockTemplate = Block();
}

}  // namespace K7v::Yolkara
