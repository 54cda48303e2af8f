// The easing curves, written out from their closed forms.
#include "engine/anim/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine::Ease {

namespace {

// Turns linear progress into eased progress. Evaluate settles progress at or beyond either end
// itself and hands what lies strictly between 0 and 1 to Curve, which picks the formula by enum
// value. The bounce curves share OutBounce, mirrored or halved as needed. Nothing here keeps
// state, so a result depends on the arguments alone.
constexpr float Pi = Mathf::Pi;
constexpr float BackC1 = 1.70158f;
constexpr float BackC2 = BackC1 * 1.525f;
// One more than BackC1, so that InBack ends on BackC3 - BackC1 = 1.
constexpr float BackC3 = BackC1 + 1.0f;
// One wave per 0.3 of progress. At t = 0 OutElastic's sine is at -0.75 * ElasticC4, a quarter turn
// back, which gives -1 + 1 = 0.
constexpr float ElasticC4 = 2.0f * Pi / 3.0f;
constexpr float ElasticC5 = 2.0f * Pi / 4.5f;

// Four parabolas of the same steepness, each shifted to its own low point and lifted so that
// neighbours meet at 1. For t = 0.5 the second applies: t becomes about -0.0455, and 7.5625 * t *
// t + 0.75 is about 0.766.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Expects t strictly between 0 and 1; some formulas miss their ends slightly, such as InExpo,
// which would give 2^-10 at 0.
float Curve(eEase ease, float t) {
    switch (ease) {
        case eEase::Linear:
            return t;
        case eEase::InSine:
            return 1.0f - std::cos(t * Pi / 2.0f);
        case eEase::OutSine:
            return std::sin(t * Pi / 2.0f);
        case eEase::InOutSine:
            return -(std::cos(Pi * t) - 1.0f) / 2.0f;
        case eEase::InQuad:
            return t * t;
        case eEase::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        // The in-out powers join two halves at 0.5, the leading factor making the first half reach
        // 0.5 there. Here 0.25 gives 0.125 and 0.75 gives 0.875.
        case eEase::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case eEase::InCubic:
            return t * t * t;
        case eEase::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case eEase::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case eEase::InQuart:
            return t * t * t * t;
        case eEase::OutQuart:
            return 1.0f - std::pow(1.0f - t, 4.0f);
        case eEase::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
        case eEase::InQuint:
            return t * t * t * t * t;
        case eEase::OutQuint:
            return 1.0f - std::pow(1.0f - t, 5.0f);
        case eEase::InOutQuint:
            return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
        case eEase::InExpo:
            return std::pow(2.0f, 10.0f * t - 10.0f);
        case eEase::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case eEase::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        // The max keeps rounding from putting a negative number under the root, which would yield
        // NaN.
        case eEase::InCirc:
            return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case eEase::OutCirc:
            return std::sqrt(std::max(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
        case eEase::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t))) / 2.0f
                            : (std::sqrt(std::max(0.0f, 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f))) + 1.0f) / 2.0f;
        case eEase::InElastic:
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ElasticC4);
        case eEase::OutElastic:
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * ElasticC4) + 1.0f;
        case eEase::InOutElastic:
            return t < 0.5f
                       ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * ElasticC5)) / 2.0f
                       : std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * ElasticC5) / 2.0f + 1.0f;
        case eEase::InBack:
            return BackC3 * t * t * t - BackC1 * t * t;
        case eEase::OutBack:
            return 1.0f + BackC3 * std::pow(t - 1.0f, 3.0f) + BackC1 * std::pow(t - 1.0f, 2.0f);
        // Both halves give 0.5 at t = 0.5 whatever BackC2 is, so that constant changes the
        // overshoot without opening a gap.
        case eEase::InOutBack:
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((BackC2 + 1.0f) * 2.0f * t - BackC2)) / 2.0f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) * ((BackC2 + 1.0f) * (t * 2.0f - 2.0f) + BackC2) + 2.0f) /
                             2.0f;
        case eEase::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case eEase::OutBounce:
            return OutBounce(t);
        case eEase::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached for a number outside the enum, which then runs linearly.
    return t;
}

}  // namespace

// The first test is written as a negation so that a NaN also returns 0 instead of reaching the
// curves.
float Evaluate(eEase ease, float t) {
    // The closed forms of the exponential and elastic curves only approach their ends, and the
    // others round; pinning both ends lets a finished tween land exactly on its target.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Curve(ease, t);
}

}  // namespace engine::Ease
