// Test tones for the audio loopback: a clip of a pure sine, whose loudness and frequency a test
// can find again in the mix. Include it only where engine_audio is linked.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"

namespace yolkara::testing {

inline engine::AudioClipPtr SineClip(const std::string& name, double hz, double seconds, float amplitude = 0.4f,
                                     int32_t rate = 48000) {
    const auto frames = static_cast<int32_t>(seconds * rate);
    auto clip = engine::AudioClip::Create(name, frames, 1, rate);
    for (int32_t i = 0; i < frames; ++i)
        clip->MutableData()[static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(6.283185307179586 * hz * i / rate));
    return clip;
}

}  // namespace yolkara::testing
