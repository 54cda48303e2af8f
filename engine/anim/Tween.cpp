// The tween system: slots of running tweens, their per-frame step, and the drivers behind the
// shortcuts (values, shakes, letter-by-letter text).
#include "engine/anim/Tween.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/anim/TweenDrivers.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Runs tweens from creation to their end. The Tweens builders make a driver and pass it to
// TweenSystem, which stores it in a slot and returns a handle of index and generation. Once per
// frame OnAnimate walks the tweens in creation order, waits out the delay, begins the driver and
// applies eased progress until End frees the slot. Drivers and callbacks can start or end tweens
// in the middle of this, so slots are looked up again after such calls and drivers are kept until
// their call returns.
struct Slot {
    // Starts at 1 so that a default handle, whose generation is 0, does not match a fresh slot;
    // End raises it to make old handles stale.
    uint32_t generation = 1;
    bool alive = false;
    bool started = false;
    // Tells a tween made without a target from one whose target has since been destroyed, as the
    // Ref tests false in both cases.
    bool hasTarget = false;
    Ref<Object> target;
    std::unique_ptr<TweenDriver> driver;
    std::function<void()> onComplete;
    float duration = 0.0f;
    float delay = 0.0f;
    // Counts from creation, delay included. A double, so that adding many small frame steps loses
    // little.
    double elapsed = 0.0;
    eEase ease = eEase::OutQuad;
    // The frame the tween was made in, or -1 when it was made between frames.
    int64_t createdFrame = -1;
};

// A place in the stepping order. It may outlast its tween, and the generation then shows that the
// slot has ended or been reused.
struct Entry {
    uint32_t index;
    uint32_t generation;
};

// The shortcuts' drivers, by kind; a kind's index is its place in this list.
template <class D>
constexpr int32_t KindOf() {
    if constexpr (std::is_same_v<D, detail::ValueDriver<float>>) return 0;
    if constexpr (std::is_same_v<D, detail::ValueDriver<Vector2>>) return 1;
    if constexpr (std::is_same_v<D, detail::ValueDriver<Vector3>>) return 2;
    if constexpr (std::is_same_v<D, detail::ValueDriver<engine::Color>>) return 3;
    if constexpr (std::is_same_v<D, detail::ShakeDriver>) return 4;
    return -1;
}
// Must stay one above the highest index KindOf returns, since it sizes the array of spare lists. A
// new kind also needs a case in Recycle, or its drivers are deleted.
constexpr size_t KindCount = 5;

}  // namespace

class TweenSystem final : public EngineSystem {
public:
    TweenSystem() {
        _slots.reserve(256);
        _free.reserve(256);
        _order.reserve(256);
        // The shakes draw from a generator of their own, so their draws do not advance the one
        // behind Random.
        _random.Seed(Random::Seed() ^ 0x5EEDu);
        // A board's fever colours and shakes start a tween on every card at once: drivers for
        // that many are made now, not at the first fever.
        for (auto& spare : _spare) spare.reserve(SparesKept);
        // Makes 32 drivers of each of the five kinds, 160 in all.
        for (size_t i = 0; i < SparesMade; ++i) {
            prefill<detail::ValueDriver<float>>();
            prefill<detail::ValueDriver<Vector2>>();
            prefill<detail::ValueDriver<Vector3>>();
            prefill<detail::ValueDriver<engine::Color>>();
            prefill<detail::ShakeDriver>();
        }
    }

    // Get creates the system on first use, for starting tweens. Find does not, so asking about or
    // killing tweens without a system is a harmless no-op.
    static TweenSystem& Get() { return *Engine::Current().GetOrAddSystem<TweenSystem>(); }
    static TweenSystem* Find() { return Engine::HasCurrent() ? Engine::Current().GetSystem<TweenSystem>() : nullptr; }

    Xorshift128& Rng() { return _random; }

    // A driver of kind D for a new tween: one kept from an ended tween when there is one (a
    // match's shakes and fades then allocate nothing), else a new one.
    template <class D, class... Args>
    std::unique_ptr<TweenDriver> Make(Args&&... args) {
        constexpr int32_t kind = KindOf<D>();
        static_assert(kind >= 0, "only the shortcuts' drivers are kept");
        std::vector<std::unique_ptr<TweenDriver>>& spare = _spare[static_cast<size_t>(kind)];
        if (!spare.empty()) {
            std::unique_ptr<TweenDriver> driver = std::move(spare.back());
            spare.pop_back();
            // The cast holds because a kind's list receives drivers of that type alone. Reset
            // takes the constructor's arguments, so the two must keep the same parameters.
            static_cast<D&>(*driver).Reset(std::forward<Args>(args)...);
            return driver;
        }
        auto driver = std::make_unique<D>(std::forward<Args>(args)...);
        // Marks the driver for Recycle; a spare one carries its mark already.
        driver->_kind = kind;
        return driver;
    }

    // Takes the most recently freed slot, or appends one. Appending can move every slot, so a Slot
    // pointer or reference must not be used after anything that may start a tween.
    Tween Create(Object* target, std::unique_ptr<TweenDriver> driver, float duration, eEase ease) {
        uint32_t index;
        if (!_free.empty()) {
            index = _free.back();
            _free.pop_back();
        } else {
            index = static_cast<uint32_t>(_slots.size());
            _slots.emplace_back();
            // A slot is on the free list at most once, so with this capacity the push in End does
            // not allocate.
            _free.reserve(_slots.capacity());
        }
        Slot& s = _slots[index];
        s.alive = true;
        s.started = false;
        s.hasTarget = target != nullptr;
        s.target.Reset(target);
        s.driver = std::move(driver);
        s.onComplete = nullptr;
        // Negative and NaN durations become 0; such a tween begins and completes in its first step
        // past the delay, before anything divides by the duration.
        s.duration = duration > 0.0f ? duration : 0.0f;
        s.delay = 0.0f;
        s.elapsed = 0.0;
        s.ease = ease;
        Engine& engine = Engine::Current();
        // Made during a frame: the first step is the next frame's, so the tween spans exactly
        // its duration from now. Made between frames: the next frame is already "later".
        s.createdFrame = engine.InFrame() ? engine.FrameCount() : -1;
        _order.push_back({index, s.generation});
        return Tween(index, s.generation);
    }

    // Finds the live tween a handle or entry refers to, or null when it has ended or its slot now
    // serves another. The pointer holds until the next Create.
    Slot* Resolve(uint32_t index, uint32_t generation) {
        if (index >= _slots.size()) return nullptr;
        Slot& s = _slots[index];
        return s.alive && s.generation == generation ? &s : nullptr;
    }

    // Ends the tween in the slot; with `complete` it lands on its end value and calls back,
    // unless its target is gone.
    void End(uint32_t index, bool complete) {
        Slot& s = _slots[index];
        if (!s.alive) return;
        // Driver and callback move to locals because the calls below may reuse this slot or move
        // the whole vector; `s` is not touched after the slot is freed.
        std::unique_ptr<TweenDriver> driver = std::move(s.driver);
        std::function<void()> callback = std::move(s.onComplete);
        const bool targetAlive = !s.hasTarget || s.target;
        const bool started = s.started;
        s.alive = false;
        s.onComplete = nullptr;
        s.target.Reset();
        // Done before the calls below, so a setter or callback that kills this same tween finds a
        // stale handle and nothing happens.
        ++s.generation;
        _free.push_back(index);
        // The slot is free from here on: callbacks may start new tweens, even in it.
        if (complete && targetAlive) {
            // Completed while still waiting or unstepped, the driver has not read its start values
            // yet, so it begins here before jumping to the end.
            if (!started) driver->Begin();
            // The end value is applied directly, without the ease, and before the callback, which
            // therefore sees the finished state.
            driver->Apply(1.0f);
            if (callback) callback();
        }
        // A setter that ends its own tween is still running inside the driver: keep the driver
        // until the step returns.
        if (index == _applying && !_parked) _parked = std::move(driver);
        // Does nothing when the driver was just parked, as the pointer is then empty. A second
        // tween started and ended in the same slot during one call finds the parking place taken
        // and is recycled at once.
        Recycle(std::move(driver));
    }

    template <class D>
    void prefill() {
        // Needs each kept kind to have a default constructor; Make fills the driver in through
        // Reset.
        auto driver = std::make_unique<D>();
        driver->_kind = KindOf<D>();
        _spare[static_cast<size_t>(driver->_kind)].push_back(std::move(driver));
    }

    // Keeps a shortcut's driver for the next tween of its kind; deletes any other.
    void Recycle(std::unique_ptr<TweenDriver> driver) {
        // Returning here destroys a caller's driver, since the parameter owns it.
        if (!driver || driver->_kind < 0) return;
        switch (driver->_kind) {
            case KindOf<detail::ValueDriver<float>>():
                static_cast<detail::ValueDriver<float>&>(*driver).Release();
                break;
            case KindOf<detail::ValueDriver<Vector2>>():
                static_cast<detail::ValueDriver<Vector2>&>(*driver).Release();
                break;
            case KindOf<detail::ValueDriver<Vector3>>():
                static_cast<detail::ValueDriver<Vector3>&>(*driver).Release();
                break;
            case KindOf<detail::ValueDriver<engine::Color>>():
                static_cast<detail::ValueDriver<engine::Color>&>(*driver).Release();
                break;
            case KindOf<detail::ShakeDriver>():
                static_cast<detail::ShakeDriver&>(*driver).Release();
                break;
            default:
                return;
        }
        // The move is a cast until push_back runs, so the kind is read while the pointer still
        // holds the driver.
        _spare[static_cast<size_t>(driver->_kind)].push_back(std::move(driver));
    }

    // Begin or Apply of the driver in `index`, guarded against the driver ending its own tween.
    template <class F>
    void Drive(uint32_t index, TweenDriver* driver, F&& call) {
        // Tells End which driver is on the call stack. Without it, a setter killing its own tween
        // would have the driver released while its code still runs.
        _applying = index;
        call(*driver);
        _applying = NoSlot;
        // Cleared first, then the parked driver, if there is one, is handed on; moving it out
        // leaves the place empty for the next call.
        Recycle(std::move(_parked));
    }

    void OnAnimate() override {
        Engine& engine = Engine::Current();
        const float dt = engine.DeltaTime();
        const int64_t frame = engine.FrameCount();
        // Taken once, so tweens started by setters and callbacks during the pass are not stepped
        // in it.
        const size_t count = _order.size();
        for (size_t i = 0; i < count; ++i) {
            // A copy, because starting a tween may reallocate the list during this iteration.
            const Entry entry = _order[i];
            Slot* s = Resolve(entry.index, entry.generation);
            if (!s) continue;
            // Checked before the driver is called, as the shortcuts' setters hold plain pointers
            // to the target.
            if (s->hasTarget && !s->target) {
                End(entry.index, false);
                continue;
            }
            // Still needed beside the fixed count: a tween made earlier in this frame is already
            // in the list.
            if (s->createdFrame == frame) continue;
            s->elapsed += dt;
            if (s->elapsed < static_cast<double>(s->delay)) continue;
            if (!s->started) {
                // Set before Begin, so that a completion from inside it does not begin the driver
                // a second time.
                s->started = true;
                Drive(entry.index, s->driver.get(), [](TweenDriver& d) { d.Begin(); });
                // Begin may have ended the tween or moved the slots, so the old pointer cannot be
                // trusted.
                s = Resolve(entry.index, entry.generation);
                if (!s) continue;
            }
            const double run = s->elapsed - s->delay;
            // Frame steps are floats: a tween of d seconds must not miss its end by a rounding.
            if (run >= static_cast<double>(s->duration) - 1e-5) {
                End(entry.index, true);
                continue;
            }
            // With a delay of 0.5, a duration of 1 and 0.75 elapsed, run is 0.25, which OutQuad
            // turns into 0.4375.
            const float e = Ease::Evaluate(s->ease, static_cast<float>(run / s->duration));
            Drive(entry.index, s->driver.get(), [e](TweenDriver& d) { d.Apply(e); });
        }
        // Drop ended entries, keeping those added during the pass, in creation order.
        size_t out = 0;
        // Closes the gaps in place, without allocating: A, B, C with B ended becomes A, C.
        for (size_t i = 0; i < _order.size(); ++i)
            if (Resolve(_order[i].index, _order[i].generation)) _order[out++] = _order[i];
        _order.resize(out);
    }

    void OnShutdown() override {
        // Ends without completing, so no end values are set and no callbacks run during shutdown.
        for (size_t i = 0; i < _slots.size(); ++i)
            if (_slots[i].alive) End(static_cast<uint32_t>(i), false);
        _order.clear();
    }

    int32_t KillTarget(const Object* target, bool complete) {
        int32_t n = 0;
        // Slots appended by completion callbacks lie past this count and are left running.
        const size_t count = _slots.size();
        for (size_t i = 0; i < count; ++i) {
            Slot& s = _slots[i];
            if (!s.alive) continue;
            // A null target matches every live tween; otherwise those made without a target are
            // passed over.
            if (target && (!s.hasTarget || s.target.Get() != target)) continue;
            ++n;
            End(static_cast<uint32_t>(i), complete);
        }
        return n;
    }

    // A tween still waiting out its delay counts too.
    bool IsTweening(const Object* target) const {
        for (const Slot& s : _slots)
            if (s.alive && s.hasTarget && s.target.Get() == target) return true;
        return false;
    }

    // Leaves out tweens whose target is gone but which the next step has yet to end.
    int32_t ActiveCount() const {
        int32_t n = 0;
        for (const Slot& s : _slots)
            if (s.alive && (!s.hasTarget || s.target)) ++n;
        return n;
    }

private:
    // Indices stay valid for the system's life, addresses do not.
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    std::vector<Entry> _order;
    Xorshift128 _random;
    static constexpr uint32_t NoSlot = 0xFFFFFFFFu;
    uint32_t _applying = NoSlot;
    // The driver whose tween ended during its own Begin or Apply, owned here until that call
    // returns.
    std::unique_ptr<TweenDriver> _parked;
    static constexpr size_t SparesMade = 32;
    // The capacity each spare list starts with; a list grows past it when more drivers come back.
    static constexpr size_t SparesKept = 64;
    std::array<std::vector<std::unique_ptr<TweenDriver>>, KindCount> _spare;
};

// ---- handle ----

bool Tween::IsActive() const {
    TweenSystem* system = TweenSystem::Find();
    return system && system->Resolve(_index, _generation) != nullptr;
}

Tween& Tween::SetEase(eEase ease) {
    if (TweenSystem* system = TweenSystem::Find())
        if (Slot* s = system->Resolve(_index, _generation)) s->ease = ease;
    return *this;
}

// Negative and NaN delays become 0. The delay is weighed against time since creation, so changing
// it on a running tween shifts its progress.
Tween& Tween::SetDelay(float seconds) {
    if (TweenSystem* system = TweenSystem::Find())
        if (Slot* s = system->Resolve(_index, _generation)) s->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

// Holds one callback; a later call replaces it. On an ended tween the callback is dropped without
// being run.
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenSystem* system = TweenSystem::Find())
        if (Slot* s = system->Resolve(_index, _generation)) s->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // The generation must be checked here, because End looks at the index alone and a stale handle
    // would end whichever tween now has the slot.
    if (TweenSystem* system = TweenSystem::Find())
        if (system->Resolve(_index, _generation)) system->End(_index, complete);
}

float Tween::Duration() const {
    TweenSystem* system = TweenSystem::Find();
    const Slot* s = system ? system->Resolve(_index, _generation) : nullptr;
    return s ? s->duration : 0.0f;
}

float Tween::Elapsed() const {
    TweenSystem* system = TweenSystem::Find();
    const Slot* s = system ? system->Resolve(_index, _generation) : nullptr;
    return s ? static_cast<float>(s->elapsed) : 0.0f;
}

// ---- builders ----

Tween Tweens::Start(Object* target, std::unique_ptr<TweenDriver> driver, float duration, eEase ease) {
    return TweenSystem::Get().Create(target, std::move(driver), duration, ease);
}

Tween Tweens::Scale(Transform& target, Vector3 to, float duration) {
    // The lambdas capture the pointer by value, since the reference parameter is gone when they
    // run. The target check made before driver calls keeps it usable.
    Transform* t = &target;
    return To(
        t, [t] { return t->LocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, duration);
}

Tween Tweens::Scale(Transform& target, float to, float duration) {
    return Scale(target, Vector3{to, to, to}, duration);
}

Tween Tweens::Move(Transform& target, Vector3 to, float duration) {
    Transform* t = &target;
    return To(
        t, [t] { return t->Position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, duration);
}

Tween Tweens::LocalMove(Transform& target, Vector3 to, float duration) {
    Transform* t = &target;
    return To(
        t, [t] { return t->LocalPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to, duration);
}

Tween Tweens::AnchorPos(RectTransform& target, Vector2 to, float duration) {
    RectTransform* t = &target;
    return To(
        t, [t] { return t->AnchoredPosition(); }, [t](Vector2 v) { t->SetAnchoredPosition(v); }, to, duration);
}

Tween Tweens::AnchorPosY(RectTransform& target, float to, float duration) {
    RectTransform* t = &target;
    return To(
        t, [t] { return t->AnchoredPosition().y; },
        [t](float y) {
            // Reads x again on every step, so another tween or owner can move x meanwhile.
            t->SetAnchoredPosition({t->AnchoredPosition().x, y});
        },
        to, duration);
}

Tween Tweens::Color(Graphic& target, engine::Color to, float duration) {
    Graphic* g = &target;
    return To(
        g, [g] { return g->Color(); }, [g](engine::Color c) { g->SetColor(c); }, to, duration);
}

// Each step takes the current colour and replaces its alpha, which lets a colour change made
// during the fade keep its r, g and b.
Tween Tweens::Fade(Graphic& target, float to, float duration) {
    Graphic* g = &target;
    return To(
        g, [g] { return g->Color().a; }, [g](float a) { g->SetColor(g->Color().WithAlpha(a)); }, to, duration);
}

Tween Tweens::Fade(CanvasGroup& target, float to, float duration) {
    CanvasGroup* g = &target;
    return To(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration);
}

Tween Tweens::Color(SpriteRenderer& target, engine::Color to, float duration) {
    SpriteRenderer* r = &target;
    return To(
        r, [r] { return r->Color(); }, [r](engine::Color c) { r->SetColor(c); }, to, duration);
}

Tween Tweens::Fade(SpriteRenderer& target, float to, float duration) {
    SpriteRenderer* r = &target;
    return To(
        r, [r] { return r->Color().a; }, [r](float a) { r->SetColor(r->Color().WithAlpha(a)); }, to, duration);
}

Tween Tweens::Text(engine::Text& target, std::string text, float duration, bool richText) {
    engine::Text* t = &target;
    // Emptied at once, not at the first step, so the old text is not drawn in between.
    t->SetText({});
    // Passes the component as the target too, so killing by it also stops the reveal.
    return Text(
        t, [t](const std::string& shown) { t->SetText(shown); }, std::move(text), duration, richText);
}

Tween Tweens::ShakePosition(Transform& target, float duration, float strength, int32_t vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    // The driver receives the duration as well as the tween, and the linear ease hands it plain
    // time progress.
    return Start(&target,
                 TweenSystem::Get().Make<detail::ShakeDriver>(target, detail::ShakeDriver::eChannel::Position,
                                                              Vector3{strength, strength, 0.0f}, duration, vibrato,
                                                              randomness, snapping, fadeOut, TweenSystem::Get().Rng()),
                 duration, eEase::Linear);
}

Tween Tweens::ShakePosition(Transform& target, float duration, Vector3 strength, int32_t vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    return Start(&target,
                 TweenSystem::Get().Make<detail::ShakeDriver>(target, detail::ShakeDriver::eChannel::Position, strength,
                                                              duration, vibrato, randomness, snapping, fadeOut,
                                                              TweenSystem::Get().Rng()),
                 duration, eEase::Linear);
}

Tween Tweens::ShakeScale(Transform& target, float duration, float strength, int32_t vibrato, float randomness,
                         bool fadeOut) {
    // Scale has no snapping parameter, so the driver is given false.
    return Start(&target,
                 TweenSystem::Get().Make<detail::ShakeDriver>(target, detail::ShakeDriver::eChannel::Scale,
                                                              Vector3{strength, strength, 0.0f}, duration, vibrato,
                                                              randomness, false, fadeOut, TweenSystem::Get().Rng()),
                 duration, eEase::Linear);
}

Tween Tweens::ShakeScale(Transform& target, float duration, Vector3 strength, int32_t vibrato, float randomness,
                         bool fadeOut) {
    return Start(
        &target,
        TweenSystem::Get().Make<detail::ShakeDriver>(target, detail::ShakeDriver::eChannel::Scale, strength, duration,
                                                     vibrato, randomness, false, fadeOut, TweenSystem::Get().Rng()),
        duration, eEase::Linear);
}

Tween Tweens::To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
                 float duration) {
    // No ease is passed, so Start's default, OutQuad, applies to value tweens.
    return Start(target, TweenSystem::Get().Make<detail::ValueDriver<float>>(std::move(getter), std::move(setter), to),
                 duration);
}

Tween Tweens::To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                 float duration) {
    return Start(target,
                 TweenSystem::Get().Make<detail::ValueDriver<Vector2>>(std::move(getter), std::move(setter), to),
                 duration);
}

Tween Tweens::To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                 float duration) {
    return Start(target,
                 TweenSystem::Get().Make<detail::ValueDriver<Vector3>>(std::move(getter), std::move(setter), to),
                 duration);
}

Tween Tweens::To(Object* target, std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                 engine::Color to, float duration) {
    return Start(target,
                 TweenSystem::Get().Make<detail::ValueDriver<engine::Color>>(std::move(getter), std::move(setter), to),
                 duration);
}

Tween Tweens::Text(Object* target, std::function<void(const std::string&)> setter, std::string text, float duration,
                   bool richText) {
    // Text drivers are not one of the kept kinds, so each is allocated here and deleted at its
    // end. The linear ease reveals letters at an even pace.
    return Start(target, std::make_unique<detail::TextDriver>(std::move(setter), std::move(text), richText), duration,
                 eEase::Linear);
}

// Takes a reference, so a call for one object cannot slip into the null case, which means all
// tweens.
int32_t Tweens::Kill(const Object& target, bool complete) {
    TweenSystem* system = TweenSystem::Find();
    return system ? system->KillTarget(&target, complete) : 0;
}

bool Tweens::IsTweening(const Object& target) {
    TweenSystem* system = TweenSystem::Find();
    return system && system->IsTweening(&target);
}

int32_t Tweens::KillAll(bool complete) {
    TweenSystem* system = TweenSystem::Find();
    return system ? system->KillTarget(nullptr, complete) : 0;
}

int32_t Tweens::ActiveCount() {
    TweenSystem* system = TweenSystem::Find();
    return system ? system->ActiveCount() : 0;
}

}  // namespace engine
