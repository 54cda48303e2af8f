// The scene builders' kit: boxes, pictures, texts and buttons.
#include "game/scene/YkSceneKit.h"

#include <memory>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace K7v::Yolkara::SceneKit {

// A box at (x, y) from the parent's centre, w × h in reference pixels.
engine::SceneObject* Box(const char* name, engine::SceneObject* parent, float x, float y, float w, float h) {
    engine::SceneObject* obj = engine::CreateUIObject(name, parent);
    engine::RectTransform* rt = obj->GetRectTransform();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetAnchoredPosition({x, y});
    rt->SetSizeDelta({w, h});
    return obj;
}

engine::SceneObject* Full(const char* name, engine::SceneObject* parent) {
    engine::SceneObject* obj = engine::CreateUIObject(name, parent);
    obj->GetRectTransform()->StretchToParent();
    return obj;
}

engine::Image* AddImage(engine::SceneObject* obj, engine::Color color, bool raycast) {
    auto* image = obj->AddComponent<engine::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

engine::Text* AddText(engine::SceneObject* obj, std::string text, int32_t size) {
    auto* t = obj->AddComponent<engine::Text>();
    t->SetText(std::move(text));
    t->SetFontSize(size);
    t->SetColor(Ink);
    t->SetAlignment(engine::eTextAnchor::MiddleCenter);
    t->SetRaycastTarget(false);
    return t;
}

// A picture of content/art/<folder>/<name>; a missing one is logged and the box stays plain.
engine::SpritePtr Art(const std::string& name) {
    const std::string path = "Art/" + name;
    engine::SpritePtr sprite = engine::Resources::Load<engine::Sprite>(path);
    if (!sprite) engine::Log::Error("The picture " + path + " is missing.");
    return sprite;
}

// The same picture nine-sliced with an even border, so frames keep their corners at any size.
engine::SpritePtr SlicedArt(const std::string& name, float border) {
    engine::SpritePtr sprite = Art(name);
    if (!sprite) return sprite;
    auto sliced = std::make_shared<engine::Sprite>(*sprite);
    sliced->Border = {border, border, border, border};
    return sliced;
}

engine::Image* AddArt(engine::SceneObject* obj, const std::string& name, bool raycast) {
    engine::Image* image = AddImage(obj, Ink, raycast);
    image->SetSprite(Art(name));
    return image;
}

engine::Image* AddSlicedArt(engine::SceneObject* obj, const std::string& name, float border, bool raycast) {
    engine::Image* image = AddImage(obj, Ink, raycast);
    image->SetSprite(SlicedArt(name, border));
    image->SetType(engine::Image::eType::Sliced);
    return image;
}

engine::Image* Filled(engine::SceneObject* obj, engine::Color color) {
    engine::Image* image = AddImage(obj, color);
    image->SetType(engine::Image::eType::Filled);
    image->SetFillMethod(engine::Image::eFillMethod::Horizontal);
    image->SetFillAmount(0.0f);
    return image;
}

}  // namespace K7v::Yolkara::SceneKit
