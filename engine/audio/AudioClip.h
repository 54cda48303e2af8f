// Audio clips: named PCM sample data (interleaved floats in -1..1) with a frequency and a
// channel count. A clip is uploaded to the audio device the first time it plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // `frames` sample frames of `channels` (1 or 2) channels at `frequency` Hz, all silent.
    AudioClip(std::string name, int32_t frames, int32_t channels, int32_t frequency);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    static std::shared_ptr<AudioClip> Create(std::string name, int32_t frames, int32_t channels, int32_t frequency);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int32_t Frequency() const { return _frequency; }
    int32_t Channels() const { return _channels; }
    int32_t Samples() const { return _frames; }  // sample frames, not values
    float Length() const { return static_cast<float>(_frames) / static_cast<float>(_frequency); }

    // Interleaved: frame i, channel c at [i * Channels() + c].
    const std::vector<float>& Data() const { return _data; }
    // Writes `values` from frame `offsetFrames` on; returns false when they do not fit. The
    // device keeps what it was given at the first play, so fill a clip before playing it.
    bool SetData(const std::vector<float>& values, int32_t offsetFrames = 0);
    std::vector<float>& MutableData() { return _data; }

    // The device's copy; managed by the audio system.
    uint32_t DeviceBuffer(uint64_t deviceSerial) const { return deviceSerial == _deviceSerial ? _deviceBuffer : 0; }
    void SetDeviceBuffer(uint32_t buffer, uint64_t deviceSerial) const {
        _deviceBuffer = buffer;
        _deviceSerial = deviceSerial;
    }

private:
    std::string _name;
    int32_t _frames;
    int32_t _channels;
    int32_t _frequency;
    std::vector<float> _data;
    mutable uint32_t _deviceBuffer = 0;
    mutable uint64_t _deviceSerial = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

namespace detail {
// Frees a clip's device copy if the device that made it is still open.
void ReleaseClipBuffer(uint32_t buffer, uint64_t deviceSerial);
}  // namespace detail

}  // namespace engine
