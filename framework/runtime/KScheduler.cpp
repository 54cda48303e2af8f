// The scheduler component: the single instance, the frame step and the main-thread helpers.
#include "framework/runtime/KScheduler.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

#include "engine/async/MainThread.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "framework/utilities/KLogger.h"

namespace K7v {

engine::Ref<KScheduler> KScheduler::s_instance;
std::mutex KScheduler::s_syncobj;

namespace detail {
KScheduler* DefaultScheduler() {
    return &KScheduler::Instance();
}
}  // namespace detail

KScheduler::KScheduler() {
    // Working sizes for a busy stage, so that the frame step does not grow its lists in play.
    _activeEvents.reserve(256);
    _removeEvents.reserve(256);
    _updateObjects.reserve(64);
    _removeObjects.reserve(64);
}

KScheduler::~KScheduler() = default;

KScheduler& KScheduler::Instance() {
    std::lock_guard lock(s_syncobj);
    if (!s_instance) {
        KScheduler* found = engine::FindObjectOfType<KScheduler>();
        if (!found) {
            engine::SceneObject* object = engine::CreateObject("KScheduler");
            found = object->AddComponent<KScheduler>();
        }
        s_instance = found;
        engine::DontDestroyOnLoad(found->Owner());
    }
    return *s_instance.Get();
}

void KScheduler::Awake() {
    if (!KMainContextUtil::IsInstalled()) KMainContextUtil::Install();
}

void KScheduler::Update() {
    // An error raised by a callback ends this frame's step; what was not visited yet runs in the
    // next step. The error is logged here, as the engine would for any behaviour.
    try {
        FrameStep();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("KScheduler: a scheduled callback failed: ") + e.what());
    }
}

void KScheduler::FrameStep() {
    _deltaTime = engine::Time::DeltaTime();

    if (!_removeEvents.empty()) {
        // By index, holding the event: an event whose last owner was the list is destroyed after
        // the erase, and whatever its callback's captures do on the way out cannot upset the loop.
        for (size_t i = 0; i < _removeEvents.size(); ++i) {
            KScheduledEventPtr event = _removeEvents[i];
            auto it = std::find(_activeEvents.begin(), _activeEvents.end(), event);
            if (it != _activeEvents.end()) _activeEvents.erase(it);
        }
        _removeEvents.clear();
    }

    // The event stays in the list for the whole walk, so the raw pointer is safe even when a
    // callback appends to the list and moves its storage.
    for (size_t i = _activeEvents.size(); i-- > 0;) _activeEvents[i]->Update(_deltaTime);

    if (!_removeObjects.empty()) {
        for (KUpdatableId id : _removeObjects) {
            auto it = std::find_if(_updateObjects.begin(), _updateObjects.end(),
                                   [id](const std::unique_ptr<Updatable>& u) { return u->Id == id; });
            if (it != _updateObjects.end()) _updateObjects.erase(it);
        }
        _removeObjects.clear();
    }

    for (size_t i = _updateObjects.size(); i-- > 0;) {
        Updatable* updatable = _updateObjects[i].get();
        if (updatable->Callback) updatable->Callback();
    }
}

void KScheduler::WarnZeroRepeat() {
    KLogger::WriteWarning("[Warning] Repeat Delay is Zero. Function Call Just Once.");
}

void KScheduler::QueueRemoval(KScheduledEventPtr event) {
    _removeEvents.push_back(std::move(event));
}

void KScheduler::Activate(KScheduledEventPtr event) {
    auto queued = std::find(_removeEvents.begin(), _removeEvents.end(), event);
    if (queued != _removeEvents.end()) _removeEvents.erase(queued);
    if (std::find(_activeEvents.begin(), _activeEvents.end(), event) != _activeEvents.end()) return;
    _activeEvents.push_back(std::move(event));
}

void KScheduler::Cancel(KScheduledEventPtr& scheduledEvent) {
    if (scheduledEvent) {
        KScheduler& scheduler = Instance();
        const auto& active = scheduler._activeEvents;
        if (std::find(active.begin(), active.end(), scheduledEvent) != active.end())
            scheduler._removeEvents.push_back(scheduledEvent);
    }
    scheduledEvent.reset();
}

KUpdatableId KScheduler::AddUpdatable(std::function<void()> callback) {
    KUpdatableId id{++_nextUpdatableId};
    _updateObjects.push_back(std::make_unique<Updatable>(Updatable{id, std::move(callback)}));
    return id;
}

void KScheduler::CancelUpdatable(KUpdatableId id) {
    if (id) _removeObjects.push_back(id);
}

WaitForMainThread KScheduler::WaitMainThread() {
    // The instance lives in the scene, whose registry only the main thread may read: from a
    // worker the touch is posted ahead of the awaiter's own command, so the scheduler still
    // exists before the awaiting code resumes.
    if (KMainContextUtil::IsMainThread())
        Instance();
    else
        KMainContextUtil::Post([] { Instance(); });
    return WaitForMainThread{0.0f};
}

void KScheduler::AddMainThreadCommand(std::function<void()> fun) {
    RunOnMainScheduler(std::move(fun));
}

void KScheduler::RunOnMainScheduler(std::function<void()> action) {
    if (!action) return;
    if (KMainContextUtil::IsMainThread())
        action();
    else
        KMainContextUtil::Post(std::move(action));
}

// ---- main-thread helpers ----

namespace {
std::atomic<bool> s_contextInstalled{false};
std::atomic<std::thread::id> s_mainThreadId{};
// The next scheduler made installs the main context again, on the thread of its run.
const bool s_resetRegistered = engine::ProcessReset::Register("K7v::KMainContextUtil", [] {
    s_contextInstalled.store(false);
    s_mainThreadId.store(std::thread::id{});
});
}  // namespace

void KMainContextUtil::Install() {
    s_mainThreadId.store(std::this_thread::get_id());
    s_contextInstalled.store(true);
}

bool KMainContextUtil::IsInstalled() {
    return s_contextInstalled.load();
}

std::thread::id KMainContextUtil::MainThreadId() {
    return s_mainThreadId.load();
}

void KMainContextUtil::SetMainThreadId(std::thread::id id) {
    s_mainThreadId.store(id);
    s_contextInstalled.store(true);
}

bool KMainContextUtil::IsMainThread() {
    if (!s_contextInstalled.load()) return engine::MainThread::IsMainThread();
    return std::this_thread::get_id() == s_mainThreadId.load();
}

void KMainContextUtil::Post(std::function<void()> work) {
    engine::MainThread::Post(std::move(work));
}

void KMainThreadAwaiter::OnCompleted(std::function<void()> continuation) {
    _pending->Continuation = std::move(continuation);
    auto complete = [pending = _pending] {
        pending->Done = true;
        auto next = std::move(pending->Continuation);
        if (next) next();
    };
    if (Input.Delay <= 0.0f) {
        KScheduler::AddMainThreadCommand(complete);
        return;
    }
    // The scheduler's lists are main-thread only: a scheduled wait awaited on a worker is
    // scheduled by the main thread at the start of its next frame, and counts from there.
    KScheduler::RunOnMainScheduler(
        [delay = Input.Delay, complete = std::move(complete)] { KScheduler::Instance().Schedule(delay, complete); });
}

}  // namespace K7v
