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
    rt->SetRootSize(RootSize());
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

Rect Canvas::WindowRect() const {
    return {0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

Vector2 Canvas::RootSize() const {
    if (!(_scaleFactor > 0.0f)) return ReferenceResolution;
    const float w = static_cast<float>(Screen::Width()) / _scaleFactor;
    const float h = static_cast<float>(Screen::Height()) / _scaleFactor;
    return {std::max(w, ReferenceResolution.x), std::max(h, ReferenceResolution.y)};
}

std::vector<Canvas*> Canvas::RootCanvasesInOrder() {
    std::vector<Canvas*> out;
    RootCanvasesInOrder(out);
    return out;
}

void Canvas::RootCanvasesInOrder(std::vector<Canvas*>& out) {
    out.clear();
    if (!Engine::HasCurrent()) return;
    Engine::Current().FindObjectsOfType<Canvas>(out);
    out.erase(
        std::remove_if(out.begin(), out.end(), [](const Canvas* c) { return !c->Enabled() || !c->IsRootCanvas(); }),
        out.end());
    // Insertion sort: stable, in place (a stable sort would take a buffer every frame), and
    // there are only a few canvases.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        for (; j > 0 && out[j - 1]->SortingOrder() > c->SortingOrder(); --j) out[j] = out[j - 1];
        out[j] = c;
    }
}

void Canvas::UpdateAll() {
    static std::vector<Canvas*> canvases;
    RootCanvasesInOrder(canvases);
    for (Canvas* c : canvases) {
        c->UpdateRootTransform();
        if (RectTransform* rt = c->Owner().GetRectTransform()) LayoutRebuilder::RebuildTree(*rt);
    }
}

}  // namespace engine
