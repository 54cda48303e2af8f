// Canvas placement and the per-frame canvas update.
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderSystem.h"

namespace engine {

void Canvas::Awake() {
    // A canvas is what makes the UI live: input, layout and drawing come with the first one.
    Engine::Current().GetOrAddSystem<EventSystem>();
    Engine::Current().GetOrAddSystem<UiRenderSystem>();
    UpdateRootTransform();
}

bool Canvas::IsRootCanvas() const {
    for (const SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::UpdateRootTransform() {
    RectTransform* rt = Owner().GetRectTransform();
    if (!rt || !IsRootCanvas()) return;
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    _scaleFactor = std::min(w / ReferenceResolution.x, h / ReferenceResolution.y);
    rt->SetRootSize(ReferenceResolution);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetLocalScale({_scaleFactor, _scaleFactor, 1.0f});
    rt->SetLocalRotation(Quaternion::Identity());
    rt->SetLocalPosition({w * 0.5f, h * 0.5f, 0.0f});
}

Rect Canvas::ScreenRect() const {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    const Vector2 size = ReferenceResolution * _scaleFactor;
    return {(w - size.x) * 0.5f, (h - size.y) * 0.5f, size.x, size.y};
}

std::vector<Canvas*> Canvas::RootCanvasesInOrder() {
    std::vector<Canvas*> out;
    if (!Engine::HasCurrent()) return out;
    for (Canvas* c : Engine::Current().FindObjectsOfType<Canvas>())
        if (c->Enabled() && c->IsRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

void Canvas::UpdateAll() {
    for (Canvas* c : RootCanvasesInOrder()) {
        c->UpdateRootTransform();
        if (RectTransform* rt = c->Owner().GetRectTransform()) LayoutRebuilder::RebuildTree(*rt);
    }
}

}  // namespace engine
