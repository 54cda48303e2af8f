// The framework's clock for timed work: one-shot and repeating scheduled events, per-frame
// updatables and the way onto the main thread.
//
// Design note. One KScheduler component lives on its own scene object that survives scene
// changes; its Update is the frame step, so events advance by the engine's scaled delta in the
// Update pass, stand still at time scale 0 and never run on another thread. The step:
//   1. takes the frame's scaled delta;
//   2. applies the removals queued since the last step (pauses, stops, firings, Cancel);
//   3. walks the active events from the last index present when the walk began down to 0, so
//      events started from a callback wait for the next step and the newest runs first;
//   4./5. the same for the updatables.
// Removals only ever happen in steps 2 and 4, so the walks never see a list shrink, and the step
// allocates nothing once the lists have grown to their working size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SmallBlocks.h"
#include "framework/runtime/KMainThreadAwaiter.h"
#include "framework/runtime/KScheduledEvent.h"

namespace K7v {

// Names one registration of a per-frame callback, for CancelUpdatable (callbacks themselves
// cannot be compared in C++).
struct KUpdatableId {
    uint64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    bool operator==(const KUpdatableId&) const = default;
};

class KScheduler final : public engine::Component {
public:
    KScheduler();
    ~KScheduler() override;

    // The single scheduler: found among the loaded objects or created on its own object
    // "KScheduler", which survives scene changes.
    static KScheduler& Instance();

    // A one-shot event, already started. Extra arguments are captured now and passed to the
    // callback when it fires. A delay of 0 or less fires at the next frame step.
    template <class F, class... Args>
    KScheduledEventPtr Schedule(float delay, F&& callback, Args&&... args) {
        auto event = MakeEvent(delay, std::forward<F>(callback), std::forward<Args>(args)...);
        event->Play();
        return event;
    }

    // A repeating event firing every `delay` seconds, first after one full interval. A delay of
    // 0 or less would fire every frame for ever: it logs a warning, calls the callback once now
    // and returns null instead.
    template <class F, class... Args>
    KScheduledEventPtr Repeat(float delay, F&& callback, Args&&... args) {
        if (delay <= 0.0f) {
            WarnZeroRepeat();
            std::invoke(callback, args...);
            return nullptr;
        }
        auto event = MakeEvent(delay, std::forward<F>(callback), std::forward<Args>(args)...);
        event->Repeat();
        return event;
    }

    // Takes the event out of the scheduler at its next frame step (its paused flag is left as it
    // was) and clears the caller's variable.
    static void Cancel(KScheduledEventPtr& scheduledEvent);

    // A callback run once per frame step, after the events; adding one twice runs it twice.
    KUpdatableId AddUpdatable(std::function<void()> callback);
    // Leaves the list at the next frame step, before that step runs the updatables.
    void CancelUpdatable(KUpdatableId id);

    float DeltaTime() const { return _deltaTime; }
    const std::vector<KScheduledEventPtr>& ActiveEvents() const { return _activeEvents; }
    const std::vector<KScheduledEventPtr>& RemoveEvents() const { return _removeEvents; }
    size_t UpdatableCount() const { return _updateObjects.size(); }

    static WaitForMainThread Wait(float duration) { return WaitForMainThread{duration}; }
    static WaitForMainThread WaitMainThread();
    static void AddMainThreadCommand(std::function<void()> fun);
    // Runs `action` at once on the main thread, else posts it there.
    static void RunOnMainScheduler(std::function<void()> action);

    // One frame step; the component's Update calls it.
    void FrameStep();

protected:
    void Awake() override;
    void Update() override;

private:
    friend class KScheduledEvent;

    struct Updatable {
        KUpdatableId Id;
        std::function<void()> Callback;
    };

    template <class F, class... Args>
    KScheduledEventPtr MakeEvent(float delay, F&& callback, Args&&... args) {
        using Event = KScheduledEventInst<std::decay_t<Args>...>;
        static_assert(std::is_invocable_v<F&, std::decay_t<Args>&...>,
                      "the callback must take the arguments given after it");
        // From kept blocks: a match, a wrong pair and a shuffle each schedule one.
        return std::allocate_shared<Event>(engine::SmallBlocks::Allocator<Event>(), this, delay,
                                           typename Event::ActionType(std::forward<F>(callback)),
                                           std::forward<Args>(args)...);
    }

    static void WarnZeroRepeat();
    void QueueRemoval(KScheduledEventPtr event);
    void Activate(KScheduledEventPtr event);

    static engine::Ref<KScheduler> s_instance;
    static std::mutex s_syncobj;

    std::vector<KScheduledEventPtr> _activeEvents;
    std::vector<KScheduledEventPtr> _removeEvents;
    // Boxed so that a callback keeps its address while it runs, even when it adds updatables.
    std::vector<std::unique_ptr<Updatable>> _updateObjects;
    std::vector<KUpdatableId> _removeObjects;
    uint64_t _nextUpdatableId = 0;
    float _deltaTime = 0.0f;
};

}  // namespace K7v
