// Shake paths and the letter-by-letter text reveal.
#include "engine/anim/TweenDrivers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine::detail {

// ---- shake ----

ShakeDriver::ShakeDriver(Transform& target, eChannel channel, Vector3 strength, float duration, int32_t vibrato,
                         float randomness, bool snapping, bool fadeOut, Xorshift128& random) {
    Reset(target, channel, strength, duration, vibrato, randomness, snapping, fadeOut, random);
}

void ShakeDriver::Reset(Transform& target, eChannel channel, Vector3 strength, float duration, int32_t vibrato,
                        float randomness, bool snapping, bool fadeOut, Xorshift128& random) {
    _target = &target;
    _channel = channel;
    _snapping = snapping;
    _points.clear();
    _rest = Vector3::Zero();
    _written = Vector3::Zero();
    // The path is fixed up front: straight segments between turning points, each about the
    // opposite of the last turned by up to `randomness`, the strength falling off with fadeOut.
    const int32_t segments = std::max(2, static_cast<int32_t>(static_cast<float>(vibrato) * std::max(duration, 0.0f)));
    randomness = Mathf::Clamp(randomness, 0.0f, 180.0f);
    auto uniform = [&random](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(random.NextDouble()); };
    _points.reserve(static_cast<size_t>(segments));
    float angle = uniform(0.0f, 360.0f);
    for (int32_t k = 0; k < segments - 1; ++k) {
        const float amplitude = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(segments - 1) : 1.0f;
        const float rad = angle * Mathf::Deg2Rad;
        _points.push_back({std::cos(rad) * strength.x * amplitude, std::sin(rad) * strength.y * amplitude,
                           strength.z * amplitude * uniform(-1.0f, 1.0f)});
        angle += 180.0f + uniform(-randomness, randomness);
    }
    _points.push_back(Vector3::Zero());
}

Vector3 ShakeDriver::Read() const {
    return _channel == eChannel::Position ? _target->LocalPosition() : _target->LocalScale();
}

void ShakeDriver::Write(Vector3 v) const {
    if (_channel == eChannel::Position)
        _target->SetLocalPosition(v);
    else
        _target->SetLocalScale(v);
}

void ShakeDriver::Begin() {
    _rest = Read();
    _written = _rest;
}

Vector3 ShakeDriver::Offset(float e) const {
    if (e <= 0.0f || e >= 1.0f) return Vector3::Zero();
    const float position = e * static_cast<float>(_points.size());
    const size_t k = std::min(static_cast<size_t>(position), _points.size() - 1);
    const Vector3 from = k == 0 ? Vector3::Zero() : _points[k - 1];
    return Vector3::LerpUnclamped(from, _points[k], position - static_cast<float>(k));
}

void ShakeDriver::Apply(float e) {
    // Whatever moved the value since this shake last set it (another tween, game code) moves
    // the rest with it, so overlapping shakes and moves add up instead of fighting.
    const Vector3 current = Read();
    if (!(current == _written)) _rest += current - _written;
    Vector3 value = _rest;
    if (e < 1.0f) {
        value += Offset(e);
        if (_snapping) value = {std::round(value.x), std::round(value.y), std::round(value.z)};
    }
    _written = value;
    Write(value);
}

// ---- letter by letter ----

namespace {

size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// A tag is "<name>", "</name>" or "<name=value>" with a name of letters.
size_t TagLength(const std::string& text, size_t at) {
    size_t i = at + 1;
    if (i < text.size() && text[i] == '/') ++i;
    const size_t nameStart = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    if (i == nameStart) return 0;
    if (i < text.size() && text[i] == '=') {
        while (i < text.size() && text[i] != '>' && text[i] != '<') ++i;
    }
    if (i < text.size() && text[i] == '>') return i + 1 - at;
    return 0;
}

}  // namespace

TextDriver::TextDriver(std::function<void(const std::string&)> setter, std::string text, bool richText)
    : _setter(std::move(setter)), _text(std::move(text)) {
    for (size_t i = 0; i < _text.size();) {
        if (richText && _text[i] == '<') {
            if (const size_t n = TagLength(_text, i)) {
                _tokens.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(i + n), true});
                i += n;
                continue;
            }
        }
        const size_t n = std::min(Utf8Length(static_cast<unsigned char>(_text[i])), _text.size() - i);
        _tokens.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(i + n), false});
        ++_letters;
        i += n;
    }
    _shown.reserve(_text.size());
}

const std::string& TextDriver::Prefix(size_t letters) {
    _shown.clear();
    size_t count = 0;
    // Tags beyond the cut stay in (with nothing between them), which keeps every opened tag
    // closed and every closed one opened.
    for (const Token& token : _tokens) {
        if (!token.tag) {
            if (count >= letters) continue;
            ++count;
        }
        _shown.append(_text, token.begin, token.end - token.begin);
    }
    return _shown;
}

void TextDriver::Begin() {
    _lastShown = 0;
    _setter(Prefix(0));
}

void TextDriver::Apply(float e) {
    const size_t letters =
        e >= 1.0f ? _letters
                  : std::min(_letters, static_cast<size_t>(Mathf::Clamp01(e) * static_cast<float>(_letters)));
    if (letters == _lastShown) return;
    _lastShown = letters;
    _setter(Prefix(letters));
}

}  // namespace engine::detail
