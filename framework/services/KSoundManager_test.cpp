// The sound manager heard through the loopback device: music with its repeat rule, mutes and
// their saved volumes, pitch across tracks, the cross-fade's last frame, ambient channels and
// the repeating third one, effects that overlap, the shared effect cache with its placeholder,
// the master volume and the global sound switch.
#include "framework/services/KSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetCatalog.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "framework/services/KEngineBase.h"
#include "tests/support/Tones.h"
#include "tests/support/World.h"

namespace {

// Drives one sound manager in a small world and checks it in two ways: by the state of its audio
// sources and by the samples the loopback device captured. The fixture registers sine tones of
// different frequencies, so the measured frequency tells which clip sounds and the loudness tells
// at what volume. Sound advances with the world's frames, so a test gives an order, runs some
// frames and then measures. The sound switch, the clips and the catalogue are global and are reset
// when the fixture goes away.
constexpr int32_t Rate = 48000;

// The tones share one level and the device's rate, so a ratio of two loudness values compares
// volumes, not clips.
engine::AudioClipPtr Sine(const std::string& name, double hz, double seconds) {
    return yolkara::testing::SineClip(name, hz, seconds, 0.4f, Rate);
}

// What the loopback mixed over some frames: loudness and the dominant frequency.
struct Heard {
    double Rms = 0.0;
    double Hz = 0.0;
};

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        system = world.Engine().AddSystem<engine::AudioSystem>(
            engine::AudioOptions{engine::eAudioDevice::Loopback, Rate, true, true});
        engine::Resources::Add("Sound/BGM/Lobby", Sine("Lobby", 300.0, 20.0));
        engine::Resources::Add("Sound/BGM/Stage", Sine("Stage", 500.0, 20.0));
        engine::Resources::Add("Sound/Env/Birds", Sine("Birds", 700.0, 3.0));
        engine::Resources::Add("Sound/Env/Rain", Sine("Rain", 900.0, 8.0));
        engine::Resources::Add("Sound/Etc/Click", Sine("Click", 1000.0, 0.3));
        engine::Resources::Add("Sound/Etc/Pop", Sine("Pop", 1200.0, 0.3));
        // Asynchronous loads look in the catalogue for "./" plus the name. Pop has an entry and
        // Click has none, which the failed-load test depends on.
        engine::AssetCatalog::Add("./Pop", "Sound/Etc/Pop");
        auto* object = engine::CreateObject("Sound");
        manager = object->AddComponent<K7v::KSoundManager>();
        auto sources = object->GetComponents<engine::AudioSource>();
        EXPECT_EQ(sources.size(), 6u);
        // These positions follow the order of the sources on the manager's object. A source
        // inserted between them would make the pointers stand for the wrong channels. Index 2 is
        // not used here.
        bgm = sources[0];
        env1 = sources[1];
        env3 = sources[3];
        bgm2 = sources[4];
        effect = sources[5];
    }
    ~SoundManagerTest() override {
        // The switch is static and outlives the fixture. Left off by one test, it would silence
        // the tests that run after it in the same process.
        K7v::KEngineBase::Sound = true;
        engine::AssetCatalog::Clear();
        engine::Resources::Clear();
    }

    // Runs `frames` frames and measures the left channel they mixed, after a short settle.
    Heard Listen(int frames) {
        // Taken before the frames run, so that sound captured earlier stays out of the
        // measurement.
        const size_t from = system->Captured().size();
        world.Frames(frames);
        const auto& c = system->Captured();
        // Samples are interleaved stereo: 960 frames at 48000 Hz are 20 ms, times two channels
        // makes 1920 samples. An even skip keeps the loop on the left channel.
        const size_t skip = 960 * 2;  // volume ramps of the mixer settle within 20 ms
        Heard h;
        double sum = 0.0;
        int crossings = 0;
        size_t n = 0;
        // The bound leaves room for the next left sample, c[i + 2], which the crossing test reads.
        for (size_t i = from + skip; i + 2 < c.size(); i += 2, ++n) {
            sum += double(c[i]) * c[i];
            // A sine rises through zero once per period, so crossings divided by seconds give Hz.
            // Short listens are coarse: 10 frames at 60 a second are 8000 samples per channel,
            // less 960 leaves 7040, or 0.147 s, where one crossing more or less shifts the result
            // by about 7 Hz. The tolerances in the tests allow for that.
            if (c[i] < 0.0f && c[i + 2] >= 0.0f) ++crossings;
        }
        // With nothing captured beyond the settling time, both values stay 0 and the division
        // below is avoided.
        if (n == 0) return h;
        h.Rms = std::sqrt(sum / double(n));
        h.Hz = crossings / (double(n) / Rate);
        return h;
    }

    yktest::World world;
    engine::AudioSystem* system = nullptr;
    K7v::KSoundManager* manager = nullptr;
    engine::AudioSource* bgm = nullptr;
    engine::AudioSource* env1 = nullptr;
    engine::AudioSource* env3 = nullptr;
    engine::AudioSource* bgm2 = nullptr;
    engine::AudioSource* effect = nullptr;
};

TEST_F(SoundManagerTest, TheLastManagerCreatedIsTheInstance) {
    EXPECT_EQ(K7v::KSoundManager::Instance(), manager);
    auto* second = engine::CreateObject("Sound2")->AddComponent<K7v::KSoundManager>();
    EXPECT_EQ(K7v::KSoundManager::Instance(), second);
    // Destroying the newer manager leaves no instance at all: the first one is still alive but
    // does not take the place back.
    engine::DestroyImmediate(&second->Owner());
    EXPECT_EQ(K7v::KSoundManager::Instance(), nullptr);
}

TEST_F(SoundManagerTest, ACurrentTrackIsNotRestartedButAStoppedOneStartsFromTheTop) {
    manager->PlayBGM("Lobby");
    const Heard first = Listen(30);
    EXPECT_NEAR(first.Hz, 300.0, 6.0);
    EXPECT_GT(first.Rms, 0.1);
    EXPECT_TRUE(bgm->Loop());
    const float at = bgm->Time();
    // Asks for the current track without looping and with a fade. Both wishes are ignored because
    // the name is already playing: the loop flag, the position and the second source stay as they
    // were.
    manager->PlayBGM("Lobby", false, true);
    EXPECT_FALSE(manager->IsFadingBGM());
    EXPECT_TRUE(bgm->Loop());
    EXPECT_GE(bgm->Time(), at);
    EXPECT_FALSE(bgm2->IsPlaying());

    manager->StopBGM();
    EXPECT_TRUE(world.Log().Contains("StopBGM"));
    EXPECT_LT(Listen(10).Rms, 1e-3);
    manager->PlayBGM("Lobby");
    EXPECT_LT(bgm->Time(), 0.01f);
    EXPECT_GT(Listen(10).Rms, 0.1);
}

TEST_F(SoundManagerTest, AMissingTrackLeavesTheCurrentOnePlaying) {
    manager->PlayBGM("Lobby");
    manager->PlayBGM("Nowhere");
    // Despite its name, PrevBgmName holds the track now playing. A failed request must not
    // overwrite it, since the repeat rule depends on the current track.
    EXPECT_EQ(manager->PrevBgmName(), "Lobby");
    EXPECT_NEAR(Listen(20).Hz, 300.0, 6.0);
}

TEST_F(SoundManagerTest, MutedMusicStaysSilentAcrossTracksAndUnmutesToTheSavedVolume) {
    manager->PlayBGM("Lobby");
    const double loud = Listen(10).Rms;
    manager->SetMuteBGM(true);
    EXPECT_TRUE(manager->GetMuteBGM());
    EXPECT_LT(Listen(10).Rms, 1e-3);
    // Changing the track while muted swaps the clip but must not write an audible volume to the
    // source. The 500 Hz heard after the unmute proves that the swap took place.
    manager->PlayBGM("Stage");
    EXPECT_EQ(bgm->Volume(), 0.0f);
    EXPECT_LT(Listen(10).Rms, 1e-3);
    // If the second mute saved the source's present volume, it would save 0 and the unmute would
    // bring back silence.
    manager->SetMuteBGM(true);  // a second mute keeps the volume the first one saved
    manager->SetMuteBGM(false);
    EXPECT_FALSE(manager->GetMuteBGM());
    EXPECT_EQ(bgm->Volume(), 1.0f);
    const Heard back = Listen(10);
    EXPECT_NEAR(back.Rms / loud, 1.0, 0.05);
    EXPECT_NEAR(back.Hz, 500.0, 8.0);
}

TEST_F(SoundManagerTest, UnmutingWithoutAMuteSetsTheFirstSavedVolumes) {
    // Unmuting writes the saved volume even when no mute came before, so the initial saved values
    // show up here: 0.1 for music and 0.9 for effects.
    manager->SetMuteBGM(false);
    manager->SetMuteEffect(false);
    EXPECT_FLOAT_EQ(bgm->Volume(), 0.1f);
    EXPECT_FLOAT_EQ(effect->Volume(), 0.9f);
}

TEST_F(SoundManagerTest, ThePitchStaysAcrossTracksUntilSetAgain) {
    manager->PlayBGM("Lobby");
    manager->SetBGMPitch(1.5f);
    // Pitch multiplies the frequency: 300 x 1.5 = 450 Hz, and after the change of track 500 x 1.5
    // = 750 Hz.
    EXPECT_NEAR(Listen(20).Hz, 450.0, 8.0);
    manager->PlayBGM("Stage");
    EXPECT_NEAR(Listen(20).Hz, 750.0, 10.0);
    manager->SetBGMPitch(1.0f);
    EXPECT_NEAR(Listen(20).Hz, 500.0, 8.0);
}

TEST_F(SoundManagerTest, ACrossFadeEndsOnTheFrameTheNewTrackReachesTheMasterVolume) {
    manager->PlayBGM("Lobby");
    world.Frames(30);
    const float outgoingAt = bgm->Time();
    // The sources swap roles: bgm2 takes over the old clip at its position while bgm starts the
    // new one at 0.1. So bgm stands for the current track during a fade as well.
    manager->PlayBGM("Stage", true, true);
    EXPECT_TRUE(manager->IsFadingBGM());
    EXPECT_TRUE(bgm2->IsPlaying());
    EXPECT_EQ(bgm2->Clip()->Name(), "Lobby");
    EXPECT_NEAR(bgm2->Time(), outgoingAt, 0.02f) << "the outgoing track goes on where it was";
    EXPECT_FLOAT_EQ(bgm->Volume(), 0.1f);

    // The frame the volume reaches 1.0 with the frame step's own arithmetic.
    int expected = 0;
    // The fade adds 0.5 per second: 0.9 / (0.5 / 60) = 108 steps. Repeated float addition can move
    // the end by a frame, so the count comes from the same sum instead of being fixed.
    for (float v = 0.1f; v < 1.0f; ++expected) v = std::min(v + 0.5f * static_cast<float>(yktest::World::Step), 1.0f);
    EXPECT_NEAR(expected, 108, 1);  // about 1.8 s

    world.Engine().SetTimeScale(0.0f);
    world.Frames(20);
    EXPECT_FLOAT_EQ(bgm->Volume(), 0.1f) << "the fade holds while scaled time stands";
    world.Engine().SetTimeScale(1.0f);

    // Stops one frame short of the computed end, so that the next single frame must finish the
    // fade and stop the outgoing source.
    world.Frames(expected - 1);
    EXPECT_TRUE(manager->IsFadingBGM());
    EXPECT_TRUE(bgm2->IsPlaying());
    EXPECT_GT(bgm2->Volume(), 0.0f);
    world.Frames(1);
    EXPECT_FALSE(manager->IsFadingBGM());
    EXPECT_FALSE(bgm2->IsPlaying()) << "stopped although not yet silent";
    EXPECT_NEAR(Listen(20).Hz, 500.0, 8.0);
}

TEST_F(SoundManagerTest, AmbientChannelsLoopAtTheMasterVolumeTimesTheirScale) {
    manager->Set_volume(0.5f);
    EXPECT_EQ(manager->PlayEnvBGM("Birds", 0.5f)->Name(), "Birds");
    EXPECT_TRUE(world.Log().Contains("Load EnvSound:Birds"));
    EXPECT_TRUE(env1->Loop());
    // Master 0.5 times scale 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(env1->Volume(), 0.25f);
    EXPECT_NEAR(Listen(10).Hz, 700.0, 10.0);
    EXPECT_FALSE(manager->PlayEnvBGM2("Nothing"));
    manager->PlayEnvBGM("Birds");
    // The one load line covers the failed request for "Nothing" too: a missing clip does not log a
    // load.
    EXPECT_EQ(world.Log().Count("Load EnvSound:"), 1u) << "cached";
    manager->StopEnvBGM();
    EXPECT_LT(Listen(10).Rms, 1e-3);
}

TEST_F(SoundManagerTest, TheThirdChannelRestartsEachTimeItsIntervalHasPassedUntilStopped) {
    world.Frames(1);
    ASSERT_TRUE(manager->PlayEnvBGM3("Rain", 5.0f, 0.5f));
    EXPECT_FALSE(env3->Loop());
    EXPECT_FLOAT_EQ(env3->Volume(), 0.5f);
    std::vector<int> restarts;
    float last = env3->Time();
    // 960 frames are 16 s, enough for restarts near frames 301, 602 and 903 but not for a fourth
    // near 1204.
    for (int frame = 1; frame <= 16 * 60; ++frame) {
        world.Frames(1);
        // The source does not loop and the clip lasts 8 s, longer than the 5 s interval, so a jump
        // back in time can only come from a restart. The half second of slack keeps small
        // differences in position from counting.
        if (env3->Time() + 0.5f < last) restarts.push_back(frame);
        last = env3->Time();
    }
    // Strictly more than 5 s after each start: frame 301 after a start at frame 0.
    ASSERT_EQ(restarts.size(), 3u);
    EXPECT_NEAR(restarts[0], 301, 1);
    EXPECT_NEAR(restarts[1] - restarts[0], 301, 1);
    EXPECT_FLOAT_EQ(env3->Volume(), 1.0f) << "repeats use a volume scale of 1";
    manager->StopEnvBGM();
    // Six seconds exceed the interval, so a repeat still armed after the stop would have started
    // the clip again.
    world.Frames(6 * 60);
    EXPECT_FALSE(env3->IsPlaying());
}

TEST_F(SoundManagerTest, EffectsOverlapAtTheirScaledVolume) {
    manager->PlayEffectSync("Click", 1.0f);
    const double one = Listen(6).Rms;
    // Half a second outlasts the 0.3 s clip, so the first click cannot add to the next
    // measurement.
    world.Frames(30);
    EXPECT_EQ(manager->PlayEffectSync("Click", 1.0f)->Name(), "Click");
    EXPECT_TRUE(manager->PlayEffectSync("Click", 1.0f));
    EXPECT_EQ(effect->OneShotCount(), 2);
    // Two equal tones started on the same frame are in phase, so their amplitudes add and the
    // loudness doubles.
    EXPECT_NEAR(Listen(6).Rms / one, 2.0, 0.1);
    world.Frames(30);
    manager->PlayEffectSync("Click", 0.5f);
    EXPECT_FLOAT_EQ(effect->Volume(), 0.5f);
    EXPECT_NEAR(Listen(6).Rms / one, 0.25, 0.03) << "source volume and one-shot scale are both 0.5";
}

TEST_F(SoundManagerTest, ANegativeLoopNumberSetsTheLoopFlagButTheEffectSoundsOnce) {
    manager->PlayEffectSync("Click", 1.0f, -1);
    EXPECT_TRUE(effect->Loop());
    // A one-shot does not follow the source's loop flag: after 0.5 s the 0.3 s clip has ended and
    // none is left.
    world.Frames(30);
    EXPECT_EQ(effect->OneShotCount(), 0);
    manager->PlayEffectSync("Click", 1.0f, 2);
    EXPECT_FALSE(effect->Loop());
}

TEST_F(SoundManagerTest, MutedEffectsAreSilentAndStopEffectEndsThemAll) {
    manager->SetMuteEffect(true);
    manager->PlayEffectSync("Click");
    EXPECT_LT(Listen(6).Rms, 1e-3);
    manager->SetMuteEffect(false);
    manager->PlayEffectSync("Click");
    manager->PlayEffectSync("Click");
    // Two frames are far shorter than the clip, so both effects are still sounding when the stop
    // comes.
    world.Frames(2);
    manager->StopEffect();
    EXPECT_EQ(effect->OneShotCount(), 0);
    EXPECT_LT(Listen(6).Rms, 1e-3);
}

TEST_F(SoundManagerTest, AMissingEffectIsLookedForAgainNextTime) {
    // A failed synchronous lookup leaves nothing in the cache, so a clip added later is found. A
    // failed asynchronous load behaves differently and keeps the name silent.
    EXPECT_FALSE(manager->PlayEffectSync("Late"));
    engine::Resources::Add("Sound/Etc/Late", Sine("Late", 800.0, 0.2));
    EXPECT_TRUE(manager->PlayEffectSync("Late"));
}

TEST_F(SoundManagerTest, TwoAsynchronousCallsStartOneLoadAndTheSecondGetsNone) {
    // The first call puts a placeholder in the cache until its load ends. The second finds it and
    // completes at once with no clip instead of starting another load.
    auto first = manager->PlayEffectAsync("Pop");
    auto second = manager->PlayEffectAsync("Pop");
    ASSERT_TRUE(second.IsDone());
    EXPECT_FALSE(second.Result());
    EXPECT_FALSE(first.IsDone());
    EXPECT_FALSE(manager->PlayEffectSync("Pop")) << "the placeholder answers the synchronous path too";
    world.Frames(1);
    ASSERT_TRUE(first.IsDone());
    EXPECT_EQ(first.Result()->Name(), "Pop");
    // Three calls were made by now, but only the one that owned the load plays the clip.
    EXPECT_EQ(effect->OneShotCount(), 1);
    EXPECT_EQ(manager->PlayEffectSync("Pop")->Name(), "Pop") << "one cache for both paths";
    EXPECT_NEAR(Listen(6).Hz, 1200.0, 30.0);
}

TEST_F(SoundManagerTest, AFailedAsynchronousLoadSilencesTheNameOnBothPaths) {
    manager->PlayEffect("Click");  // not in the catalogue: "./Click" is unknown
    world.Frames(2);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Error, "[KAsset][./Click]"), 1u);
    // Click is present in Resources, yet the placeholder left by the failed load answers first, so
    // the synchronous path does not look there.
    EXPECT_FALSE(manager->PlayEffectSync("Click"));
    auto again = manager->PlayEffectAsync("Click");
    ASSERT_TRUE(again.IsDone());
    EXPECT_FALSE(again.Result());
}

TEST_F(SoundManagerTest, ASynchronousLoadServesTheAsynchronousPath) {
    auto clip = manager->PlayEffectSync("Click");
    auto task = manager->PlayEffectAsync("Click");
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), clip);
}

TEST_F(SoundManagerTest, PositionalEffectsMoveTheManagerAndSetTheDistances) {
    auto task = manager->PlayEffectAsync("Pop", {3.0f, 4.0f, 0.0f}, 1.0f, 20.0f, 1.0f, 0);
    world.Frames(1);
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.Result());
    EXPECT_EQ(manager->GetTransform().Position(), engine::Vector3(3.0f, 4.0f, 0.0f));
    EXPECT_FLOAT_EQ(effect->MinDistance(), 1.0f);
    EXPECT_FLOAT_EQ(effect->MaxDistance(), 20.0f);
    // A maximum distance of 0 turns off positioning, so the position given here is ignored.
    manager->PlayEffect("Pop", engine::Vector3{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);  // no maximum: stays put
    world.Frames(1);
    EXPECT_EQ(manager->GetTransform().Position(), engine::Vector3(3.0f, 4.0f, 0.0f));
    manager->PlayEffect("Pop", engine::Vector3{1.0f, 0.0f, 0.0f});
    world.Frames(1);
    EXPECT_EQ(manager->GetTransform().Position(), engine::Vector3(1.0f, 0.0f, 0.0f));
    // This call names no distances, so the default maximum of 10 replaces the earlier 20.
    EXPECT_FLOAT_EQ(effect->MaxDistance(), 10.0f);
}

TEST_F(SoundManagerTest, TheMasterVolumeSetsEverySourceButTheOutgoingTrackAndMutesStaySilent) {
    // A value unlike any master volume used below, so that a write to the outgoing source would
    // show.
    bgm2->SetVolume(0.7f);
    manager->Set_volume(0.6f);
    for (auto* source : {bgm, env1, env3, effect}) EXPECT_FLOAT_EQ(source->Volume(), 0.6f);
    manager->SetMuteBGM(true);
    manager->SetMuteEffect(true);
    // While muted, a new master volume goes to the saved volumes and not to the sources. That is
    // why unmuting gives 0.4 and not the 0.6 in force when the mute began.
    manager->Set_volume(0.4f);
    EXPECT_FLOAT_EQ(manager->_volume(), 0.4f);
    for (auto* source : {env1, env3}) EXPECT_FLOAT_EQ(source->Volume(), 0.4f);
    EXPECT_EQ(bgm->Volume(), 0.0f);
    EXPECT_EQ(effect->Volume(), 0.0f);
    EXPECT_TRUE(manager->GetMuteBGM()) << "a new master volume is no unmute";
    EXPECT_FLOAT_EQ(bgm2->Volume(), 0.7f);
    manager->SetMuteBGM(false);
    manager->SetMuteEffect(false);
    EXPECT_FLOAT_EQ(bgm->Volume(), 0.4f) << "the unmute comes back at the master volume set meanwhile";
    EXPECT_FLOAT_EQ(effect->Volume(), 0.4f);
    manager->PlayBGM("Lobby");
    EXPECT_FLOAT_EQ(bgm->Volume(), 0.4f);
}

TEST_F(SoundManagerTest, AMutedTrackStaysSilentThroughACrossFadeThatStillEnds) {
    manager->PlayBGM("Lobby");
    world.Frames(10);
    manager->SetMuteBGM(true);
    manager->PlayBGM("Stage", true, true);
    ASSERT_TRUE(manager->IsFadingBGM());
    float loudest = 0.0f;
    // The limit of 600 frames makes a fade that never ends fail the checks below instead of
    // hanging the test. With bgm held at 0, the end cannot be judged by the source's own volume.
    for (int frame = 0; frame < 600 && manager->IsFadingBGM(); ++frame) {
        world.Frames(1);
        loudest = std::max({loudest, bgm->Volume(), bgm2->IsPlaying() ? bgm2->Volume() : 0.0f});
    }
    EXPECT_FALSE(manager->IsFadingBGM());
    EXPECT_FALSE(bgm2->IsPlaying());
    EXPECT_EQ(loudest, 0.0f);
    EXPECT_TRUE(manager->GetMuteBGM());
    EXPECT_LT(Listen(10).Rms, 1e-3);
    manager->SetMuteBGM(false);
    EXPECT_FLOAT_EQ(bgm->Volume(), 1.0f) << "unmuted at the level the fade reached";
    EXPECT_NEAR(Listen(20).Hz, 500.0, 8.0);
}

TEST_F(SoundManagerTest, EveryCrossFadeEndsAtTheMasterVolumeAsTheSourceCanPlayIt) {
    struct Case {
        float master;
        float end;  // a source plays at most at 1
    };
    // Master 1.5 checks that the fade aims at 1, since a source never reaches 1.5 and the fade
    // would not end. Master 0.05 lies below the usual starting level of 0.1, so the new track must
    // not be louder than its target on the way.
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{0.05f, 0.05f}}) {
        SCOPED_TRACE(c.master);
        manager->StopBGM();
        manager->Set_volume(c.master);
        manager->PlayBGM("Lobby");
        world.Frames(5);
        manager->PlayBGM("Stage", true, true);
        float loudest = 0.0f;
        int frames = 0;
        for (; frames < 600 && manager->IsFadingBGM(); ++frames) {
            world.Frames(1);
            loudest = std::max(loudest, bgm->Volume());
        }
        EXPECT_FALSE(manager->IsFadingBGM());
        EXPECT_LE(frames, 120) << "about 1.8 s at most";
        EXPECT_FALSE(bgm2->IsPlaying()) << "the outgoing track is stopped when the fade ends";
        EXPECT_FLOAT_EQ(bgm->Volume(), c.end);
        EXPECT_LE(loudest, c.end);
        // The cap applies to the source; the manager keeps the master volume as it was set, 1.5
        // included.
        EXPECT_FLOAT_EQ(manager->_volume(), c.master);
    }
}

TEST_F(SoundManagerTest, WithSoundOffNothingPlaysButMutePitchAndStopStillAct) {
    manager->PlayBGM("Lobby");
    K7v::KEngineBase::Sound = false;
    manager->PlayBGM("Stage");
    EXPECT_EQ(manager->PrevBgmName(), "Lobby");
    EXPECT_FALSE(manager->PlayEnvBGM("Birds"));
    EXPECT_FALSE(manager->PlayEnvBGM3("Rain", 1.0f));
    EXPECT_FALSE(manager->PlayEffectSync("Click"));
    auto task = manager->PlayEffectAsync("Pop");
    ASSERT_TRUE(task.IsDone());
    EXPECT_FALSE(task.Result());
    EXPECT_EQ(effect->OneShotCount(), 0);
    manager->SetBGMPitch(2.0f);
    // Lobby was started before the switch went off and plays on, now at 300 x 2 = 600 Hz.
    EXPECT_NEAR(Listen(20).Hz, 600.0, 10.0);
    manager->SetMuteBGM(true);
    EXPECT_LT(Listen(10).Rms, 1e-3);
    manager->SetMuteBGM(false);
    manager->StopAll();
    EXPECT_FALSE(bgm->IsPlaying());
    EXPECT_EQ(manager->PrevBgmName(), "");
}

}  // namespace
