// The options panel heard through the audio loopback: the music switch mutes the lobby's music in
// the mix and a second tap brings it back with the sound-on icon; the effect switch silences the
// button click; the panel opens and closes with its backdrop.
#include "game/screens/YkOptionManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "framework/services/KSoundManager.h"
#include "game/stage/YkBase.h"
#include "tests/support/Tones.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Runs the switches against a real mixer whose output is captured, so that a mute is judged by the
// loudness of the mix as well as by flags and icons. The fixture registers two tones as the music
// and the click, builds a small options panel, and offers Listen to measure what the following
// frames produce. The tones and the audio system share this one sample rate.
constexpr int32_t Rate = 48000;

engine::AudioClipPtr Sine(const std::string& name, double hz, double seconds) {
    return yolkara::testing::SineClip(name, hz, seconds, 0.4f, Rate);
}

class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        system = world.Engine().AddSystem<engine::AudioSystem>(
            engine::AudioOptions{engine::eAudioDevice::Loopback, Rate, true, true});
        engine::Resources::Add("Sound/BGM/" + YkBase::LobbyBGMName, Sine("Lobby", 300.0, 20.0));
        engine::Resources::Add("Sound/Etc/" + YkBase::ButtonClickSoundFileName, Sine("Click", 1000.0, 2.0));
        sound = engine::CreateObject("Sound")->AddComponent<KSoundManager>();
        {
            // Awake hides the panel through OptionGO and OptionFadeGO, so the assignments sit
            // inside the build scope with the component they belong to.
            engine::BuildScope build;
            engine::SceneObject* root = engine::CreateUIObject("Options");
            panel = engine::CreateUIObject("Panel", root);
            fade = engine::CreateUIObject("Fade", root);
            music = engine::CreateUIObject("Music", panel)->AddComponent<engine::Image>();
            effect = engine::CreateUIObject("Effect", panel)->AddComponent<engine::Image>();
            options = root->AddComponent<YkOptionManager>();
            options->OptionGO = panel;
            options->OptionFadeGO = fade;
            options->SoundSetting.BackgroundSoundImage = music;
            options->SoundSetting.EffectSoundImage = effect;
            // Two separate sprites, empty but with different addresses, which is all the icon
            // checks compare.
            options->SoundSetting.SpeakerIcons = {std::make_shared<engine::Sprite>(),
                                                  std::make_shared<engine::Sprite>()};
        }
    }
    // The resource table is static, so the tones would otherwise stay registered for later tests.
    ~OptionsTest() override { engine::Resources::Clear(); }

    // Loudness of the left channel mixed over `frames` frames, after the mixer's ramps settle.
    double Listen(int frames) {
        // Taken before the frames run, so that only newly mixed samples are measured.
        const size_t from = system->Captured().size();
        world.Frames(frames);
        const auto& c = system->Captured();
        double sum = 0.0;
        size_t n = 0;
        // Samples are interleaved left and right, hence the step of 2. The first 960 pairs, 960 /
        // 48000 = 0.02 s, are skipped. A listen no longer than that returns 0, which would pass
        // for silence, so frames must cover more.
        for (size_t i = from + 960 * 2; i < c.size(); i += 2, ++n) sum += double(c[i]) * c[i];
        return n ? std::sqrt(sum / double(n)) : 0.0;
    }

    // Declared first, so it is ready when the constructor body uses it and is destroyed after the
    // pointers into it.
    yktest::World world;
    engine::AudioSystem* system = nullptr;
    KSoundManager* sound = nullptr;
    YkOptionManager* options = nullptr;
    engine::SceneObject* panel = nullptr;
    engine::SceneObject* fade = nullptr;
    engine::Image* music = nullptr;
    engine::Image* effect = nullptr;
};

TEST_F(OptionsTest, TheMusicSwitchMutesTheMusicInTheMixAndASecondTapBringsItBack) {
    EXPECT_FALSE(options->isActive()) << "starts hidden";
    options->OnClick_Open();
    EXPECT_TRUE(options->isActive());
    options->OnClick_EffectSound();  // the switch clicks: keep the mix to the music alone
    sound->PlayBGM(YkBase::LobbyBGMName);
    EXPECT_GT(Listen(30), 0.1);

    options->OnClick_BackgroundSound();
    EXPECT_FALSE(options->SoundSetting.UseBackgroundSound);
    EXPECT_EQ(music->GetSprite(), options->SoundSetting.SpeakerIcons[1]);
    // Shows that the tap reached the sound manager; the loudness below shows that the mixer
    // obeyed.
    EXPECT_TRUE(sound->GetMuteBGM());
    EXPECT_LT(Listen(30), 1e-3);

    options->OnClick_BackgroundSound();
    EXPECT_TRUE(options->SoundSetting.UseBackgroundSound);
    EXPECT_EQ(music->GetSprite(), options->SoundSetting.SpeakerIcons[0]);
    EXPECT_GT(Listen(30), 0.1);
    options->OnClick_Close();
    EXPECT_FALSE(options->isActive());
    EXPECT_FALSE(fade->ActiveSelf());
}

TEST_F(OptionsTest, TheEffectSwitchSilencesTheButtonClick) {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    // Proves that the click can be heard at all; without this the silence at the end would mean
    // nothing.
    EXPECT_GT(Listen(20), 0.05);
    options->OnClick_EffectSound();
    EXPECT_EQ(effect->GetSprite(), options->SoundSetting.SpeakerIcons[1]);
    world.Frames(130);  // the first click has rung out
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    EXPECT_LT(Listen(20), 1e-3);
}

}  // namespace
}  // namespace K7v::Yolkara
