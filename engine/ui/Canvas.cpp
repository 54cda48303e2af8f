// Canvas placement and the per-frame canvas update.
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderSystem.h"

namespace engine {

namespace {

// The canvases that have woken in this engine. The frame asks for the root canvases twice
// (layout, then drawing), and searching the whole scene for them cost more than the layout.
class CanvasRegistry final : public EngineSystem {
public:
    CanvasRegistry() { All.reserve(32); }
    std::vector<Ref<Canvas>> All;
};

size_t Depth(const SceneObject* o) {
    size_t d = 0;
    for (; o->Parent(); o = o->Parent()) ++d;
    return d;
}

// Whether `a` comes before `b` in the order FindObjectsOfType lists them: the active scene
// before the persistent one, then depth first in hierarchy order, a parent before its children.
bool HierarchyBefore(const SceneObject* a, const SceneObject* b, Engine& engine) {
    const size_t depthA = Depth(a);
    const size_t depthB = Depth(b);
    const SceneObject* x = a;
    const SceneObject* y = b;
    for (size_t d = depthA; d > depthB; --d) x = x->Parent();
    for (size_t d = depthB; d > depthA; --d) y = y->Parent();
    if (x == y) return depthA < depthB;
    while (x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    if (!x->Parent() && x->GetScene() != y->GetScene()) return x->GetScene() == &engine.ActiveScene();
    return x->SiblingIndex() < y->SiblingIndex();
}

}  // namespace

void Canvas::Awake() {
    // A canvas is what makes the UI live: input, layout and drawing come with the first one.
    Engine::Current().GetOrAddSystem<EventSystem>();
    Engine::Current().GetOrAddSystem<UiRenderSystem>();
    Engine::Current().GetOrAddSystem<CanvasRegistry>()->All.emplace_back(this);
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
    Engine& engine = Engine::Current();
    CanvasRegistry* registry = engine.GetSystem<CanvasRegistry>();
    if (!registry) return;
    std::erase_if(registry->All, [](const Ref<Canvas>& c) { return !c; });
    for (const Ref<Canvas>& ref : registry->All) {
        Canvas* c = ref.Get();
        const Scene* scene = c->Owner().GetScene();
        if (!c->Enabled() || !c->Owner().ActiveInHierarchy() || !c->IsRootCanvas()) continue;
        if (scene != &engine.ActiveScene() && scene != &engine.PersistentScene()) continue;
        out.push_back(c);
    }
    // Insertion sort by sorting order, then hierarchy order: in place (a library sort would take
    // a buffer every frame), and there are only a few canvases.
    auto before = [&engine](const Canvas* a, const Canvas* b) {
        if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
        return HierarchyBefore(&a->Owner(), &b->Owner(), engine);
    };
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        for (; j > 0 && before(c, out[j - 1]); --j) out[j] = out[j - 1];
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
