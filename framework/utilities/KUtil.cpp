// Easing curves, random helpers and unique ids of the framework.
#include "framework/utilities/KUtil.h"

#include <chrono>
#include <cmath>

#include "engine/core/ProcessReset.h"
#include "engine/core/Random.h"

namespace K7v {

// Computes easing curves and hands out random numbers and unique ids. The curve functions depend
// on their arguments alone, with small local helpers for clamping, powers and the bounce. Ids come
// from two separate counters, and RandomIndex draws from one shared generator; the registered
// reset puts all three back to a fixed start. RandomRange draws from engine::Random instead, so
// SeedRandom does not reseed that path here.
int64_t KUtil::s_uniqueIndex = 1000;
int32_t KUtil::s_uniqueIndex32 = 1000;
// A new run numbers its ids from the start again and shuffles as if seeded with 0.
const bool KUtil::s_resetRegistered = engine::ProcessReset::Register("K7v::KUtil ids and shuffling", [] {
    // Both values must match the initialisers above, so that the first id after a reset is 1001
    // again.
    s_uniqueIndex = 1000;
    s_uniqueIndex32 = 1000;
    SeedRandom(0);
});

// Names and values must stay in step with the enumeration. "Max" is in the table too, so it parses
// like a curve name; GetEaseCurveValue then treats it as EaseInSine.
const KEnumInfo& EnumInfo(eEaseCurveType) {
    static const KEnumInfo info("eEaseCurveType", {{"EaseInSine", 0},
                                                   {"EaseOutSine", 1},
                                                   {"EaseInOutSine", 2},
                                                   {"EaseInQuad", 3},
                                                   {"EaseOutQuad", 4},
                                                   {"EaseInOutQuad", 5},
                                                   {"EaseInCubic", 6},
                                                   {"EaseOutCubic", 7},
                                                   {"EaseInOutCubic", 8},
                                                   {"EaseInQuart", 9},
                                                   {"EaseOutQuart", 10},
                                                   {"EaseInOutQuart", 11},
                                                   {"EaseInQuint", 12},
                                                   {"EaseOutQuint", 13},
                                                   {"EaseInOutQuint", 14},
                                                   {"EaseInExpo", 15},
                                                   {"EaseOutExpo", 16},
                                                   {"EaseInOutExpo", 17},
                                                   {"EaseInCirc", 18},
                                                   {"EaseOutCirc", 19},
                                                   {"EaseInOutCirc", 20},
                                                   {"EaseInBack", 21},
                                                   {"EaseOutBack", 22},
                                                   {"EaseInOutBack", 23},
                                                   {"EaseInElastic", 24},
                                                   {"EaseOutElastic", 25},
                                                   {"EaseInOutElastic", 26},
                                                   {"EaseInBounce", 27},
                                                   {"EaseOutBounce", 28},
                                                   {"EaseInOutBounce", 29},
                                                   {"Max", 30}});
    return info;
}

namespace {

float Pow(float x, float y) {
    return std::pow(x, y);
}

// NaN fails both comparisons and is returned unchanged.
float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The bounce works on t itself, not the stretched u: X only scales its parabolas.
float OutBounce(float t, float x, float y) {
    t = Clamp01(t);
    // x scales the steepness of the arcs but not their base heights, and y shifts the whole
    // result. In the later arcs s is the distance from the arc's centre: t = 0.54545456 gives s =
    // 0 and a result of 0.75 + y.
    const float k = KUtil::n1 * x;
    if (t < 0.36363637f) return k * t * t + y;
    if (t < 0.72727275f) {
        const float s = t - 0.54545456f;
        return k * s * s + 0.75f + y;
    }
    // This one threshold is compared in double precision, which decides values just below it.
    if (static_cast<double>(t) < 2.5 / 2.75) {
        const float s = t - 0.8181818f;
        return k * s * s + 0.9375f + y;
    }
    const float s = t - 0.95454544f;
    return k * s * s + 0.984375f + y;
}

// The bounce without scale or offset, for the curves that mirror or halve it. Those bring X in
// through u and add Y themselves, so neither is applied twice.
float B(float x) {
    return OutBounce(x, 1.0f, 0.0f);
}

}  // namespace

float KUtil::GetEaseCurveValue(eEaseCurveType curveType, float fRate, float XCustom, float YCustom) {
    const float t = Clamp01(fRate);
    const float X = XCustom;
    const float Y = YCustom;
    // Only the rate is clamped; u is not, so an X above 1 carries it past 1 before t reaches the
    // end. With X = 1, u equals t.
    const float u = X * t;
    using E = eEaseCurveType;
    switch (curveType) {
        case E::EaseOutSine:
            return std::sin(u * PI / 2.0f) + Y;
        case E::EaseInOutSine:
            return -(std::cos(PI * u) - 1.0f) / 2.0f + Y;
        // Here X multiplies the result instead of stretching the rate: X = 2 at t = 0.5 gives 0.5,
        // where u * u would give 1. The cubic, quart and quint forms do the same, as do the first
        // halves of their in-out curves.
        case E::EaseInQuad:
            return X * t * t + Y;
        case E::EaseOutQuad:
            // The ease-out powers mirror the ease-in ones and take X through u: X = 1 at t = 0.5
            // gives 1 - 0.25 = 0.75.
            return 1.0f - Pow(1.0f - u, 2.0f) + Y;
        case E::EaseInOutQuad:
            // The half is chosen by t, not u. With X = 1 and Y = 0 both formulas give 0.5 at the
            // middle, so the curve has no step there.
            return t < 0.5f ? 2.0f * X * t * t + Y : 1.0f - Pow(2.0f - 2.0f * u, 2.0f) / 2.0f + Y;
        case E::EaseInCubic:
            return X * t * t * t + Y;
        case E::EaseOutCubic:
            return 1.0f - Pow(1.0f - u, 3.0f) + Y;
        case E::EaseInOutCubic:
            return t < 0.5f ? 4.0f * X * t * t * t + Y : 1.0f - Pow(2.0f - 2.0f * u, 3.0f) / 2.0f + Y;
        case E::EaseInQuart:
            return X * Pow(t, 4.0f) + Y;
        case E::EaseOutQuart:
            return 1.0f - Pow(1.0f - u, 4.0f) + Y;
        case E::EaseInOutQuart:
            return t < 0.5f ? 8.0f * X * Pow(t, 4.0f) + Y : 1.0f - Pow(2.0f - 2.0f * u, 4.0f) / 2.0f + Y;
        case E::EaseInQuint:
            return X * Pow(t, 5.0f) + Y;
        case E::EaseOutQuint:
            return 1.0f - Pow(1.0f - u, 5.0f) + Y;
        case E::EaseInOutQuint:
            return t < 0.5f ? 16.0f * X * Pow(t, 5.0f) + Y : 1.0f - Pow(2.0f - 2.0f * u, 5.0f) / 2.0f + Y;
        case E::EaseInExpo:
            // The power never reaches zero: at t = 0 it would leave 2^-10, about 0.001. The start
            // is therefore returned as an exact 0, without Y.
            return t == 0.0f ? 0.0f : Pow(2.0f, 10.0f * u - 10.0f) + Y;
        case E::EaseOutExpo:
            // The same at the other end, where the formula with X = 1 would stop at about 0.999.
            return t == 1.0f ? 1.0f : 1.0f - Pow(2.0f, -10.0f * u) + Y;
        case E::EaseInOutExpo:
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            return t < 0.5f ? Pow(2.0f, 20.0f * u - 10.0f) / 2.0f + Y
                            : (2.0f - Pow(2.0f, 10.0f - 20.0f * u)) / 2.0f + Y;
        case E::EaseInCirc:
            // The root is real only while u lies between -1 and 1. X = 2 at t = 1 asks for the
            // root of -3, and the caller gets NaN.
            return 1.0f - std::sqrt(1.0f - u * u) + Y;
        case E::EaseOutCirc:
            return std::sqrt(1.0f - Pow(u - 1.0f, 2.0f)) + Y;
        case E::EaseInOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - Pow(2.0f * u, 2.0f))) / 2.0f + Y
                            : (std::sqrt(1.0f - Pow(2.0f - 2.0f * u, 2.0f)) + 1.0f) / 2.0f + Y;
        case E::EaseInBack:
            return X * (c3 * t * t * t - c1 * t * t) + Y;
        case E::EaseOutBack:
            return 1.0f + c3 * Pow(u - 1.0f, 3.0f) + c1 * Pow(u - 1.0f, 2.0f) + Y;
        case E::EaseInOutBack:
            return t < 0.5f ? Pow(2.0f * u, 2.0f) * (2.0f * (c2 + 1.0f) * u - c2) / 2.0f + Y
                            : (Pow(2.0f * u - 2.0f, 2.0f) * ((c2 + 1.0f) * (2.0f * u - 2.0f) + c2) + 2.0f) / 2.0f + Y;
        case E::EaseInElastic:
            // Both ends are returned as exact values, before X and Y come into play; the two
            // elastic curves below do likewise.
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            return -Pow(2.0f, 10.0f * u - 10.0f) * std::sin((10.0f * u - 10.75f) * c4) + Y;
        case E::EaseOutElastic:
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            return Pow(2.0f, -10.0f * u) * std::sin((10.0f * u - 0.75f) * c4) + 1.0f + Y;
        case E::EaseInOutElastic:
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            return t < 0.5f ? -(Pow(2.0f, 20.0f * u - 10.0f) * std::sin((20.0f * u - 11.125f) * c5)) / 2.0f + Y
                            : Pow(2.0f, 10.0f - 20.0f * u) * std::sin((20.0f * u - 11.125f) * c5) / 2.0f + 1.0f + Y;
        case E::EaseInBounce:
            // The out-bounce run backwards and upside down. B clamps its argument, so once u
            // passes 1 the result stays at 1 + Y.
            return 1.0f - B(1.0f - u) + Y;
        case E::EaseOutBounce:
            return OutBounce(t, X, Y);
        case E::EaseInOutBounce:
            // Each half is a bounce at double speed and half height: with X = 1, t = 0.25 uses
            // B(0.5) mirrored into the lower half, and t = 0.75 uses B(0.5) lifted into the upper
            // half.
            return t < 0.5f ? (1.0f - B(1.0f - 2.0f * u)) / 2.0f + Y : (B(2.0f * u - 1.0f) + 1.0f) / 2.0f + Y;
        case E::EaseInSine:
        // Max and values with no case of their own end up here, so every input yields a curve.
        default:
            return 1.0f - std::cos(u * PI / 2.0f) + Y;
    }
}

// This is one minus the curve at the same rate, not a lookup of the rate for a given value:
// EaseInQuad at 0.5 gives 1 - 0.25 = 0.75. YCustom is therefore subtracted.
float KUtil::GetEaseCurveInverseValue(eEaseCurveType curveType, float fRate, float XCustom, float YCustom) {
    return 1.0f - GetEaseCurveValue(curveType, fRate, XCustom, YCustom);
}

int32_t KUtil::RandomRange(int32_t min, int32_t max) {
    // Equal bounds return without a draw, so the engine's random sequence does not advance.
    if (min == max) return min;
    return engine::Random::Range(min, max);
}

namespace {
engine::Xorshift128& Generator() {
    // Seeded from the low 32 bits of the clock on first use, until SeedRandom replaces that. Being
    // local to the function, it is built before any caller can touch it, even during static
    // initialisation.
    static engine::Xorshift128 gen{static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())};
    return gen;
}
}  // namespace

void KUtil::SeedRandom(uint32_t seed) {
    // After this, the same seed and the same calls to RandomIndex give the same indices.
    Generator().Seed(seed);
}

int64_t KUtil::RandomIndex(int64_t bound) {
    // A bound of 0 or less also gives 0, so a caller with an empty list must check for that before
    // using the index.
    if (bound <= 1) return 0;
    // Draw 64 bits and reject the short top slice so that every index is equally likely.
    const uint64_t span = static_cast<uint64_t>(bound);
    // The largest multiple of span that fits. With a top value of 15 and a span of 6 it would be
    // 15 - 3 = 12: 12 to 15 are drawn again, and 0 to 11 cover each index twice.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r = 0;
    do {
        // Each try takes two draws, one for each half of r. The cast comes before the shift so
        // that the upper half has room.
        r = (static_cast<uint64_t>(Generator().Next()) << 32) | Generator().Next();
    } while (r >= limit);
    return static_cast<int64_t>(r % span);
}

int64_t KUtil::CreateUniqueId() {
    // Incremented before it is returned, so the first id is 1001. The 32-bit counter runs
    // separately and hands out the same numbers, so an id is unique only among those of its own
    // width.
    return ++s_uniqueIndex;
}

int32_t KUtil::CreateUniqueId32() {
    return ++s_uniqueIndex32;
}

}  // namespace K7v
