// 32-bit two's-complement integer arithmetic that wraps on overflow and never faults: the
// game's integer maths is defined this way, while signed overflow in C++ is not.
#pragma once

#include <cstdint>
#include <limits>

namespace K7v::KWrap {

// Unsigned arithmetic is modular, and since C++20 the conversion back to signed is too.
constexpr int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t Neg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Truncates toward zero; a zero divisor gives 0 and INT32_MIN / -1 wraps to INT32_MIN.
constexpr int32_t Div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return Neg(a);
    return a / b;
}

// Takes the sign of the dividend; a zero divisor gives the dividend, INT32_MIN % -1 gives 0.
constexpr int32_t Rem(int32_t a, int32_t b) {
    if (b == 0) return a;
    if (b == -1) return 0;
    return a % b;
}

}  // namespace K7v::KWrap
