// Tweens: values animated over scaled time (colour, alpha, scale, positions, shakes, text
// revealed letter by letter), stepped once per frame in the engine's animation pass.
//
// Design note. Every tween belongs to a target (a scene object or component, held as a Ref);
// when the target is destroyed the tween stops at its next step without calling back. Killing
// or completing by target is how owners stop "the running animations" of an image or a
// transform. A tween created during a frame takes its first step in the next frame, so one of
// d seconds lands exactly d seconds after it was made; at time scale 0 it stands still. Tweens
// live in slots that are reused, and stepping them allocates nothing.
//
//   engine::Tweens::Fade(*image, 0.0f, 1.0f).SetEase(engine::eEase::InCirc).OnComplete([] { ... });
//   engine::Tweens::ShakePosition(block->GetTransform(), 0.2f, 15.0f, 30, 90.0f);
//   engine::Tweens::Kill(*image);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/Ease.h"
#include "engine/core/Math.h"

namespace engine {

class Object;
class Transform;
class RectTransform;
class Graphic;
class CanvasGroup;
class Text;
class SpriteRenderer;
class TweenSystem;

// What a tween drives. Begin reads the start values when the tween starts (after its delay);
// Apply sets the value for eased progress e (0 at the start, 1 at the end).
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    virtual void Begin() = 0;
    virtual void Apply(float e) = 0;

private:
    friend class TweenSystem;
    // Which of the shortcuts' own drivers this is: those are kept when their tween ends and
    // handed to the next tween of the kind. -1: a caller's driver, deleted at the end.
    int32_t _kind = -1;
};

// A handle to a running tween; it goes stale (IsActive false) once the tween has ended.
class Tween {
public:
    Tween() = default;

    bool IsActive() const;
    // Eases out by default (shakes and text run linearly).
    Tween& SetEase(eEase ease);
    // Seconds of scaled time before the tween starts; its start value is read then.
    Tween& SetDelay(float seconds);
    // Runs once when the tween reaches its end or is completed; never when it is killed or its
    // target is destroyed.
    Tween& OnComplete(std::function<void()> callback);
    // Stops the tween where it is, or (complete) jumps to its end first.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    float Duration() const;
    // Scaled seconds since the tween was started, its delay included.
    float Elapsed() const;

private:
    friend class TweenSystem;
    Tween(uint32_t index, uint32_t generation) : _index(index), _generation(generation) {}
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

class Tweens {
public:
    // ---- transforms ----
    static Tween Scale(Transform& target, Vector3 to, float duration);
    static Tween Scale(Transform& target, float to, float duration);
    // World position.
    static Tween Move(Transform& target, Vector3 to, float duration);
    static Tween LocalMove(Transform& target, Vector3 to, float duration);
    static Tween AnchorPos(RectTransform& target, Vector2 to, float duration);
    static Tween AnchorPosY(RectTransform& target, float to, float duration);

    // ---- colour and alpha (alpha tweens leave the colour's r, g, b to others) ----
    static Tween Color(Graphic& target, engine::Color to, float duration);
    static Tween Fade(Graphic& target, float to, float duration);
    static Tween Fade(CanvasGroup& target, float to, float duration);
    static Tween Color(SpriteRenderer& target, engine::Color to, float duration);
    static Tween Fade(SpriteRenderer& target, float to, float duration);

    // ---- letter by letter ----
    // Empties the text and fills it with `text` over `duration`, one letter (code point) at a
    // time; with richText, markup tags count as no letters and stay balanced.
    static Tween Text(engine::Text& target, std::string text, float duration, bool richText = true);

    // ---- shakes ----
    // The local position (or scale) moves through about `vibrato` shakes a second in directions
    // that turn by up to `randomness` degrees away from straight back; with fadeOut the strength
    // falls to nothing over the duration. A shake ends exactly where it started, even when it
    // is completed early, and it works as an offset: a value set by anyone else meanwhile is
    // kept. A scalar strength shakes in the screen plane (x and y).
    static Tween ShakePosition(Transform& target, float duration, float strength, int32_t vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakePosition(Transform& target, float duration, Vector3 strength, int32_t vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakeScale(Transform& target, float duration, float strength, int32_t vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform& target, float duration, Vector3 strength, int32_t vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);

    // ---- any value ----
    // Getter and setter tweens for what has no shortcut; `target` (may be null) decides when the
    // tween stops and what Kill finds it by.
    static Tween To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration);
    static Tween To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                    float duration);
    static Tween To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                    float duration);
    static Tween To(Object* target, std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                    engine::Color to, float duration);
    // Reveals `text` letter by letter over `duration`, starting from an empty text and handing
    // every change to `setter`. With richText, tags such as <color=#ff0>…</color> count as no
    // letters and every shown prefix keeps its tags balanced.
    static Tween Text(Object* target, std::function<void(const std::string&)> setter, std::string text, float duration,
                      bool richText = true);
    // A tween of any driver.
    static Tween Start(Object* target, std::unique_ptr<TweenDriver> driver, float duration,
                       eEase ease = eEase::OutQuad);

    // ---- by target ----
    // Stops every tween of `target`, jumping each to its end first when `complete`. Returns how
    // many there were.
    static int32_t Kill(const Object& target, bool complete = false);
    static int32_t Complete(const Object& target) { return Kill(target, true); }
    static bool IsTweening(const Object& target);
    static int32_t KillAll(bool complete = false);
    // Tweens alive now (for tests and benchmarks).
    static int32_t ActiveCount();
};

}  // namespace engine
