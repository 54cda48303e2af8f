// OpenAL Soft behind the backend interface; the only file that includes OpenAL headers.
#include "engine/audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Set by Finish and cleared by Close; clips reach the open device through it when they free their
// buffers.
OpenAlBackend* s_live = nullptr;
// The first device opened gets serial 1, so a backend's 0 means that it has not opened one yet.
std::atomic<uint64_t> s_serial{0};

ALCdevice* AsDevice(void* p) {
    return static_cast<ALCdevice*>(p);
}

// Whether the kernel lists a sound card: without one the ALSA library prints a page of errors
// to the console for every device it is asked to open.
bool HasSoundCard() {
    std::ifstream cards("/proc/asound/cards");
    // A list that cannot be read counts as no card.
    if (!cards) return false;
    const std::string text((std::istreambuf_iterator<char>(cards)), std::istreambuf_iterator<char>());
    return !text.empty() && text.find("no soundcards") == std::string::npos;
}

// Runs before the first call into the library, which reads its settings from the environment
// once: the library's own log stays off, and a machine without a sound card tries the sound
// server and then the library's silent output instead of the card. What the user set stays set.
void QuietLibrary() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (!getenv("ALSOFT_DRIVERS") && !HasSoundCard()) setenv("ALSOFT_DRIVERS", "pulse,null", 0);
}
}  // namespace

namespace detail {
void ReleaseClipBuffer(uint32_t buffer, uint64_t deviceSerial) {
    OpenAlBackend* live = OpenAlBackend::Live();
    // A clip can outlive the device that took its upload, and a later device may give the same id
    // to another clip's buffer. Only a matching serial proves that the id still belongs to this
    // clip.
    if (live && live->Serial() == deviceSerial) live->DeleteBuffer(buffer);
}
}  // namespace detail

OpenAlBackend::~OpenAlBackend() {
    Close();
}

OpenAlBackend* OpenAlBackend::Live() {
    return s_live;
}

bool OpenAlBackend::OpenDevice() {
    Close();
    QuietLibrary();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    // Uses the rate the device reports, or 48000 if it reports none.
    return Finish(device, false, frequency > 0 ? frequency : 48000);
}

bool OpenAlBackend::OpenLoopback(int32_t frequency) {
    Close();
    QuietLibrary();
    // Loopback is an extension of the library, so its functions are looked up by name, and all
    // three must be found before a device is opened.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    _renderFn = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !_renderFn) return false;
    ALCdevice* device = open(nullptr);
    if (!device) return false;
    if (!supported(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return false;
    }
    return Finish(device, true, frequency);
}

// Takes over the device: on failure it is closed here, so callers must not close it again. The
// members are set only once the context is current, so after a failure the mode is still Silent.
bool OpenAlBackend::Finish(void* rawDevice, bool loopback, int32_t frequency) {
    ALCdevice* device = AsDevice(rawDevice);
    std::vector<ALCint> attributes;
    // A loopback device has no hardware to take a format from, so channels, sample type and rate
    // must be spelled out. The 0 added below ends the list for both kinds of device.
    if (loopback) {
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,           ALC_FREQUENCY,   frequency};
    }
    // One-shots overlap freely, so ask for room for many voices at once.
    attributes.insert(attributes.end(), {ALC_MONO_SOURCES, 96, ALC_STEREO_SOURCES, 32, 0});
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    _device = device;
    _context = context;
    _frequency = frequency;
    _mode = loopback ? eAudioBackendMode::Loopback : eAudioBackendMode::Device;
    // A new serial makes every upload kept by a clip from an earlier device stale, so BufferFor
    // uploads it again.
    _serial = ++s_serial;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    _deviceName = name ? name : "";
    // Positional voices fade linearly from their minimum to their maximum distance.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    s_live = this;
    return true;
}

// Does nothing when already closed, so the destructor and both open calls can run it freely.
// Buffers are deleted while the context is still current, and the context goes before its device.
void OpenAlBackend::Close() {
    if (_mode == eAudioBackendMode::Silent) return;
    // Another backend may have opened since and become the live one; its entry must stay.
    if (s_live == this) s_live = nullptr;
    if (!_buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(_buffers.size()), _buffers.data());
    _buffers.clear();
    alGetError();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(_context));
    alcCloseDevice(AsDevice(_device));
    _context = nullptr;
    _device = nullptr;
    _renderFn = nullptr;
    _mode = eAudioBackendMode::Silent;
}

void OpenAlBackend::Render(float* out, int32_t frames) {
    // Without a loopback device the caller still gets a filled buffer, two zero floats for each
    // frame.
    if (_mode != eAudioBackendMode::Loopback) {
        std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, 0.0f);
        return;
    }
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(_renderFn)(AsDevice(_device), out, frames);
}

uint32_t OpenAlBackend::BufferFor(const AudioClip& clip) {
    if (_mode == eAudioBackendMode::Silent) return 0;
    // An upload made under the current serial is reused, so playing a clip many times converts and
    // sends it once.
    if (uint32_t existing = clip.DeviceBuffer(_serial)) return existing;
    // 16-bit is the one sample format every OpenAL implementation takes.
    std::vector<int16_t> pcm(clip.Data().size());
    // Clamping first keeps loud samples from wrapping around in 16 bits: 1.5 becomes 32767 and
    // -1.0 becomes -32767.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip.Data()[i], -1.0f, 1.0f) * 32767.0f));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return 0;
    alBufferData(buffer, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.Frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    // The clip remembers the id together with the serial, while the list below lets Close free it
    // if the clip is still alive then.
    clip.SetDeviceBuffer(buffer, _serial);
    _buffers.push_back(buffer);
    return buffer;
}

void OpenAlBackend::DeleteBuffer(uint32_t buffer) {
    if (_mode == eAudioBackendMode::Silent || buffer == 0) return;
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
    // OpenAL refuses to delete a buffer that is attached to a voice; the id then stays in the list
    // for Close.
    if (alGetError() == AL_NO_ERROR) std::erase(_buffers, buffer);
}

uint32_t OpenAlBackend::CreateVoice() {
    if (_mode == eAudioBackendMode::Silent) return 0;
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    return source;
}

void OpenAlBackend::DeleteVoice(uint32_t voice) {
    if (_mode == eAudioBackendMode::Silent || voice == 0) return;
    ALuint s = voice;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
    alGetError();
}

void OpenAlBackend::SetVoiceBuffer(uint32_t voice, uint32_t buffer) {
    if (_mode == eAudioBackendMode::Silent || voice == 0) return;
    // OpenAL rejects a new buffer on a playing or paused voice, so it is stopped first. A buffer
    // of 0 detaches the current one, which FreeOneShot relies on before it drops the clip.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    alGetError();
}

void OpenAlBackend::SetVoiceParams(uint32_t voice, const VoiceParams& p) {
    if (_mode == eAudioBackendMode::Silent || voice == 0) return;
    alSourcef(voice, AL_GAIN, std::max(p.Gain, 0.0f));
    // OpenAL takes no pitch of 0 or below; the slowest it plays is close enough to a halt.
    alSourcef(voice, AL_PITCH, std::max(p.Pitch, 0.001f));
    alSourcei(voice, AL_LOOPING, p.Loop ? AL_TRUE : AL_FALSE);
    if (p.Spatial) {
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(voice, AL_POSITION, p.Position.x, p.Position.y, p.Position.z);
        // Keeps the range in order whatever the caller passes: a minimum of 10 with a maximum of 5
        // becomes 10 to 10. Under the linear model a range of 1 to 501 gives half gain at distance
        // 251.
        const float minDistance = std::max(p.MinDistance, 0.0f);
        alSourcef(voice, AL_REFERENCE_DISTANCE, minDistance);
        alSourcef(voice, AL_MAX_DISTANCE, std::max(p.MaxDistance, minDistance));
        alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // Placed at the listener itself and without rolloff, the voice sounds the same wherever
        // the listener moves.
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
    }
    alGetError();
}

void OpenAlBackend::Play(uint32_t voice) {
    if (_mode != eAudioBackendMode::Silent && voice != 0) alSourcePlay(voice);
}

void OpenAlBackend::Stop(uint32_t voice) {
    if (_mode != eAudioBackendMode::Silent && voice != 0) alSourceStop(voice);
}

void OpenAlBackend::Pause(uint32_t voice) {
    if (_mode != eAudioBackendMode::Silent && voice != 0) alSourcePause(voice);
}

// A voice that has never played is in OpenAL's initial state, which is reported as Stopped as
// well.
eVoiceState OpenAlBackend::State(uint32_t voice) const {
    if (_mode == eAudioBackendMode::Silent || voice == 0) return eVoiceState::Stopped;
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return eVoiceState::Playing;
    if (state == AL_PAUSED) return eVoiceState::Paused;
    return eVoiceState::Stopped;
}

float OpenAlBackend::Offset(uint32_t voice) const {
    if (_mode == eAudioBackendMode::Silent || voice == 0) return 0.0f;
    ALfloat seconds = 0.0f;
    alGetSourcef(voice, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlBackend::SetOffset(uint32_t voice, float seconds) {
    if (_mode == eAudioBackendMode::Silent || voice == 0) return;
    alSourcef(voice, AL_SEC_OFFSET, std::max(seconds, 0.0f));
    // An offset past the end of the buffer raises an error. It is cleared here, or the next check
    // in BufferFor or CreateVoice would take it for its own failure.
    alGetError();
}

void OpenAlBackend::SetListenerPosition(Vector3 position) {
    // A position set while silent is not kept: Finish puts the listener at the origin, so it has
    // to be set again after a device opens.
    if (_mode == eAudioBackendMode::Silent) return;
    alListener3f(AL_POSITION, position.x, position.y, position.z);
}

}  // namespace engine
