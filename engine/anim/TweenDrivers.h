// The drivers behind the tween shortcuts: a value between two ends, a shake around where the
// value was, and a text revealed letter by letter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace engine::detail {

inline float LerpValue(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vector2 LerpValue(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
inline Vector3 LerpValue(Vector3 a, Vector3 b, float t) {
    return Vector3::LerpUnclamped(a, b, t);
}
inline Color LerpValue(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

template <class V>
class ValueDriver final : public TweenDriver {
public:
    ValueDriver() = default;
    ValueDriver(std::function<V()> getter, std::function<void(V)> setter, V to)
        : _getter(std::move(getter)), _setter(std::move(setter)), _to(to) {}

    // Made ready for another tween, as if new.
    void Reset(std::function<V()> getter, std::function<void(V)> setter, V to) {
        _getter = std::move(getter);
        _setter = std::move(setter);
        _from = V{};
        _to = to;
    }
    // Lets go of what the accessors hold while the driver waits for its next tween.
    void Release() {
        _getter = nullptr;
        _setter = nullptr;
    }

    void Begin() override { _from = _getter(); }
    // The end is set as given, not computed, so a finished tween leaves exactly its target value.
    void Apply(float e) override { _setter(e == 1.0f ? _to : LerpValue(_from, _to, e)); }

private:
    std::function<V()> _getter;
    std::function<void(V)> _setter;
    V _from{};
    V _to{};
};

class ShakeDriver final : public TweenDriver {
public:
    enum class eChannel : int32_t { Position = 0, Scale = 1 };

    // Room for the paths of the game's shakes (up to about 20 turns), made ahead of them.
    ShakeDriver() { _points.reserve(32); }
    ShakeDriver(Transform& target, eChannel channel, Vector3 strength, float duration, int32_t vibrato,
                float randomness, bool snapping, bool fadeOut, Xorshift128& random);
    // Made ready for another shake, as if new; the path's storage is kept.
    void Reset(Transform& target, eChannel channel, Vector3 strength, float duration, int32_t vibrato, float randomness,
               bool snapping, bool fadeOut, Xorshift128& random);
    void Release() { _target = nullptr; }

    void Begin() override;
    void Apply(float e) override;

    // The offset from the resting value at progress e (zero at both ends).
    Vector3 Offset(float e) const;

private:
    Vector3 Read() const;
    void Write(Vector3 v) const;

    Transform* _target = nullptr;
    eChannel _channel = eChannel::Position;
    bool _snapping = false;
    std::vector<Vector3> _points;  // the turning points; the last is the rest
    Vector3 _rest;                 // the value without this shake
    Vector3 _written;              // what this shake set last
};

class TextDriver final : public TweenDriver {
public:
    TextDriver(std::function<void(const std::string&)> setter, std::string text, bool richText);

    void Begin() override;
    void Apply(float e) override;

    size_t LetterCount() const { return _letters; }
    // The text with its first `letters` letters and (rich text) all of its tags.
    const std::string& Prefix(size_t letters);

private:
    struct Token {
        uint32_t begin;
        uint32_t end;
        bool tag;
    };

    std::function<void(const std::string&)> _setter;
    std::string _text;
    std::vector<Token> _tokens;
    std::string _shown;
    size_t _letters = 0;
    size_t _lastShown = static_cast<size_t>(-1);
};

}  // namespace engine::detail
