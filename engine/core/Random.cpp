// Xorshift128 behind the shared random source.
#include "engine/core/Random.h"

#include <chrono>
#include <cmath>

#include "engine/core/ProcessReset.h"

namespace engine {

void Xorshift128::Seed(uint32_t seed) {
    // Spread the seed over the four words with the usual multiplier so nearby seeds diverge.
    _x = seed;
    _y = _x * 1812433253u + 1u;
    _z = _y * 1812433253u + 1u;
    _w = _z * 1812433253u + 1u;
    if ((_x | _y | _z | _w) == 0) _w = 1;
}

uint32_t Xorshift128::Next() {
    uint32_t t = _x ^ (_x << 11);
    _x = _y;
    _y = _z;
    _z = _w;
    _w = _w ^ (_w >> 19) ^ t ^ (t >> 8);
    return _w;
}

namespace {
struct Shared {
    Xorshift128 gen{static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    uint32_t seed = 0;
};
Shared& S() {
    static Shared s;
    return s;
}
// A new run draws the same numbers whatever ran before it, as if seeded with 0.
const bool s_resetRegistered = ProcessReset::Register("engine::Random", [] { Random::InitState(0); });

}  // namespace

void Random::InitState(uint32_t seed) {
    S().seed = seed;
    S().gen.Seed(seed);
}

uint32_t Random::Seed() {
    return S().seed;
}

uint32_t Random::NextUInt() {
    return S().gen.Next();
}

int32_t Random::Range(int32_t min, int32_t max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(min + static_cast<int64_t>(S().gen.Next() % span));
}

float Random::Value() {
    return static_cast<float>((S().gen.Next() >> 8) * (1.0 / 16777215.0));
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

Vector2 Random::InsideUnitCircle() {
    const float angle = Value() * 2.0f * Mathf::Pi;
    const float radius = std::sqrt(Value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

}  // namespace engine
