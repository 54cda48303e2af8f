// The framework's general helpers that the game calls: easing curves, random integers, list
// shuffling, unique ids and the stage carried by the launch address.
#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

#include "framework/utilities/KEnum.h"

namespace K7v {

enum class eEaseCurveType : int32_t {
    EaseInSine = 0,
    EaseOutSine = 1,
    EaseInOutSine = 2,
    EaseInQuad = 3,
    EaseOutQuad = 4,
    EaseInOutQuad = 5,
    EaseInCubic = 6,
    EaseOutCubic = 7,
    EaseInOutCubic = 8,
    EaseInQuart = 9,
    EaseOutQuart = 10,
    EaseInOutQuart = 11,
    EaseInQuint = 12,
    EaseOutQuint = 13,
    EaseInOutQuint = 14,
    EaseInExpo = 15,
    EaseOutExpo = 16,
    EaseInOutExpo = 17,
    EaseInCirc = 18,
    EaseOutCirc = 19,
    EaseInOutCirc = 20,
    EaseInBack = 21,
    EaseOutBack = 22,
    EaseInOutBack = 23,
    EaseInElastic = 24,
    EaseOutElastic = 25,
    EaseInOutElastic = 26,
    EaseInBounce = 27,
    EaseOutBounce = 28,
    EaseInOutBounce = 29,
    Max = 30,
};

const KEnumInfo& EnumInfo(eEaseCurveType);

class KUtil {
public:
    // Single-precision constants of the curves, as the animations were tuned with them.
    static constexpr float PI = 3.1415927f;
    static constexpr float HALF_PI = 1.5707964f;
    static constexpr float TWO_PI = 6.2831855f;
    static constexpr float QUARTER_PI = 0.7853982f;
    static constexpr float OVER_SIX_PI = 0.5235988f;
    static constexpr float n1 = 7.5625f;
    static constexpr float d1 = 2.75f;
    static constexpr float c1 = 1.70158f;
    static constexpr float c2 = 2.5949094f;
    static constexpr float c3 = 2.70158f;
    static constexpr float c4 = 2.0943952f;
    static constexpr float c5 = 1.3962635f;

    // `fRate` is clamped to [0, 1]; XCustom stretches time (or scales the accelerating curves),
    // YCustom is added to the value except where a curve ends exactly at 0 or 1.
    static float GetEaseCurveValue(eEaseCurveType curveType, float fRate, float XCustom = 1.0f, float YCustom = 0.0f);
    static float GetEaseCurveInverseValue(eEaseCurveType curveType, float fRate, float XCustom = 1.0f,
                                          float YCustom = 0.0f);

    // [min, max) from the engine's shared random source; min when both are equal.
    static int32_t RandomRange(int32_t min, int32_t max);

    // Fisher-Yates over KUtil's own generator, so shuffles leave the shared sequence alone.
    template <class List>
    static void Shuffle(List& list) {
        auto i = static_cast<int64_t>(std::size(list));
        while (i > 1) {
            const int64_t k = RandomIndex(i);
            --i;
            using std::swap;
            swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(i)]);
        }
    }

    // Uniform in [0, bound) from KUtil's own generator; 0 when bound <= 1.
    static int64_t RandomIndex(int64_t bound);
    // KUtil's generator is seeded from the clock on first use; tests pin it here.
    static void SeedRandom(uint32_t seed);

    // The first id of a process is 1001.
    static int64_t CreateUniqueId();
    static int32_t CreateUniqueId32();

    // This platform hands the game no stage in its launch address.
    static int32_t GetStageInUrl() { return 0; }

private:
    static int64_t s_uniqueIndex;
    static int32_t s_uniqueIndex32;
    static const bool s_resetRegistered;  // puts the statics above back for a new run
};

}  // namespace K7v
