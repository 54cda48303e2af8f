// The shared random source: one seedable generator for the whole game, so that a seeded run
// (tests, bots, --seed) plays the same every time.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void InitState(uint32_t seed);
    static uint32_t Seed();
    // [min, max) for integers; min when max <= min.
    static int32_t Range(int32_t min, int32_t max);
    // [min, max] for floats.
    static float Range(float min, float max);
    // [0, 1]
    static float Value();
    static uint32_t NextUInt();
    static Vector2 InsideUnitCircle();
};

// A generator of its own, for code that must not disturb the shared sequence.
class Xorshift128 {
public:
    explicit Xorshift128(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t Next();
    // [0, 1)
    double NextDouble() { return (Next() >> 8) * (1.0 / 16777216.0); }

private:
    uint32_t _x = 0, _y = 0, _z = 0, _w = 0;
};

}  // namespace engine
