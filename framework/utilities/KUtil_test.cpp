// Easing curves (endpoints, the constants' known values, the custom axes), random helpers and ids.
#include "framework/utilities/KUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

#include "engine/core/Random.h"

namespace K7v {
namespace {

using E = eEaseCurveType;

// Checks the curve, random and id helpers against hand-worked values, exactly where the arithmetic
// repeats bit for bit and with a small tolerance elsewhere. The curve tests are plain calls
// without state. The random and id tests lean on static state: they seed KUtil's generator or the
// engine's shared source before the draws they judge, and the id test needs counters that nothing
// has advanced yet. A curve added below Max is covered here by the loop, which also holds the
// inverse to exactly one minus the forward value.
TEST(KUtilEase, EveryCurveRunsFromZeroToOne) {
    for (int32_t i = 0; i < static_cast<int32_t>(E::Max); ++i) {
        const auto curve = static_cast<E>(i);
        SCOPED_TRACE(EnumToString(curve));
        EXPECT_NEAR(KUtil::GetEaseCurveValue(curve, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(KUtil::GetEaseCurveValue(curve, 1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(KUtil::GetEaseCurveInverseValue(curve, 0.25f), 1.0f - KUtil::GetEaseCurveValue(curve, 0.25f), 0.0f);
    }
}

TEST(KUtilEase, KnownValues) {
    struct Case {
        E Curve;
        float T, X, Y, Expected, Tolerance;
    };
    // EaseOutExpo at 0.5 is 1 - 2^-5 = 0.96875. EaseInQuad at 0.5 with X 2 and Y 1 is 0.25 * 2 + 1
    // = 1.5, while EaseOutQuad at 0.25 with X 2 runs at 0.5 and gives 1 - 0.25 = 0.75. The value
    // 99 has no enumerator and must give the EaseInSine result.
    const Case cases[] = {
        {E::EaseOutExpo, 0.5f, 1, 0, 0.96875f, 0.0f},
        {E::EaseOutExpo, 1.7f, 1, 0, 1.0f, 0.0f},   // clamped to 1, exactly 1
        {E::EaseOutExpo, -0.3f, 1, 0, 0.0f, 0.0f},  // clamped to 0
        {E::EaseInExpo, 0.0f, 1, 5, 0.0f, 0.0f},    // the exact end ignores Y
        {E::EaseOutExpo, 1.0f, 1, 5, 1.0f, 0.0f},
        {E::EaseInElastic, 1.0f, 1, 5, 1.0f, 0.0f},
        {E::EaseOutBounce, 0.5f, 1, 0, 7.5625f * (0.5f - 0.54545456f) * (0.5f - 0.54545456f) + 0.75f, 0.0f},
        {E::EaseOutBounce, 0.5f, 1, 0, 0.765625f, 1e-6f},
        {E::EaseOutBounce, 1.0f, 1, 2, 3.0f, 1e-6f},
        {E::EaseInQuad, 0.5f, 2, 1, 1.5f, 0.0f},      // X scales the accelerating curves
        {E::EaseOutQuad, 0.25f, 2, 0, 0.75f, 1e-6f},  // and stretches time elsewhere
        {E::EaseInOutCubic, 0.25f, 1, 0, 0.0625f, 1e-7f},
        {E::EaseInOutQuint, 0.75f, 1, 0, 1.0f - 0.5f * 0.03125f, 1e-6f},
        {E::EaseInSine, 0.5f, 1, 0, 1.0f - std::cos(0.5f * KUtil::PI / 2.0f), 0.0f},
        {static_cast<E>(99), 0.5f, 1, 0, 1.0f - std::cos(0.5f * KUtil::PI / 2.0f), 0.0f},
        {E::EaseInOutBounce, 0.5f, 1, 0, 0.5f, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumToString(c.Curve) + " t=" + std::to_string(c.T));
        EXPECT_NEAR(KUtil::GetEaseCurveValue(c.Curve, c.T, c.X, c.Y), c.Expected, c.Tolerance);
    }
}

TEST(KUtilEase, BackCurvesOvershoot) {
    float maxOut = 0.0f;
    float minIn = 0.0f;
    // The ends are left out because the curves sit at 0 and 1 there; the overshoot lies between
    // them, near 1.1 and -0.1.
    for (int i = 1; i < 100; ++i) {
        maxOut = std::max(maxOut, KUtil::GetEaseCurveValue(E::EaseOutBack, i / 100.0f, 1, 0));
        minIn = std::min(minIn, KUtil::GetEaseCurveValue(E::EaseInBack, i / 100.0f, 1, 0));
    }
    EXPECT_GT(maxOut, 1.05f);
    EXPECT_LT(minIn, -0.05f);
    // This curve still adds Y at its end, 1 + 0.5, unlike EaseOutExpo, whose exact 1 ignores it.
    EXPECT_NEAR(KUtil::GetEaseCurveValue(E::EaseOutBack, 1.0f, 1, 0.5f), 1.5f, 1e-6f);
}

TEST(KUtilEase, ConstantsAreTheSinglePrecisionValues) {
    EXPECT_EQ(KUtil::c2, KUtil::c1 * 1.525f);
    EXPECT_EQ(KUtil::c3, KUtil::c1 + 1.0f);
    // Worked out in double and rounded once, so a constant off by its last bit fails.
    EXPECT_EQ(KUtil::c4, static_cast<float>(2.0 * 3.14159265358979 / 3.0));
    EXPECT_EQ(KUtil::TWO_PI, static_cast<float>(2.0 * 3.14159265358979));
}

TEST(KUtilEase, BounceArcBoundaryAtTwoPointFiveOverD1) {
    // The float nearest 2.5/2.75 lies above the double quotient, so it starts the last arc and
    // the float just below it ends the third.
    const float t = static_cast<float>(2.5 / 2.75);
    // The expectations below hold only if the float rounds upward; otherwise t itself would still
    // belong to the third arc.
    ASSERT_GT(static_cast<double>(t), 2.5 / 2.75);
    const float s = t - 0.95454544f;
    // Both arcs come to about 1.0 here, 0.015625 + 0.984375 and 0.0625 + 0.9375, so a tolerance
    // would hide which one was taken.
    EXPECT_EQ(KUtil::GetEaseCurveValue(E::EaseOutBounce, t), 7.5625f * s * s + 0.984375f);
    const float below = std::nextafter(t, 0.0f);
    const float r = below - 0.8181818f;
    EXPECT_EQ(KUtil::GetEaseCurveValue(E::EaseOutBounce, below), 7.5625f * r * r + 0.9375f);
}

TEST(KUtilRandom, RandomRangeStaysInHalfOpenRange) {
    engine::Random::InitState(7);
    EXPECT_EQ(KUtil::RandomRange(3, 3), 3);
    std::map<int32_t, int> seen;
    for (int i = 0; i < 200; ++i) ++seen[KUtil::RandomRange(0, 2)];
    // Exactly two keys rules out the excluded bound 2 and negative draws. It has to come before
    // the lookups, since operator[] would add a missing key.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST(KUtilRandom, ShuffleIsAPermutationAndLeavesTheSharedSourceAlone) {
    KUtil::SeedRandom(11);
    engine::Random::InitState(5);
    const uint32_t expectedNext = [] {
        engine::Random::InitState(5);
        return engine::Random::NextUInt();
    }();
    // The probe above has used up a draw, so the source is seeded again; any draw made by Shuffle
    // would then change the next value.
    engine::Random::InitState(5);
    std::vector<int> v(50);
    std::iota(v.begin(), v.end(), 0);
    KUtil::Shuffle(v);
    EXPECT_EQ(engine::Random::NextUInt(), expectedNext);
    // Sorting a copy keeps the shuffled order in v for the comparison with w.
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[i], i);
    EXPECT_FALSE(std::is_sorted(v.begin(), v.end()));

    // Same seed, same order.
    KUtil::SeedRandom(11);
    std::vector<int> w(50);
    std::iota(w.begin(), w.end(), 0);
    KUtil::Shuffle(w);
    EXPECT_EQ(v, w);
}

TEST(KUtilRandom, ShuffleOfZeroOrOneElementDrawsNothing) {
    KUtil::SeedRandom(3);
    const int64_t first = KUtil::RandomIndex(1000);
    KUtil::SeedRandom(3);
    std::vector<int> empty;
    int one[1] = {42};
    KUtil::Shuffle(empty);
    KUtil::Shuffle(one);
    EXPECT_EQ(one[0], 42);
    // Getting the first value of the seed again proves that neither shuffle advanced the
    // generator.
    EXPECT_EQ(KUtil::RandomIndex(1000), first);
}

TEST(KUtilRandom, ShuffleOfThreeGivesEveryPermutationEvenly) {
    KUtil::SeedRandom(99);
    std::map<std::vector<int>, int> counts;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v{0, 1, 2};
        KUtil::Shuffle(v);
        ++counts[v];
    }
    ASSERT_EQ(counts.size(), 6u);
    for (const auto& [perm, n] : counts) {
        // 6000 shuffles over 6 orders make 1000 each on average, with a standard deviation near
        // 29, so the bounds leave about five deviations either way. The fixed seed makes the
        // counts repeatable.
        EXPECT_GT(n, 850);
        EXPECT_LT(n, 1150);
    }
}

TEST(KUtilIds, FirstUniqueIdIs1001AndIdsIncrease) {
    EXPECT_EQ(KUtil::CreateUniqueId(), 1001);
    EXPECT_EQ(KUtil::CreateUniqueId(), 1002);
    // The 32-bit counter is separate, so it still starts at 1001 after two 64-bit ids.
    EXPECT_EQ(KUtil::CreateUniqueId32(), 1001);
    EXPECT_EQ(KUtil::GetStageInUrl(), 0);
}

}  // namespace
}  // namespace K7v
