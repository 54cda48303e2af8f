// Taking, keeping and reserving glyph objects.
#include "game/stage/YkGlyphPool.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace K7v::Yolkara {

// Hands out glyph objects per font and takes them back, so later requests reuse them instead of
// copying the template. Each font has its own stack of spares and one record of position, size and
// scale, read from the first copy made for that font. Take pops a spare and restores that record,
// or makes a copy when no live spare is left; Reserve fills the stack ahead of time. A glyph can
// only be kept once its font has a record, so some copy must come first.
engine::SceneObject* YkGlyphPool::make(size_t index, const engine::Template& tmpl, engine::SceneObject& parent) {
    engine::SceneObject* made = engine::Instantiate(tmpl, &parent);
    Made& base = _made[index];
    if (!base.Known) {
        base.Known = true;
        if (const engine::RectTransform* rect = made->GetRectTransform()) {
            base.AnchoredPosition = rect->AnchoredPosition();
            base.SizeDelta = rect->SizeDelta();
        }
        base.Scale = made->GetTransform().LocalScale();
    }
    return made;
}

engine::SceneObject* YkGlyphPool::Take(eFontType font, const engine::Template& tmpl, engine::SceneObject& parent) {
    const auto index = static_cast<size_t>(font);
    if (index >= FontCount) return nullptr;
    std::vector<engine::Ref<engine::SceneObject>>& spare = _spare[index];
    // Goes on until a live spare turns up or the stack is empty; references to glyphs destroyed
    // elsewhere are dropped on the way.
    while (!spare.empty()) {
        engine::SceneObject* glyph = spare.back().Get();
        spare.pop_back();
        if (!glyph || glyph->IsBeingDestroyed()) continue;
        // The last face moved, sized and stretched it: back to the template's own before the
        // new face places it.
        const Made& base = _made[index];
        if (engine::RectTransform* rect = glyph->GetRectTransform()) {
            rect->SetAnchoredPosition(base.AnchoredPosition);
            rect->SetSizeDelta(base.SizeDelta);
        }
        glyph->GetTransform().SetLocalScale(base.Scale);
        glyph->SetParent(&parent, false);
        return glyph;
    }
    return make(index, tmpl, parent);
}

void YkGlyphPool::Give(engine::SceneObject& glyph, eFontType font, engine::SceneObject& holder) {
    const auto index = static_cast<size_t>(font);
    // Without a record Take would have no template values to put back, so the glyph is destroyed
    // rather than kept.
    if (index >= FontCount || !_made[index].Known) {
        engine::Destroy(&glyph);
        return;
    }
    glyph.SetParent(&holder, false);
    _spare[index].emplace_back(&glyph);
}

void YkGlyphPool::Reserve(eFontType font, size_t count, const engine::Template& tmpl, engine::SceneObject& holder) {
    const auto index = static_cast<size_t>(font);
    if (index >= FontCount) return;
    std::vector<engine::Ref<engine::SceneObject>>& spare = _spare[index];
    // Dead references go first, since size() would count them: with 5 entries, 2 of them dead, and
    // a count of 5, two copies are made.
    std::erase_if(spare, [](const engine::Ref<engine::SceneObject>& g) { return !g || g->IsBeingDestroyed(); });
    spare.reserve(count);
    while (spare.size() < count) spare.emplace_back(make(index, tmpl, holder));
}

size_t YkGlyphPool::SpareCount(eFontType font) const {
    const auto index = static_cast<size_t>(font);
    if (index >= FontCount) return 0;
    size_t n = 0;
    for (const auto& g : _spare[index]) n += g && !g->IsBeingDestroyed();
    return n;
}

}  // namespace K7v::Yolkara
