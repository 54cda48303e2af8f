// The routine runner: an engine system that steps routines and parked tasks after Update.
#include "engine/async/Routine.h"

#include <memory>
#include <vector>

#include "engine/async/MainThread.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SmallBlocks.h"

namespace engine {

namespace detail {

// Steps the engine's coroutines: routines bound to a component, and task coroutines parked on a
// wait. StartRoutine moves a routine's handle into an Entry and runs it to its first wait;
// OnRoutines then resumes it whenever that wait is over, until it ends or its owner is disabled or
// gone. Nested routines form a chain linked by child and parent, of which only the innermost is
// resumed. The shared state lives in the current engine's RoutineRunner. A routine that is
// executing is never freed by a stop: it is flagged and freed once it suspends.
void* TakeRoutineFrame(std::size_t size) {
    return SmallBlocks::Take(size);
}

void GiveRoutineFrame(void* frame, std::size_t size) noexcept {
    SmallBlocks::Give(frame, size);
}

Wait Wait::For(NextFrame) {
    Wait w;
    w.kind = Kind::NextFrame;
    // The frame is noted so that Ready can insist on a later one.
    w.frame = Engine::Current().FrameCount();
    return w;
}

Wait Wait::For(const WaitSeconds& s) {
    Wait w;
    w.kind = Kind::Scaled;
    w.frame = Engine::Current().FrameCount();
    // The end is kept as an absolute time: 0.5 s asked for at 2.0 s ends at 2.5 s. A later change
    // of time scale therefore alters how fast the end is reached, not the end itself.
    w.until = Engine::Current().TimeSinceStart() + s.Seconds;
    return w;
}

Wait Wait::For(const WaitSecondsRealtime& s) {
    Wait w;
    w.kind = Kind::Realtime;
    w.frame = Engine::Current().FrameCount();
    w.until = Engine::Current().UnscaledTimeSinceStart() + s.Seconds;
    return w;
}

Wait Wait::For(WaitUntil u) {
    Wait w;
    w.kind = Kind::Until;
    w.frame = Engine::Current().FrameCount();
    w.condition = std::move(u.Condition);
    return w;
}

bool Wait::Ready() const {
    const Engine& e = Engine::Current();
    // Small tolerance so that steps of 1/60 s add up to whole seconds as a reader expects.
    constexpr double slack = 1e-9;
    switch (kind) {
        case Kind::None:
            return true;
        case Kind::NextFrame:
            return e.FrameCount() > frame;
        case Kind::Scaled:
            // Both tests must hold, so a wait of zero seconds still takes a frame.
            return e.FrameCount() > frame && e.TimeSinceStart() + slack >= until;
        case Kind::Realtime:
            return e.FrameCount() > frame && e.UnscaledTimeSinceStart() + slack >= until;
        case Kind::Until:
            // An empty condition counts as met; calling it would throw std::bad_function_call.
            return !condition || condition();
    }
    return true;
}

}  // namespace detail

// Frees a routine that was never handed over. After Release the handle is empty and this does
// nothing.
void Routine::Reset() {
    if (_handle) {
        _handle.destroy();
        _handle = {};
    }
}

void Routine::NestedAwaiter::await_suspend(Handle h) noexcept {
    // Only links the two frames. Control returns to RoutineRunner::Resume, which finds the child
    // there and runs it, then follows parent back up.
    h.promise().child = child;
    child.promise().parent = h;
}

namespace {

void DestroyChain(Routine::Handle top) {
    // Innermost first: a child frame is owned by the awaiter living in its parent's frame.
    Routine::Handle h = top;
    while (h && h.promise().child) h = h.promise().child;
    while (h) {
        // Read before the destroy, because the promise holding the link dies with its frame.
        Routine::Handle parent = h.promise().parent;
        h.destroy();
        if (parent) parent.promise().child = {};
        if (h == top) break;
        h = parent;
    }
}

class RoutineRunner final : public EngineSystem {
public:
    static constexpr size_t PreparedEntries = 32;

    struct Entry {
        Ref<Component> owner;
        // The owner's DisableEpoch at the start. A different value later means it was disabled in
        // between, even if it is enabled again by the time of the step.
        uint32_t epoch = 0;
        Routine::Handle handle;
        uint64_t id = 0;
        bool stopRequested = false;
        // True while the body executes; its frame must not be destroyed then.
        bool running = false;
    };
    struct Parked {
        std::coroutine_handle<> handle;
        detail::Wait wait;
    };

    std::vector<std::unique_ptr<Entry>> entries;  // stable addresses: bodies start routines
    std::vector<std::unique_ptr<Entry>> spare;    // entries of ended routines, for the next ones
    std::vector<Parked> parked;
    std::vector<std::coroutine_handle<>> ready;
    // Starts at 1 because an id of 0 means no routine.
    uint64_t nextId = 1;

    RoutineRunner() {
        entries.reserve(64);
        spare.reserve(64);
        parked.reserve(64);
        ready.reserve(64);
        // Entries made ahead: a round's effects each start their removal as they end, and a new
        // peak of them at once mid-round would otherwise make its entry then.
        for (size_t i = 0; i < PreparedEntries; ++i) spare.push_back(std::make_unique<Entry>());
    }

    ~RoutineRunner() override {
        for (auto& e : entries)
            if (e->handle) DestroyChain(e->handle);
        // Destroying a task's frame runs its promise's destructor, which abandons the task and so
        // frees the coroutines waiting on it as well.
        for (auto& p : parked) p.handle.destroy();
    }

    // Resumes the innermost routine of the chain, and its parents as children finish.
    // Returns false when the whole chain has ended.
    bool Resume(Entry& e, bool force) {
        Routine::Handle h = e.handle;
        while (h.promise().child) h = h.promise().child;
        if (!force && !h.promise().wait.Ready()) return true;
        for (;;) {
            // Cleared before the body goes on, so a routine that next awaits a nested one does not
            // keep its old, finished wait.
            h.promise().wait = {};
            e.running = true;
            h.resume();
            e.running = false;
            // Returning false makes the caller free the whole chain, now that the body is
            // suspended.
            if (e.stopRequested) return false;
            if (!h.done()) {
                // It may have started a nested routine: run that up to its first wait too.
                if (h.promise().child) {
                    h = h.promise().child;
                    continue;
                }
                return true;
            }
            // A fault stops here: it is logged, not rethrown into the parent, which goes on as if
            // the nested routine had ended.
            if (h.promise().error) {
                try {
                    std::rethrow_exception(h.promise().error);
                } catch (const std::exception& ex) {
                    Log::Error(std::string("A routine failed: ") + ex.what());
                } catch (...) {
                    Log::Error("A routine failed.");
                }
            }
            Routine::Handle parent = h.promise().parent;
            // The outermost frame is left for the caller, which frees it through Finish; only
            // finished children are destroyed in this loop.
            if (!parent) return false;
            h.destroy();
            parent.promise().child = {};
            // The parent goes on in the same step, so ending a nested routine costs no extra
            // frame.
            h = parent;
        }
    }

    bool Alive(const Entry& e) const {
        const Component* c = e.owner.Get();
        return c && c->IsActiveAndEnabled() && c->DisableEpoch() == e.epoch && !e.stopRequested;
    }

    void OnRoutines() override {
        // Routines started by a body during this loop are appended past count. They have already
        // run to their first wait and are stepped from the next frame on.
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i) {
            Entry& e = *entries[i];
            // An earlier body in this pass may have stopped this routine.
            if (!e.handle) continue;
            if (!Alive(e) || !Resume(e, false)) Finish(e);
        }
        // Ended entries leave the list only here, after the loop, and the others keep their order.
        // The ended ones are blanked and reused.
        size_t out = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i]->handle) {
                entries[out++] = std::move(entries[i]);
            } else if (entries[i]) {
                *entries[i] = Entry{};
                spare.push_back(std::move(entries[i]));
            }
        }
        entries.resize(out);

        // Parked tasks: collect the ready ones first, since resuming may park more.
        ready.clear();
        size_t keep = 0;
        for (size_t i = 0; i < parked.size(); ++i) {
            if (parked[i].wait.Ready()) {
                ready.push_back(parked[i].handle);
            } else {
                parked[keep++] = std::move(parked[i]);
            }
        }
        parked.resize(keep);
        // A task that waits again goes into parked, not into ready, so it is not looked at until
        // the next pass.
        for (size_t i = 0; i < ready.size(); ++i) ready[i].resume();
    }

    void Finish(Entry& e) {
        if (e.handle) DestroyChain(e.handle);
        // The entry stays in the list with an empty handle, so this can be called while the list
        // is being walked.
        e.handle = {};
    }

    Entry* FindEntry(uint64_t id) {
        for (auto& e : entries)
            if (e->id == id && e->handle) return e.get();
        return nullptr;
    }
};

RoutineRunner& Runner() {
    return *Engine::Current().GetOrAddSystem<RoutineRunner>();
}

}  // namespace

RoutineId StartRoutine(Component& owner, Routine routine) {
    // From here the handle is owned by this function, so a refused start must destroy it itself.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner.IsActiveAndEnabled()) {
        Log::Error("Routine couldn't be started because \"" + owner.Name() + "\" is not active.");
        h.destroy();
        return {};
    }
    RoutineRunner& runner = Runner();
    std::unique_ptr<RoutineRunner::Entry> entry;
    if (!runner.spare.empty()) {
        entry = std::move(runner.spare.back());
        runner.spare.pop_back();
    } else {
        entry = std::make_unique<RoutineRunner::Entry>();
    }
    entry->owner = Ref<Component>(&owner);
    entry->epoch = owner.DisableEpoch();
    entry->handle = h;
    entry->id = runner.nextId++;
    // Taken before the pointer is moved into the list. It stays valid if the body starts more
    // routines and the list grows, since entries are allocated singly.
    RoutineRunner::Entry* e = entry.get();
    const uint64_t id = e->id;
    runner.entries.push_back(std::move(entry));
    // Run to the first wait now.
    const bool goesOn = runner.Resume(*e, true);
    // The body may have disabled or destroyed its own owner before its first wait, so that is
    // checked at once rather than at the next step.
    if (!goesOn || !runner.Alive(*e)) {
        runner.Finish(*e);
        return {};
    }
    return RoutineId{id};
}

void StopRoutine(RoutineId id) {
    // Stopping after the engine is gone is allowed and does nothing.
    if (!id || !Engine::HasCurrent()) return;
    RoutineRunner& runner = Runner();
    if (RoutineRunner::Entry* e = runner.FindEntry(id.Value)) {
        if (e->running) {
            e->stopRequested = true;  // freed when it next suspends
        } else {
            runner.Finish(*e);
        }
    }
}

void StopAllRoutines(Component& owner) {
    if (!Engine::HasCurrent()) return;
    RoutineRunner& runner = Runner();
    for (auto& e : runner.entries) {
        if (e->handle && e->owner.Get() == &owner) {
            if (e->running) {
                e->stopRequested = true;
            } else {
                runner.Finish(*e);
            }
        }
    }
}

bool IsRoutineRunning(RoutineId id) {
    if (!id || !Engine::HasCurrent()) return false;
    RoutineRunner::Entry* e = Runner().FindEntry(id.Value);
    // A routine asked to stop counts as ended although its frame lives until it suspends.
    return e && !e->stopRequested;
}

size_t RunningRoutineCount() {
    size_t n = 0;
    for (auto& e : Runner().entries)
        if (e->handle && !e->stopRequested) ++n;
    return n;
}

namespace detail {

void ParkTask(std::coroutine_handle<> h, Wait wait) {
    // The runner holds the frame until the wait is over, and destroys it if the runner goes first.
    Runner().parked.push_back({h, std::move(wait)});
}

void ResumeOnMainThread(std::coroutine_handle<> h) {
    if (MainThread::IsMainThread()) {
        // Runs inside this call: the coroutine reaches its next suspension before the caller goes
        // on.
        h.resume();
    } else {
        MainThread::Post([h] { h.resume(); });
    }
}

void RunOnMainThread(std::function<void()> fn) {
    if (MainThread::IsMainThread()) {
        fn();
    } else {
        MainThread::Post(std::move(fn));
    }
}

void LogTaskFault(const std::string& what, std::exception_ptr error) {
    try {
        // An exception_ptr cannot be read directly; rethrowing it is how its message is reached.
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        Log::Error(what + " failed: " + ex.what());
    } catch (...) {
        Log::Error(what + " failed.");
    }
}

}  // namespace detail

bool SwitchToMainThread::await_ready() const noexcept {
    return MainThread::IsMainThread();
}

void MainThread::Post(std::function<void()> work) {
    Engine::Current().Post(std::move(work));
}

bool MainThread::IsMainThread() {
    return Engine::HasCurrent() && Engine::Current().IsMainThread();
}

}  // namespace engine
