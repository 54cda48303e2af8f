// The draw walk over the UI trees.
#include "engine/ui/UiRenderSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FrameRecorder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Renderer.h"
#include "engine/ui/Screen.h"

namespace engine {

UiRenderSystem& UiRenderSystem::Current() {
    return *Engine::Current().GetOrAddSystem<UiRenderSystem>();
}

int32_t UiRenderSystem::AddRenderPass(int32_t sortingOrder, RenderPass pass) {
    const int32_t id = _nextPassId++;
    _passes.push_back({id, sortingOrder, std::move(pass)});
    std::stable_sort(_passes.begin(), _passes.end(), [](const Pass& a, const Pass& b) { return a.Order < b.Order; });
    return id;
}

void UiRenderSystem::RemoveRenderPass(int32_t id) {
    std::erase_if(_passes, [id](const Pass& p) { return p.Id == id; });
}

// `clip` is the area drawing is cut to; below a mask (`masked`) a graphic whose rectangle lies
// wholly outside it is not sent at all, so a long scrolled list costs only its visible rows.
static void DrawTree(SceneObject& object, DrawContext& context, const Rect& clip, bool masked) {
    if (!object.ActiveInHierarchy()) return;
    Rect inner = clip;
    if (const std::optional<Rect> narrowed = RectMask::Narrow(object, clip); narrowed && !(*narrowed == clip)) {
        inner = *narrowed;
        masked = true;
        if (inner.width <= 0.0f || inner.height <= 0.0f) return;
        context.Output.SetClip(inner);
    }
    const float inherited = context.Alpha;
    object.ForEachComponent<CanvasGroup>([&context](CanvasGroup& g) {
        if (g.Enabled()) context.Alpha = g.IgnoreParentGroups() ? g.Alpha() : context.Alpha * g.Alpha();
    });
    if (context.Alpha > 0.0f) {
        object.ForEachComponent<Graphic>([&](Graphic& g) {
            if (!g.Enabled()) return;
            if (masked)
                if (const RectTransform* rt = g.GetRectTransform(); rt && !rt->WorldRect().Overlaps(inner)) return;
            g.Draw(context);
        });
        for (size_t i = 0; i < object.ChildCount(); ++i) DrawTree(*object.Child(i), context, inner, masked);
    }
    context.Alpha = inherited;
    if (!(inner == clip)) context.Output.SetClip(clip);
}

UiRenderSystem::UiRenderSystem() = default;
UiRenderSystem::~UiRenderSystem() = default;

void UiRenderSystem::SetRenderer(Renderer* renderer) {
    _renderer = renderer;
    _invalid = true;
    if (_renderer) Screen::SetSize(_renderer->Width(), _renderer->Height());
}

void UiRenderSystem::Invalidate() {
    _invalid = true;
}

void UiRenderSystem::RenderNow() {
    Render(true);
}

void UiRenderSystem::Render(bool always) {
    if (_renderer) Screen::SetSize(_renderer->Width(), _renderer->Height());
    Canvas::UpdateAll();
    if (!_renderer) return;
    if (!SkipUnchangedFrames) {
        DrawInto(*_renderer);
        ++_drawnFrames;
        return;
    }
    if (!_recorder) _recorder = std::make_unique<FrameRecorder>(*_renderer);
    if (&_recorder->Target() != _renderer) {
        _recorder->SetTarget(*_renderer);
        _recorder->Forget();
    }
    DrawInto(*_recorder);
    const FrameRecorder::Change change = always || _invalid ? FrameRecorder::Change{} : _recorder->Compare();
    if (change.Kind == FrameRecorder::Change::eKind::None) return;
    if (change.Kind == FrameRecorder::Change::eKind::Part && _renderer->KeepsFrame()) {
        _recorder->ReplayIn(change.Parts(), change.FirstChanged);
        ++_partFrames;
    } else {
        _recorder->Replay(change.FirstChanged);
    }
    _recorder->Shown();
    ++_drawnFrames;
    _invalid = false;
}

void UiRenderSystem::DrawInto(Renderer& out) {
    out.BeginFrame(ClearColor);
    Canvas::RootCanvasesInOrder(_canvases);
    const std::vector<Canvas*>& canvases = _canvases;
    size_t pass = 0;
    auto passesUpTo = [&](int32_t order, bool inclusive) {
        while (pass < _passes.size() && (inclusive ? _passes[pass].Order <= order : _passes[pass].Order < order)) {
            out.SetClip(std::nullopt);
            _passes[pass].Draw(out);
            ++pass;
        }
    };
    for (Canvas* c : canvases) {
        if (!c->IsActiveAndEnabled()) continue;
        passesUpTo(c->SortingOrder(), false);
        const Rect window = c->WindowRect();
        out.SetClip(window);
        DrawContext context{out, out.Fonts(), 1.0f, c->ScaleFactor(), Engine::Current().UnscaledTimeSinceStart()};
        DrawTree(c->Owner(), context, window, false);
    }
    passesUpTo(INT32_MAX, true);
    out.SetClip(std::nullopt);
    out.EndFrame();
}

void UiRenderSystem::OnRender() {
    if (_renderer && _drawing) {
        Render(false);
        return;
    }
    Canvas::UpdateAll();
}

}  // namespace engine
