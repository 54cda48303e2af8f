// The draw walk over the UI trees.
#include "engine/ui/UiRenderSystem.h"

#include <algorithm>
#include <chrono>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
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
    // What the last renderer readied is its own.
    if (renderer != _renderer) ForgetAhead();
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

// A frame readies what waits for about a sixth of its time: a picture decoded or a text's
// glyphs rasterised each frame goes unseen in a countdown or a still board.
static constexpr double PrepareBudgetSeconds = 0.0025;

void UiRenderSystem::Render(bool always) {
    if (_renderer) Screen::SetSize(_renderer->Width(), _renderer->Height());
    Canvas::UpdateAll();
    if (!_renderer) return;
    ++_renders;
    if (!_ahead.empty()) {
        if (_renders % 60 == 0) DropGoneHolders();
        PrepareSome(PrepareBudgetSeconds);
    }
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
    if (const EventSystem* events = Engine::Current().GetSystem<EventSystem>();
        events && (events->PrimaryHeld() || events->PrimaryReleasedThisFrame()))
        _touchedRenders = TouchedRenders;
    const bool touched = _touchedRenders > 0;
    if (touched) --_touchedRenders;
    DrawInto(*_recorder);
    const FrameRecorder::Change change = always || _invalid ? FrameRecorder::Change{} : _recorder->Compare();
    if (change.Kind == FrameRecorder::Change::eKind::None) return;
    // A change that barely shows waits a frame: a slow pulse, a rocking egg or a slow fade is
    // drawn at half the rate, each step twice the size. The frame after is compared with the
    // one shown, so nothing waits longer. For half a second after a touch every frame is
    // drawn: what answers a finger starts at once, however gently.
    if (change.Slight && !_heldBack && !touched) {
        _heldBack = true;
        return;
    }
    _heldBack = false;
    if (change.Kind == FrameRecorder::Change::eKind::Part && _renderer->KeepsFrame()) {
        if (_recorder->ReplayIn(change.Parts(), change.FirstChanged)) ++_partFrames;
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

static void CollectParts(SceneObject& object, const std::vector<Ref<SceneObject>>& except,
                         std::vector<Ref<Component>>& out) {
    for (const Ref<SceneObject>& left : except)
        if (left.Get() == &object) return;
    // Asked for each type the draw walk asks every object for, so that the object's lists of
    // them are made now rather than in the frame that first draws it.
    object.ForEachComponent<RectMask>([](RectMask&) {});
    object.ForEachComponent<CanvasGroup>([](CanvasGroup&) {});
    object.ForEachComponent<Graphic>([&out](Graphic& g) { out.emplace_back(&g); });
    object.ForEachComponent<PictureSource>([&out](PictureSource& p) {
        if (auto* c = dynamic_cast<Component*>(&p)) out.emplace_back(c);
    });
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectParts(*object.Child(i), except, out);
}

void UiRenderSystem::PrepareAhead(SceneObject& root, std::span<SceneObject* const> except) {
    if (!_renderer) return;
    // Asked again for the same part (the next round of a stage): it is looked through anew.
    Ahead* ahead = nullptr;
    for (Ahead& a : _ahead)
        if (a.Holder.Get() == &root) ahead = &a;
    if (!ahead) {
        ahead = &_ahead.emplace_back();
        ahead->Holder = &root;
    }
    for (const TexturePtr& t : ahead->Kept) _renderer->Unkeep(t.get());
    ahead->Kept.clear();
    ahead->Pictures.clear();
    ahead->Parts.clear();
    ahead->Except.assign(except.begin(), except.end());
    // Looked through when the next frame draws, so that what the frame's updates build under
    // it (a board's cards) is found too.
    ahead->Unseen = true;
}

void UiRenderSystem::PrepareAhead(SceneObject& holder, TexturePtr texture) {
    if (!_renderer || !texture) return;
    for (Ahead& a : _ahead)
        if (a.Holder.Get() == &holder) {
            // Asked again each round (a panel's star): a picture waiting or kept is not added again.
            const auto same = [&texture](const TexturePtr& t) { return t == texture; };
            if (std::none_of(a.Pictures.begin(), a.Pictures.end(), same) &&
                std::none_of(a.Kept.begin(), a.Kept.end(), same))
                a.Pictures.push_back(std::move(texture));
            return;
        }
    Ahead ahead;
    ahead.Holder = &holder;
    ahead.Pictures.push_back(std::move(texture));
    _ahead.push_back(std::move(ahead));
}

size_t UiRenderSystem::PreparingCount() const {
    size_t n = 0;
    for (const Ahead& a : _ahead)
        if (a.Holder) n += a.Parts.size() + a.Pictures.size() + (a.Unseen ? 1 : 0);
    return n;
}

void UiRenderSystem::FinishPreparing() {
    if (!_renderer) return;
    DropGoneHolders();
    while (PreparingCount() > 0) PrepareSome(1.0e9);
}

// The scale texts under `object` are drawn at: the topmost canvas's above it.
static float CanvasScaleOf(const SceneObject& object) {
    float scale = 1.0f;
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (const Canvas* c = o->GetComponent<Canvas>()) scale = c->ScaleFactor();
    return scale;
}

void UiRenderSystem::PrepareSome(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int64_t done = 0;
    auto more = [&] {
        return done == 0 || std::chrono::duration<double>(Clock::now() - start).count() < budgetSeconds;
    };
    Renderer& out = *_renderer;
    for (Ahead& a : _ahead) {
        if (!a.Holder) continue;  // dropped at the next look
        if (a.Unseen) {
            a.Unseen = false;
            CollectParts(*a.Holder, a.Except, a.Parts);
            // Readied in the order drawn (the parts are taken from the back), so what shows
            // first is ready first.
            std::reverse(a.Parts.begin(), a.Parts.end());
        }
        while (!a.Parts.empty() && more()) {
            Component* part = a.Parts.back().Get();
            a.Parts.pop_back();
            if (!part) continue;
            ++done;
            _found.clear();
            if (auto* graphic = dynamic_cast<Graphic*>(part)) {
                DrawContext context{out, out.Fonts(), 1.0f, CanvasScaleOf(part->Owner()),
                                    Engine::Current().UnscaledTimeSinceStart()};
                graphic->Prepare(context, _found);
            } else if (auto* source = dynamic_cast<PictureSource*>(part)) {
                source->CollectTextures(_found);
            }
            for (TexturePtr& t : _found) a.Pictures.push_back(std::move(t));
        }
        while (!a.Pictures.empty() && more()) {
            TexturePtr t = std::move(a.Pictures.back());
            a.Pictures.pop_back();
            ++done;
            out.PrepareTexture(t, true);
            a.Kept.push_back(std::move(t));
        }
        if (!more()) return;
    }
}

void UiRenderSystem::DropGoneHolders() {
    for (auto it = _ahead.begin(); it != _ahead.end();) {
        if (it->Holder) {
            ++it;
            continue;
        }
        if (_renderer)
            for (const TexturePtr& t : it->Kept) _renderer->Unkeep(t.get());
        it = _ahead.erase(it);
    }
}

void UiRenderSystem::ForgetAhead() {
    // The renderer let go of may already be gone: what it keeps goes with it, and nothing is
    // asked of it.
    _ahead.clear();
}

void UiRenderSystem::OnRender() {
    if (_renderer && _drawing) {
        Render(false);
        return;
    }
    Canvas::UpdateAll();
}

}  // namespace engine
