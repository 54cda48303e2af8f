// Audio sources heard through the loopback device: volume, pitch, loop, one-shots, play
// position, distance, and the fall-backs when there is no sound device.
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/Tones.h"
#include "tests/support/World.h"

namespace {

// Renders the mix into memory and measures it, by RMS for loudness and by zero crossings for
// pitch. In the AudioLoopback fixture the tests pull the sound themselves: Render pushes the
// source settings with OnAudio and then reads as many samples as asked. The later tests let the
// world's frames move the device instead, and cover the null driver, a silent device and a clip
// that outlives its device.
constexpr int32_t Rate = 48000;

engine::AudioClipPtr Sine(double hz, double seconds, float amplitude = 0.5f, int32_t rate = Rate) {
    return yolkara::testing::SineClip("sine", hz, seconds, amplitude, rate);
}

// Left channel of the stereo mix.
struct Mix {
    std::vector<float> Left;
    // The default end wraps to the largest size_t and is cut back to the sample count, so it means
    // up to the end. An empty range gives 0 instead of dividing by zero. A steady sine of
    // amplitude 0.5 measures about 0.354.
    double Rms(size_t from = 0, size_t to = static_cast<size_t>(-1)) const {
        to = std::min(to, Left.size());
        double sum = 0.0;
        for (size_t i = from; i < to; ++i) sum += double(Left[i]) * Left[i];
        return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    }
    // Frequency from upward zero crossings.
    double Frequency() const {
        // A sine crosses upwards once per cycle: about 88 crossings in 0.2 s make 88 / 0.2 = 440
        // Hz.
        int crossings = 0;
        for (size_t i = 1; i < Left.size(); ++i)
            if (Left[i - 1] < 0.0f && Left[i] >= 0.0f) ++crossings;
        return crossings / (double(Left.size()) / Rate);
    }
};

class AudioLoopback : public ::testing::Test {
protected:
    AudioLoopback() {
        _system = world.Engine().AddSystem<engine::AudioSystem>(
            engine::AudioOptions{engine::eAudioDevice::Loopback, Rate, false, false});
        object = engine::CreateObject("speaker");
        source = object->AddComponent<engine::AudioSource>();
    }

    // Each call goes on from where the last one ended. For 0.25 s it pulls 12000 frames, which are
    // 24000 interleaved floats, and keeps every second one from index 0.
    Mix Render(double seconds) {
        const auto frames = static_cast<int32_t>(seconds * Rate);
        std::vector<float> stereo(static_cast<size_t>(frames) * 2);
        _system->OnAudio();  // push this frame's settings, as the frame would
        _system->Render(stereo.data(), frames);
        Mix mix;
        for (int32_t i = 0; i < frames; ++i) mix.Left.push_back(stereo[static_cast<size_t>(i) * 2]);
        return mix;
    }

    // Measures a clip at full volume so that tests can compare ratios and need not know the
    // device's absolute level. It leaves the clip set, the volume at 1 and the source stopped.
    double Reference(const engine::AudioClipPtr& clip, double seconds) {
        source->SetClip(clip);
        source->SetVolume(1.0f);
        source->Play();
        const double rms = Render(seconds).Rms();
        source->Stop();
        return rms;
    }

    // Has to be built before the constructor body runs, as that adds the audio system to this
    // world's engine and creates the object.
    yktest::World world;
    engine::AudioSystem* _system = nullptr;
    engine::SceneObject* object = nullptr;
    engine::AudioSource* source = nullptr;
};

TEST_F(AudioLoopback, TheDeviceIsALoopback) {
    EXPECT_EQ(_system->Mode(), engine::eAudioBackendMode::Loopback);
}

TEST_F(AudioLoopback, VolumeAndMuteScaleWhatSounds) {
    auto clip = Sine(440.0, 1.0);
    const double full = Reference(clip, 0.25);
    ASSERT_GT(full, 0.1);
    struct Case {
        float volume;
        bool mute;
        double expected;
    };
    for (const Case c :
         {Case{0.5f, false, 0.5}, Case{0.25f, false, 0.25}, Case{1.0f, true, 0.0}, Case{0.0f, false, 0.0}}) {
        source->SetVolume(c.volume);
        source->SetMute(c.mute);
        source->Play();
        // Leaves out the first 2000 frames, about 42 ms, where the gain may still be moving from
        // its earlier value.
        const double rms = Render(0.25).Rms(2000);
        EXPECT_NEAR(rms / full, c.expected, 0.03) << "volume " << c.volume << " mute " << c.mute;
        source->Stop();
    }
}

TEST_F(AudioLoopback, VolumeChangesWhilePlayingReachTheMix) {
    source->SetClip(Sine(440.0, 2.0));
    source->Play();
    const double before = Render(0.2).Rms();
    source->SetVolume(0.5f);
    // There is no new Play here: the OnAudio call inside Render has to carry the changed volume to
    // the voice that is already sounding.
    const double after = Render(0.2).Rms(2000);
    EXPECT_NEAR(after / before, 0.5, 0.03);
}

TEST_F(AudioLoopback, PitchChangesTheHeardFrequency) {
    for (const float pitch : {1.0f, 2.0f, 0.5f, 1.5f}) {
        source->SetClip(Sine(500.0, 2.0));
        source->SetPitch(pitch);
        source->Play();
        // The tolerance is 2 percent of the expected pitch, so 1.5 must give 750 Hz within 15.
        // Even at pitch 2 the 2 s clip lasts 1 s, longer than what is rendered.
        EXPECT_NEAR(Render(0.5).Frequency(), 500.0 * pitch, 500.0 * pitch * 0.02) << "pitch " << pitch;
        source->Stop();
    }
}

TEST_F(AudioLoopback, LoopKeepsAShortClipGoingAndWithoutItTheClipEnds) {
    auto clip = Sine(600.0, 0.1);
    for (const bool loop : {true, false}) {
        source->SetClip(clip);
        source->SetLoop(loop);
        source->Play();
        const Mix mix = Render(0.35);
        // The clip lasts 0.1 s, so the window from 0.2 s to 0.35 s holds sound only if the clip
        // came round again.
        const double tail = mix.Rms(static_cast<size_t>(0.2 * Rate), static_cast<size_t>(0.35 * Rate));
        _system->OnAudio();
        if (loop) {
            EXPECT_GT(tail, 0.1);
            EXPECT_TRUE(source->IsPlaying());
        } else {
            EXPECT_LT(tail, 1e-4);
            EXPECT_FALSE(source->IsPlaying());
        }
        source->Stop();
    }
}

TEST_F(AudioLoopback, OneShotsOverlapEachOtherAndTheClipWithTheirOwnScale) {
    auto clip = Sine(440.0, 0.5);
    const double one = Reference(clip, 0.1);
    // Without a clip of its own, the source adds nothing to the one-shots being measured.
    source->SetClip(nullptr);
    source->SetVolume(0.8f);
    source->PlayOneShot(clip, 0.5f);
    // The expected ratio is 0.8 × 0.5 = 0.4 of the reference.
    EXPECT_NEAR(Render(0.1).Rms(500) / one, 0.4, 0.03);  // source volume × volume scale
    source->Stop();
    source->SetVolume(1.0f);
    source->PlayOneShot(clip, 1.0f);
    source->PlayOneShot(clip, 1.0f);  // same clip, same phase: twice the amplitude
    EXPECT_EQ(source->OneShotCount(), 2);
    EXPECT_NEAR(Render(0.1).Rms(500) / one, 2.0, 0.08);
    Render(0.5);
    // Render runs OnAudio before it pulls samples, so this extra call gives the system a pass
    // after the one-shots have ended.
    _system->OnAudio();
    EXPECT_EQ(source->OneShotCount(), 0) << "finished one-shots free their voices";
}

TEST_F(AudioLoopback, WhenEveryVoiceIsBusyTheOldestOneShotGivesWay) {
    auto clip = Sine(440.0, 1.0);
    auto last = Sine(880.0, 1.0);
    // Fills every slot with one-shots that are nearly silent, so the loud 880 Hz one decides the
    // measured frequency. Had the new one been turned away, the mix would read 440 Hz.
    for (int i = 0; i < engine::AudioSystem::MaxOneShots; ++i) source->PlayOneShot(clip, 0.01f);
    EXPECT_EQ(source->OneShotCount(), engine::AudioSystem::MaxOneShots);
    source->PlayOneShot(last, 1.0f);
    EXPECT_EQ(source->OneShotCount(), engine::AudioSystem::MaxOneShots);
    EXPECT_NEAR(Render(0.2).Frequency(), 880.0, 20.0) << "the newest one-shot sounds";
}

TEST_F(AudioLoopback, StopEndsTheClipAndEveryOneShot) {
    auto clip = Sine(440.0, 2.0);
    source->SetClip(clip);
    // A looping clip cannot run out by itself, so the silence checked below has to come from Stop.
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(clip);
    source->PlayOneShot(clip);
    Render(0.05);
    source->Stop();
    EXPECT_LT(Render(0.1).Rms(500), 1e-4);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->OneShotCount(), 0);
}

TEST_F(AudioLoopback, PauseHoldsThePositionAndUnPauseGoesOn) {
    source->SetClip(Sine(440.0, 2.0));
    source->Play();
    Render(0.5);
    source->Pause();
    const float at = source->Time();
    EXPECT_NEAR(at, 0.5f, 0.03f);
    // Rendering while paused must give silence and must not use up the clip, which is why the time
    // is compared again afterwards.
    EXPECT_LT(Render(0.2).Rms(), 1e-4);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), at);
    source->UnPause();
    Render(0.25);
    // The 0.2 s rendered during the pause do not count, so the position is about 0.75 s and not
    // 0.95 s.
    EXPECT_NEAR(source->Time(), at + 0.25f, 0.03f);
}

TEST_F(AudioLoopback, ATimeSetBeforePlayIsWhereItStarts) {
    // Silent first second, tone in the second: starting at 1 s sounds at once.
    auto clip = engine::AudioClip::Create("late", 2 * Rate, 1, Rate);
    for (int32_t i = Rate; i < 2 * Rate; ++i)
        clip->MutableData()[static_cast<size_t>(i)] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / Rate);
    source->SetClip(clip);
    // Set after the clip, because a new clip discards a waiting start time. The source is stopped,
    // so the value is kept until Play.
    source->SetTime(1.0f);
    source->Play();
    EXPECT_GT(Render(0.1).Rms(500), 0.1);
    EXPECT_NEAR(source->Time(), 1.1f, 0.03f);
}

TEST_F(AudioLoopback, PositionalSourcesFadeBetweenMinAndMaxDistance) {
    source->SetClip(Sine(440.0, 1.0));
    source->SetSpatialBlend(1.0f);
    source->SetMinDistance(1.0f);
    source->SetMaxDistance(11.0f);
    // Both channels, as the source sits to one side of the listener.
    auto heard = [&](float x) {
        object->GetTransform().SetPosition({x, 0.0f, 0.0f});
        source->Play();
        const auto frames = static_cast<int32_t>(0.1 * Rate);
        std::vector<float> stereo(static_cast<size_t>(frames) * 2);
        _system->OnAudio();
        _system->Render(stereo.data(), frames);
        source->Stop();
        double sum = 0.0;
        // Counts interleaved values, so starting at 1000 skips 500 frames of both channels.
        for (size_t i = 1000; i < stereo.size(); ++i) sum += double(stereo[i]) * stereo[i];
        return std::sqrt(sum / double(stereo.size() - 1000));
    };
    // Closer than the minimum distance, so this is the full level the other positions are compared
    // with.
    const double near = heard(0.5f);
    ASSERT_GT(near, 0.1);
    EXPECT_NEAR(heard(1.0f) / near, 1.0, 0.03) << "full volume up to the minimum distance";
    // The fade is linear: (11 - 6) / (11 - 1) = 0.5.
    EXPECT_NEAR(heard(6.0f) / near, 0.5, 0.03) << "halfway between the distances";
    EXPECT_LT(heard(20.0f) / near, 0.01) << "silent beyond the maximum";
}

TEST_F(AudioLoopback, ADestroyedSourceFallsSilentAndFreesItsOneShots) {
    auto clip = Sine(440.0, 1.0);
    source->SetClip(clip);
    source->Play();
    source->PlayOneShot(clip);
    // The source goes with its object, so from here on only the audio system may be asked.
    engine::DestroyImmediate(object);
    _system->OnAudio();
    EXPECT_EQ(_system->ActiveOneShots(), 0);
    EXPECT_LT(Render(0.1).Rms(), 1e-4);
}

TEST(AudioPaced, ClipsEndAfterTheirLengthInFrameTimeAndTheMixIsCaptured) {
    yktest::World world;
    auto* system = world.Engine().AddSystem<engine::AudioSystem>(
        engine::AudioOptions{engine::eAudioDevice::Loopback, Rate, true, true});
    auto* source = engine::CreateObject("s")->AddComponent<engine::AudioSource>();
    source->SetClip(Sine(440.0, 0.5));
    source->Play();
    world.Frames(27);  // 0.45 s
    EXPECT_TRUE(source->IsPlaying());
    world.Frames(6);  // 0.55 s
    EXPECT_FALSE(source->IsPlaying());
    // 33 frames at 60 per second are 800 sample frames each, in stereo: 33 × 800 × 2 = 52800
    // values.
    EXPECT_EQ(system->Captured().size(), static_cast<size_t>(33 * Rate / 60 * 2));
    double early = 0.0;
    // The first 2000 values are 1000 stereo frames, about 21 ms, so a sum above 1 shows that the
    // capture holds the start of the tone and not just silence of the right length.
    for (size_t i = 0; i < 2000; ++i) early += std::fabs(system->Captured()[i]);
    EXPECT_GT(early, 1.0);
}

TEST(AudioFallback, HeadlessEnginesGetAPacedLoopbackByDefault) {
    yktest::World world;
    // No audio system is added by hand, so the one checked below is what AudioSystem::Get
    // supplies.
    auto* source = engine::CreateObject("s")->AddComponent<engine::AudioSource>();
    EXPECT_EQ(engine::AudioSystem::Get().Mode(), engine::eAudioBackendMode::Loopback);
    source->SetClip(Sine(440.0, 0.2));
    source->Play();
    // 15 frames are 0.25 s, a little more than the clip's 0.2 s.
    world.Frames(15);
    EXPECT_FALSE(source->IsPlaying());
}

TEST(AudioFallback, TheNullDriverOrNoDeviceNeverFails) {
    // OpenAL Soft reads this when it chooses a driver, so it is set before the audio system is
    // created. It stays set for the rest of the process.
    setenv("ALSOFT_DRIVERS", "null", 1);
    engine::Engine windowed(engine::EngineOptions{1, false});
    auto& system = *windowed.AddSystem<engine::AudioSystem>(engine::AudioOptions{engine::eAudioDevice::Output});
    EXPECT_NE(system.Mode(), engine::eAudioBackendMode::Silent);
    auto* source = windowed.CreateObject("s")->AddComponent<engine::AudioSource>();
    source->SetClip(Sine(440.0, 0.2));
    source->Play();
    source->PlayOneShot(source->Clip());
    // Nothing is checked after this; the test passes if playing and advancing run through without
    // failing.
    windowed.Advance(3);
}

TEST(AudioFallback, ASilentDeviceAcceptsEveryCall) {
    yktest::World world;
    world.Engine().AddSystem<engine::AudioSystem>(engine::AudioOptions{engine::eAudioDevice::Silent});
    auto* source = engine::CreateObject("s")->AddComponent<engine::AudioSource>();
    source->SetClip(Sine(440.0, 0.2));
    source->Play();
    source->PlayOneShot(source->Clip());
    source->SetTime(0.1f);
    source->Pause();
    source->UnPause();
    world.Frames(2);
    // On this device Play leaves nothing sounding, so the source reports stopped and counts no
    // one-shots, even after UnPause.
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->OneShotCount(), 0);
}

}  // namespace

namespace {

TEST(AudioDeviceLifetime, AClipOutlivesItsDeviceAndPlaysOnTheNextOne) {
    auto clip = Sine(440.0, 0.5);
    // Each run opens and closes its own device. In the second run the clip still holds the first
    // device's buffer number, but DeviceBuffer returns 0 for a different serial, so the old number
    // is not taken for one of the new device's buffers.
    for (int run = 0; run < 2; ++run) {
        yktest::World world;
        auto* system = world.Engine().AddSystem<engine::AudioSystem>(
            engine::AudioOptions{engine::eAudioDevice::Loopback, Rate, true, true});
        auto* source = engine::CreateObject("s")->AddComponent<engine::AudioSource>();
        source->SetClip(clip);
        source->Play();
        world.Frames(3);
        double sum = 0.0;
        for (float s : system->Captured()) sum += std::fabs(s);
        EXPECT_GT(sum, 10.0) << "run " << run;
    }
    // The clip's destructor still passes on its last buffer number, with the serial of a device
    // that is already closed. ReleaseClipBuffer has to cope with that.
    clip.reset();  // after both devices closed
}

}  // namespace
