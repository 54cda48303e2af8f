// Pointer dispatch, selection and text routing.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <optional>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"

namespace engine {

// Turns queued raw input into handler calls on scene objects. The feeding methods only append to
// _queue; Process later places the canvases, then takes the events in order, finds the top graphic
// under a pointer and delivers to the nearest object upwards that handles the event. What a press
// found is kept per pointer in _pointers, so later moves and the release reach the same objects.
// Text and keys skip the raycast and go to _selected, while the primary pointer's state is kept
// apart for callers that poll it.
EventSystem& EventSystem::Current() {
    return *Engine::Current().GetOrAddSystem<EventSystem>();
}

void EventSystem::PointerDown(int32_t id, Vector2 p) {
    // The trailing Escape only fills the Key field, which is read for key events alone.
    _queue.push_back({eRaw::Down, id, p, 0, {}, eKey::Escape});
}
void EventSystem::PointerMove(int32_t id, Vector2 p) {
    _queue.push_back({eRaw::Move, id, p, 0, {}, eKey::Escape});
}
void EventSystem::PointerUp(int32_t id, Vector2 p) {
    _queue.push_back({eRaw::Up, id, p, 0, {}, eKey::Escape});
}
void EventSystem::Scroll(float delta) {
    _queue.push_back({eRaw::Scroll, 0, {}, delta, {}, eKey::Escape});
}
void EventSystem::TextInput(std::string text) {
    _queue.push_back({eRaw::Text, 0, {}, 0, std::move(text), eKey::Escape});
}
void EventSystem::TextComposition(std::string text) {
    _queue.push_back({eRaw::Composition, 0, {}, 0, std::move(text), eKey::Escape});
}
void EventSystem::KeyDown(eKey key) {
    _queue.push_back({eRaw::Key, 0, {}, 0, {}, key});
}

// Below a mask only the points inside its rectangle hit, so rows scrolled out of a list's
// viewport take no presses.
static void CollectHits(SceneObject& object, Vector2 p, Canvas* canvas, std::optional<Rect> clip,
                        std::vector<RaycastResult>& out) {
    // An inactive object hides its whole branch from the pointer.
    if (!object.ActiveInHierarchy()) return;
    // The clip is passed by value, so narrowing it here affects this object and its descendants
    // but not its siblings.
    clip = RectMask::Narrow(object, clip);
    if (clip && !clip->Contains(p)) return;
    // A graphic that misses the point does not end the walk: children may lie outside their
    // parent, as a drop-down's open list does.
    for (Graphic* g : object.GetComponents<Graphic>())
        if (g->Enabled() && g->RaycastTarget() && g->ContainsScreenPoint(p) && CanvasGroup::AllowsRaycasts(object))
            out.push_back({g, &object, canvas});
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectHits(*object.Child(i), p, canvas, clip, out);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 p) const {
    std::vector<RaycastResult> out;
    // Only roots are walked, because nested canvases are reached through the hierarchy; their hits
    // carry the root canvas.
    for (Canvas* c : Canvas::RootCanvasesInOrder())
        if (c->IsActiveAndEnabled()) CollectHits(c->Owner(), p, c, std::nullopt, out);
    // Collected in draw order; what is drawn last is on top.
    std::reverse(out.begin(), out.end());
    return out;
}

// Gives null when nothing is hit, which GetEventHandler and ExecuteHierarchy accept as having no
// target.
SceneObject* EventSystem::TopHit(Vector2 p) const {
    const auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front().Object;
}

void EventSystem::SetSelectedObject(SceneObject* object) {
    if (_selected.Get() == object) return;
    SceneObject* old = _selected.Get();
    // Stored before any handler runs, so OnDeselect already sees the new selection.
    _selected.Reset(object);
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // OnDeselect may have selected something else in the meantime; then this object is no longer
    // selected and must not be told that it is.
    if (object && _selected.Get() == object)
        ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

bool EventSystem::WantsTextInput() const {
    SceneObject* s = _selected.Get();
    // The handler must sit on the selected object itself. An ancestor's would not do, since
    // Process sends text to the selected object only.
    return s && s->ActiveInHierarchy() && ExecuteEvents::GetEventHandler<ITextInputHandler>(s) == s;
}

Rect EventSystem::TextInputArea() const {
    SceneObject* s = _selected.Get();
    if (!s) return {};
    if (auto* h = s->GetComponent<ITextInputHandler>()) return h->TextInputArea();
    return {};
}

void EventSystem::TrackPrimary(const RawEvent& e) {
    // The mouse, or the first finger down while no other pointer is the primary one.
    if (e.Kind == eRaw::Down && !_primaryHeld) _primaryId = e.Id;
    // With finger 0 held, finger 1 is ignored here; once finger 0 lifts, the next press of any
    // pointer becomes the primary one.
    if (e.Id != _primaryId) return;
    _primaryPosition = e.Position;
    if (e.Kind == eRaw::Down) {
        _primaryDown = true;
        _primaryHeld = true;
    } else if (e.Kind == eRaw::Up) {
        _primaryUp = true;
        _primaryHeld = false;
    }
}

void EventSystem::Process() {
    // Cleared ahead of the empty-queue return, so a frame without input reports no press, release
    // or scroll. A quick tap sets both flags in one frame and leaves _primaryHeld false.
    _primaryDown = false;
    _primaryUp = false;
    _scroll = 0.0f;
    if (_queue.empty()) return;
    // Raycasts test graphics where they lie on the screen, so placement and layout must be current
    // first.
    Canvas::UpdateAll();
    std::vector<RawEvent> queue;
    // Events that a handler queues during the loop land in the emptied _queue and wait for the
    // next call, leaving this iteration undisturbed.
    queue.swap(_queue);
    for (const RawEvent& e : queue) {
        switch (e.Kind) {
            case eRaw::Down:
            case eRaw::Move:
            case eRaw::Up: {
                // A mouse that has not been pressed yet has no entry in _pointers; its movement
                // just updates the polled position, unless another pointer is held as primary.
                if (e.Kind == eRaw::Move && e.Id == -1 && !_pointers.count(-1)) {
                    if (_primaryId == -1 || !_primaryHeld) _primaryPosition = e.Position;
                    break;
                }
                TrackPrimary(e);
                PointerEventData& data = _pointers[e.Id];
                data.PointerId = e.Id;
                data.Delta = e.Position - data.Position;
                data.Position = e.Position;
                if (e.Kind == eRaw::Down) HandleDown(data);
                if (e.Kind == eRaw::Move) HandleMove(data);
                if (e.Kind == eRaw::Up) {
                    HandleUp(data);
                    // Finger entries end with the touch, after HandleUp has finished with the
                    // reference. The mouse (-1) keeps its entry, so its next delta starts from its
                    // last position.
                    if (e.Id >= 0) _pointers.erase(e.Id);
                }
                break;
            }
            case eRaw::Scroll:
                // Summed for polling, while each wheel event is also delivered separately: two
                // events of 1 leave ScrollDelta at 2.
                _scroll += e.Value;
                HandleScroll(e.Value);
                break;
            case eRaw::Text:
            case eRaw::Composition:
            case eRaw::Key: {
                // Looked up anew for each event, as an earlier one in the same queue may have
                // moved the selection. Without an active selected object the input is dropped.
                SceneObject* s = _selected.Get();
                if (!s || !s->ActiveInHierarchy()) break;
                ExecuteEvents::Execute<ITextInputHandler>(s, [&](ITextInputHandler& h) {
                    if (e.Kind == eRaw::Text) h.OnTextInput(e.Text);
                    if (e.Kind == eRaw::Composition) h.OnTextComposition(e.Text);
                    if (e.Kind == eRaw::Key) h.OnKeyDown(e.Key);
                });
                break;
            }
        }
    }
}

void EventSystem::HandleDown(PointerEventData& data) {
    data.Pressed = true;
    data.Dragging = false;
    // Restored at each press, because OnInitializePotentialDrag may have switched it off for the
    // previous one.
    data.UseDragThreshold = true;
    data.EligibleForClick = true;
    // The distance from the pointer's previous position is not a movement of this press.
    data.Delta = {};
    data.PressPosition = data.Position;
    SceneObject* hit = TopHit(data.Position);
    data.PointerCurrentRaycast.Reset(hit);
    data.RawPointerPress.Reset(hit);
    // Pressing elsewhere than the selected object ends its selection; a selectable that takes
    // the press selects itself in its handler.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(hit) != _selected.Get()) SetSelectedObject(nullptr);
    SceneObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // If nothing handles the press itself, an object that only takes clicks is still remembered,
    // so the release can click it.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    data.PointerPress.Reset(pressed);
    // Searched for separately from the press, so a control can take the press while one of its
    // ancestors takes the drag.
    data.PointerDrag.Reset(ExecuteEvents::GetEventHandler<IDragHandler>(hit));
    if (SceneObject* drag = data.PointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::HandleMove(PointerEventData& data) {
    if (!data.Pressed) return;
    data.PointerCurrentRaycast.Reset(TopHit(data.Position));
    SceneObject* drag = data.PointerDrag.Get();
    if (!drag) return;
    if (!data.Dragging) {
        const float moved = Vector2::Distance(data.Position, data.PressPosition);
        // The distance is measured from the press point, not the last move. With a threshold of
        // 10, going from (100, 100) to (106, 108) is exactly 10 and starts the drag.
        if (data.UseDragThreshold && moved < DragThreshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.Dragging = true;
    }
    // Read again because OnBeginDrag may have destroyed or replaced the target. The move that
    // begins a drag also delivers its first OnDrag.
    if (SceneObject* d = data.PointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::HandleScroll(float delta) {
    // The wheel belongs to the mouse: it scrolls whatever is under the pointer.
    PointerEventData data;
    data.Position = _primaryPosition;
    data.ScrollDelta = {0.0f, delta};
    SceneObject* hit = TopHit(_primaryPosition);
    data.PointerCurrentRaycast.Reset(hit);
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::HandleUp(PointerEventData& data) {
    SceneObject* hit = TopHit(data.Position);
    data.PointerCurrentRaycast.Reset(hit);
    if (SceneObject* pressed = data.PointerPress.Get()) {
        // Sent wherever the release happens, so the pressed object can end its pressed state; the
        // click and then the drag's end follow. A handler can clear EligibleForClick to cancel the
        // click.
        ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        // A click needs the release over the object that took the press.
        if (data.EligibleForClick &&
            ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit) == data.PointerPress.Get())
            ExecuteEvents::Execute<IPointerClickHandler>(data.PointerPress.Get(),
                                                         [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (data.Dragging)
        if (SceneObject* d = data.PointerDrag.Get())
            ExecuteEvents::Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    // Reset only after the handlers have read it; the mouse entry survives the release and would
    // otherwise carry this press into later moves.
    data.Pressed = false;
    data.Dragging = false;
    data.EligibleForClick = false;
    data.PointerPress.Reset();
    data.PointerDrag.Reset();
    data.RawPointerPress.Reset();
}

}  // namespace engine
