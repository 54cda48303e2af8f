// The mixer backend over OpenAL Soft: a real output device, a loopback device that renders the
// mix into the caller's buffer, or silence when neither opens. Device objects are plain ids so
// that no OpenAL header reaches past this folder's sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class AudioClip;

enum class eAudioBackendMode : int32_t { Silent = 0, Device = 1, Loopback = 2 };
enum class eVoiceState : int32_t { Stopped = 0, Playing = 1, Paused = 2 };

struct VoiceParams {
    float Gain = 1.0f;
    float Pitch = 1.0f;
    bool Loop = false;
    bool Spatial = false;  // false: heard as is, wherever it is
    Vector3 Position;
    float MinDistance = 1.0f;
    float MaxDistance = 500.0f;
};

class OpenAlBackend {
public:
    OpenAlBackend() = default;
    ~OpenAlBackend();
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    // The system's default output (honours ALSOFT_DRIVERS). False when none opens.
    bool OpenDevice();
    // A device that mixes only when Render is called: stereo floats at `frequency`.
    bool OpenLoopback(int32_t frequency);
    void Close();

    eAudioBackendMode Mode() const { return _mode; }
    int32_t Frequency() const { return _frequency; }
    // Changes whenever a device opens, so clips can tell whether their upload is still valid.
    uint64_t Serial() const { return _serial; }
    const std::string& DeviceName() const { return _deviceName; }

    // Loopback only: mixes `frames` stereo frames into `out` (2 × frames floats).
    void Render(float* out, int32_t frames);

    // The clip's device buffer, uploaded on first use; 0 when silent.
    uint32_t BufferFor(const AudioClip& clip);
    void DeleteBuffer(uint32_t buffer);

    uint32_t CreateVoice();
    void DeleteVoice(uint32_t voice);
    void SetVoiceBuffer(uint32_t voice, uint32_t buffer);
    void SetVoiceParams(uint32_t voice, const VoiceParams& params);
    void Play(uint32_t voice);
    void Stop(uint32_t voice);
    void Pause(uint32_t voice);
    eVoiceState State(uint32_t voice) const;
    float Offset(uint32_t voice) const;
    void SetOffset(uint32_t voice, float seconds);

    void SetListenerPosition(Vector3 position);

    // The backend that is open now, or null (for clips that free their buffers).
    static OpenAlBackend* Live();

private:
    bool Finish(void* device, bool loopback, int32_t frequency);

    eAudioBackendMode _mode = eAudioBackendMode::Silent;
    void* _device = nullptr;
    void* _context = nullptr;
    void* _renderFn = nullptr;
    int32_t _frequency = 48000;
    uint64_t _serial = 0;
    std::string _deviceName;
    std::vector<uint32_t> _buffers;  // still alive, freed at close if their clips outlive the device
};

}  // namespace engine
