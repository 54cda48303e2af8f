// The UI event system: the platform (or a test) hands it pointer, key and text events; at the
// input step of the frame it raycasts each pointer against the drawn UI trees, top-most first,
// and sends press, release, click, drag and the wheel to the handlers on the hit object or its
// ancestors.
// It keeps the selected object, which receives typed text and keys.
//
// Positions are screen space: output pixels, origin at the lower-left corner, y up.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fault.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Graphic;
class Canvas;

struct PointerEventData {
    int32_t PointerId = -1;  // -1 the mouse, 0 and up the fingers of a touch screen
    Vector2 Position;
    Vector2 Delta;
    Vector2 PressPosition;
    Vector2 ScrollDelta;               // of a wheel event: y > 0 when the wheel turns away from the user
    Ref<SceneObject> PointerPress;     // the object that took the press
    Ref<SceneObject> RawPointerPress;  // what was hit at the press
    Ref<SceneObject> PointerDrag;      // the object that takes the drag
    Ref<SceneObject> PointerCurrentRaycast;
    bool Pressed = false;
    bool Dragging = false;
    bool UseDragThreshold = true;
    bool EligibleForClick = false;
};

enum class eKey : int32_t { Backspace = 0, Delete = 1, Left = 2, Right = 3, Home = 4, End = 5, Return = 6, Escape = 7 };

// Handler interfaces; a component takes an event by deriving from the matching one.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// At the press, before any drag: a handler may switch the drag threshold off.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
// The mouse wheel over the object (or one below it).
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Typed text and keys, sent to the selected object.
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& committed) = 0;
    // The text an input method is still composing (a Hangul syllable being typed); empty ends it.
    virtual void OnTextComposition(const std::string& composition) = 0;
    virtual void OnKeyDown(eKey key) = 0;
    // Where the input method may put its candidate window (screen space).
    virtual Rect TextInputArea() const = 0;
};

struct RaycastResult {
    Graphic* Hit = nullptr;
    SceneObject* Object = nullptr;
    Canvas* OnCanvas = nullptr;
};

class EventSystem final : public EngineSystem {
public:
    // The event system of the current engine (made on first use).
    static EventSystem& Current();

    // ---- fed by the platform or a test; processed at the next input step, in order ----
    void PointerDown(int32_t pointerId, Vector2 position);
    void PointerMove(int32_t pointerId, Vector2 position);
    void PointerUp(int32_t pointerId, Vector2 position);
    void Scroll(float delta);
    void TextInput(std::string committed);
    void TextComposition(std::string composition);
    void KeyDown(eKey key);

    // Graphics under the point that take the pointer, top-most first.
    std::vector<RaycastResult> RaycastAll(Vector2 position) const;

    SceneObject* SelectedObject() const { return _selected.Get(); }
    // Sends deselect to the old object and select to the new one.
    void SetSelectedObject(SceneObject* object);
    // Whether the selected object takes typed text (the platform starts its input method then).
    bool WantsTextInput() const;
    Rect TextInputArea() const;

    // Distance in pixels a pressed pointer must move before a drag starts.
    float DragThreshold = 10.0f;

    // ---- the primary pointer (the mouse, or the first finger), as of this frame ----
    Vector2 PointerPosition() const { return _primaryPosition; }
    bool PrimaryPressedThisFrame() const { return _primaryDown; }
    bool PrimaryHeld() const { return _primaryHeld; }
    bool PrimaryReleasedThisFrame() const { return _primaryUp; }
    float ScrollDelta() const { return _scroll; }

    // Runs the queued events now (the input step calls it).
    void Process();
    void OnInput() override { Process(); }

private:
    enum class eRaw : int32_t { Down, Move, Up, Scroll, Text, Composition, Key };
    struct RawEvent {
        eRaw Kind;
        int32_t Id = 0;
        Vector2 Position;
        float Value = 0.0f;
        std::string Text;
        eKey Key = eKey::Escape;
    };

    void HandleDown(PointerEventData& data);
    void HandleMove(PointerEventData& data);
    void HandleUp(PointerEventData& data);
    void HandleScroll(float delta);
    SceneObject* TopHit(Vector2 position) const;
    void TrackPrimary(const RawEvent& e);

    std::vector<RawEvent> _queue;
    std::map<int32_t, PointerEventData> _pointers;
    Ref<SceneObject> _selected;
    Vector2 _primaryPosition;
    int32_t _primaryId = -2;
    bool _primaryDown = false;
    bool _primaryHeld = false;
    bool _primaryUp = false;
    float _scroll = 0.0f;
};

// Event delivery along the hierarchy: the first object from `object` upwards with an active,
// enabled component implementing T receives the event on every such component.
class ExecuteEvents {
public:
    template <class T>
    static SceneObject* GetEventHandler(SceneObject* object);
    template <class T, class F>
    static bool Execute(SceneObject* object, F&& call);
    template <class T, class F>
    static SceneObject* ExecuteHierarchy(SceneObject* object, F&& call) {
        SceneObject* target = GetEventHandler<T>(object);
        if (target) Execute<T>(target, call);
        return target;
    }
    // How a fault thrown by a handler of T is named in the log.
    template <class T>
    static constexpr std::string_view HandlerName() {
        if constexpr (std::is_same_v<T, IPointerDownHandler>)
            return "OnPointerDown";
        else if constexpr (std::is_same_v<T, IPointerUpHandler>)
            return "OnPointerUp";
        else if constexpr (std::is_same_v<T, IPointerClickHandler>)
            return "OnPointerClick";
        else if constexpr (std::is_same_v<T, IInitializePotentialDragHandler>)
            return "OnInitializePotentialDrag";
        else if constexpr (std::is_same_v<T, IBeginDragHandler>)
            return "OnBeginDrag";
        else if constexpr (std::is_same_v<T, IDragHandler>)
            return "OnDrag";
        else if constexpr (std::is_same_v<T, IEndDragHandler>)
            return "OnEndDrag";
        else if constexpr (std::is_same_v<T, IScrollHandler>)
            return "OnScroll";
        else if constexpr (std::is_same_v<T, ISelectHandler>)
            return "OnSelect";
        else if constexpr (std::is_same_v<T, IDeselectHandler>)
            return "OnDeselect";
        else if constexpr (std::is_same_v<T, ITextInputHandler>)
            return "text input";
        else
            return "UI event";
    }
};

}  // namespace engine

#include "engine/core/SceneObject.h"

template <class T>
engine::SceneObject* engine::ExecuteEvents::GetEventHandler(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (dynamic_cast<T*>(c.get()) && c->IsActiveAndEnabled()) return o;
    return nullptr;
}

template <class T, class F>
bool engine::ExecuteEvents::Execute(SceneObject* object, F&& call) {
    if (!object) return false;
    // Handlers may add components or destroy the object; collect first, check each before use.
    // A handler that throws is logged and the next one still gets the event.
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->Components())
        if (dynamic_cast<T*>(c.get()) && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
    for (const Ref<Component>& r : targets)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            Guarded(*c, HandlerName<T>(), [&] { call(*dynamic_cast<T*>(c)); });
    return !targets.empty();
}
