// Audio clip storage.
#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace engine {

// Builds silent clips and copies sample data into them, forcing sizes into range so that a clip
// has one or two channels and a rate of at least 1 to divide by.
AudioClip::AudioClip(std::string name, int32_t frames, int32_t channels, int32_t frequency)
    : _name(std::move(name)),
      _frames(std::max(frames, 0)),
      _channels(std::clamp(channels, 1, 2)),
      _frequency(std::max(frequency, 1)),
      _data(static_cast<size_t>(_frames) * static_cast<size_t>(_channels), 0.0f) {}

AudioClip::~AudioClip() {
    if (_deviceBuffer != 0) detail::ReleaseClipBuffer(_deviceBuffer, _deviceSerial);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int32_t frames, int32_t channels, int32_t frequency) {
    return std::make_shared<AudioClip>(std::move(name), frames, channels, frequency);
}

// Offsets are in frames but sizes in values: in a stereo clip frame 10 starts at value 20. Data
// that does not fit is refused whole, with nothing written.
bool AudioClip::SetData(const std::vector<float>& values, int32_t offsetFrames) {
    if (offsetFrames < 0) return false;
    const size_t start = static_cast<size_t>(offsetFrames) * static_cast<size_t>(_channels);
    if (start + values.size() > _data.size()) return false;
    std::copy(values.begin(), values.end(), _data.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

}  // namespace engine
