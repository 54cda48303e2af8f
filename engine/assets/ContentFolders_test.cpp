// The game's content as the game mounts it: every sound the screens play synthesises from its
// recipe under the path the sound manager loads from, effects are short and unlike each other,
// the music loops are long enough and join without a click, and the sample art is a sprite.
#include "engine/assets/ContentFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetCatalog.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Texture.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace {

// Mounts the built content for each test and judges the loaded assets by measurement: length,
// peak, final sample, spectrum, loop seam and loudness. Each effect is reduced to a unit vector of
// band strengths, so that a dot product tells how alike two of them are. The two name lists drive
// the loops, so a sound is measured only if it is listed here.
const char* const Effects[] = {"CorrectAnswer2", "ButtonClick", "ItemClick", "ReverseBlock",
                               "WrongBlock",     "Start",       "CountDown", "Sfx_Button_Touch"};
const char* const Music[] = {"Casual Game Music 01", "Casual Game Music 03"};

class GameContent : public ::testing::Test {
protected:
    GameContent() { added = engine::MountContent(yktest::BuiltContent()); }
    ~GameContent() override {
        engine::AssetCatalog::Clear();
        engine::Resources::Clear();
    }
    yktest::World world;
    size_t added = 0;
};

// Energy in a few frequency bands (Goertzel), normalised: a rough fingerprint of a sound.
std::vector<double> Fingerprint(const engine::AudioClip& clip) {
    std::vector<double> bands;
    // Each band lies a quarter above the last: 150, 187.5, 234.4 and so on up to about 3411 Hz,
    // which makes 15 bands.
    for (double hz = 150.0; hz < 4000.0; hz *= 1.25) {
        // The angle in radians by which a tone of `hz` advances per sample.
        const double w = 2.0 * 3.14159265358979 * hz / clip.Frequency();
        double s1 = 0.0, s2 = 0.0, power = 0.0;
        const auto& d = clip.Data();
        for (size_t i = 0; i < d.size(); ++i) {
            const double s = d[i] + 2.0 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s;
            // Closes a block after 512 samples, or at the end of the clip so that a shorter tail
            // counts too: 1000 samples make blocks of 512 and 488. Adding up power per block keeps
            // phase differences between blocks from cancelling out.
            if (i % 512 == 511 || i + 1 == d.size()) {
                power += s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
                s1 = s2 = 0.0;
            }
        }
        bands.push_back(std::sqrt(power));
    }
    double norm = 0.0;
    for (double b : bands) norm += b * b;
    // Scaling to unit length takes loudness out, so the dot product of two prints compares only
    // the shape of their spectra.
    for (double& b : bands) b /= std::sqrt(norm);
    return bands;
}

TEST_F(GameContent, EveryEffectIsShortAudibleAndUnlikeTheOthers) {
    EXPECT_GT(added, 0u);
    std::vector<std::vector<double>> prints;
    for (const char* name : Effects) {
        auto clip = engine::Resources::Load<engine::AudioClip>(std::string("Sound/Etc/") + name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->Name(), name);
        EXPECT_GT(clip->Length(), 0.03f) << name;
        EXPECT_LT(clip->Length(), 1.5f) << name;
        float peak = 0.0f;
        for (float s : clip->Data()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 0.9001f) << name;
        // A clip that stopped well away from zero would end in an audible click.
        EXPECT_LT(std::fabs(clip->Data().back()), 0.01f) << name << " ends in silence";
        prints.push_back(Fingerprint(*clip));
    }
    // Starting `b` after `a` compares each pair once, 28 pairs for eight effects. The indices
    // match Effects because a clip that fails to load ends the test before this point.
    for (size_t a = 0; a < prints.size(); ++a)
        for (size_t b = a + 1; b < prints.size(); ++b) {
            double dot = 0.0;
            for (size_t i = 0; i < prints[a].size(); ++i) dot += prints[a][i] * prints[b][i];
            // Band strengths are not negative, so the product runs from 0 for no shared bands to 1
            // for the same spectral shape.
            EXPECT_LT(dot, 0.95) << Effects[a] << " sounds like " << Effects[b];
        }
}

TEST_F(GameContent, MusicLoopsLastHalfAMinuteAndJoinWithoutAClick) {
    for (const char* name : Music) {
        auto clip = engine::Resources::Load<engine::AudioClip>(std::string("Sound/BGM/") + name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GE(clip->Length(), 30.0f) << name;
        const auto& d = clip->Data();
        std::vector<float> steps;
        steps.reserve(d.size());
        for (size_t i = 1; i < d.size(); ++i) steps.push_back(std::fabs(d[i] - d[i - 1]));
        // Puts the 99th-percentile step in its sorted place without sorting the rest; with 1000
        // steps that is index 990.
        std::nth_element(steps.begin(), steps.begin() + static_cast<ptrdiff_t>(steps.size() * 99 / 100), steps.end());
        const float typical = steps[steps.size() * 99 / 100];
        // Looping plays the first sample straight after the last, so that jump is held to a step
        // size that about 99 in 100 steps inside the clip do not exceed.
        EXPECT_LE(std::fabs(d.front() - d.back()), typical) << name << " clicks where it loops";
        // Sound all the way through: no silent second anywhere.
        const auto second = static_cast<size_t>(clip->Frequency());
        // Checks whole seconds only: a clip of 30.5 s gives 30 windows and its last half second is
        // left out.
        for (size_t at = 0; at + second <= d.size(); at += second) {
            double sum = 0.0;
            for (size_t i = at; i < at + second; ++i) sum += double(d[i]) * d[i];
            // The root mean square of the window, so a few loud samples in an otherwise silent
            // second hardly raise it.
            EXPECT_GT(std::sqrt(sum / double(second)), 0.02) << name << " at " << at / second << " s";
        }
    }
}

TEST_F(GameContent, EffectsHaveCatalogueAddressesForTheAsynchronousPath) {
    for (const char* name : Effects) EXPECT_TRUE(engine::AssetCatalog::Contains(std::string("./") + name)) << name;
    auto handle = engine::AssetCatalog::LoadAssetAsync<engine::AudioClip>("./Sfx_Button_Touch");
    world.Tick();
    ASSERT_EQ(handle.Status(), engine::eAsyncStatus::Succeeded);
    EXPECT_EQ(handle.Result<engine::AudioClip>()->Name(), "Sfx_Button_Touch");
}

TEST_F(GameContent, RasterisedArtIsRegisteredAsSpritesByPath) {
    // The file is registered as a texture; asking for a Sprite makes Resources build the view.
    auto sprite = engine::Resources::Load<engine::Sprite>("Art/Sample");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Tex->Width(), 16);
    // The width is known from the file's header, but reading a pixel forces the decoding, and a
    // failed decode would leave the alpha at 0.
    EXPECT_EQ(sprite->Tex->GetPixel(2, 2).a, 1.0f);
}

}  // namespace
