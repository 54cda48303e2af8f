// Sound recipes: note names, the synthesised clip's length and pitch, click-free loops, errors.
#include "engine/audio/SoundRecipe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Names outside the grammar must give 0. The others follow 440 * 2^(n/12), with n the semitones
// from A4: C4 is nine below, so 440 * 2^(-9/12) = 261.626.
TEST(SoundRecipe, NoteNamesGiveEqualTemperedFrequencies) {
    struct Case {
        const char* note;
        double hz;
    };
    for (const Case c : {Case{"A4", 440.0}, Case{"C4", 261.626}, Case{"C#5", 554.365}, Case{"Bb3", 233.082},
                         Case{"G7", 3135.96}, Case{"H4", 0.0}, Case{"C", 0.0}, Case{"C45", 0.0}})
        EXPECT_NEAR(engine::SoundRecipe::NoteFrequency(c.note), c.hz, 0.01) << c.note;
}

TEST(SoundRecipe, ATonelastsItsLengthAtItsPitch) {
    std::string error;
    // Start and end frequency are both 400, so the pitch holds still, and 0.5 s at 8000 samples a
    // second makes 4000 samples.
    auto clip = engine::SoundRecipe::Synthesize("rate 8000\ntone 0 0.5 sine 400 400 1 0.01 0.01\n", "t", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Samples(), 4000);
    EXPECT_EQ(clip->Name(), "t");
    int crossings = 0;
    for (size_t i = 1; i < clip->Data().size(); ++i)
        if (clip->Data()[i - 1] < 0.0f && clip->Data()[i] >= 0.0f) ++crossings;
    // A 400 Hz sine has 200 cycles in 0.5 s, each crossing zero upwards once; the tolerance of 2
    // covers the clip's two ends.
    EXPECT_NEAR(crossings, 200, 2);
    float peak = 0.0f;
    for (float s : clip->Data()) peak = std::max(peak, std::fabs(s));
    // The tone asks for full gain, yet the mix has to stay at 0.9 or below; the extra 0.0001 is
    // for float rounding.
    EXPECT_LE(peak, 0.9001f);
}

// The first line fills (0.5 + 0.25) * 2 = 1.5 beats, where the second begins. Its one-beat note
// would end at beat 2.5, half a beat past the clip.
TEST(SoundRecipe, NoteSequencesRepeatInBeatsAndLoopedClipsJoinWithoutAJump) {
    // Two beats at 120 bpm = 1 s; the last note rings past the end and wraps to the start.
    const char* recipe =
        "rate 8000\ntempo 120\nbeats 2\nloop\n"
        "notes 0 triangle 0.5 0.01 0.2 : C5/0.5 E5/0.25 x2\n"
        "notes 1.5 sine 0.5 0.01 0.3 : F#4/1  # a sharp is a note, this is a comment\n";
    std::string error;
    auto clip = engine::SoundRecipe::Synthesize(recipe, "m", &error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->Samples(), 8000);
    const auto& d = clip->Data();
    // The wrapped tail sounds at the start, and the seam is no larger a step than the wave's own.
    double startEnergy = 0.0;
    for (size_t i = 0; i < 200; ++i) startEnergy += std::fabs(d[i]);
    EXPECT_GT(startEnergy, 1.0);
    float maxStep = 0.0f;
    for (size_t i = 1; i < d.size(); ++i) maxStep = std::max(maxStep, std::fabs(d[i] - d[i - 1]));
    // In a loop the last sample is followed by the first, so that pair is held to the largest step
    // found inside the clip, plus 1%.
    EXPECT_LE(std::fabs(d.front() - d.back()), maxStep * 1.01f);
}

TEST(SoundRecipe, MistakesNameTheirLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    // The messages are matched as substrings, so their remaining wording may change. The first
    // case puts its mistake on the second line to prove that lines are counted.
    for (const Case c :
         {Case{"tone 0 1 sine 440\nwobble 3\n", "line 2: unknown word wobble"},
          Case{"tone 0 1 buzz 440\n", "line 1: tone needs"},
          Case{"notes 0 sine 1 0.01 0.1 : Q4/1\n", "line 1: unknown note Q4"},
          Case{"notes 0 sine 1 0.01 0.1 : C4\n", "note without /BEATS"}, Case{"# nothing\n", "makes no sound"}}) {
        std::string error;
        EXPECT_FALSE(engine::SoundRecipe::Synthesize(c.text, "x", &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
