// Colour tags in log text and the fan-out to sinks.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include "tests/support/World.h"

namespace {

// Checks tagged text rendered with and without colour, and lines delivered to a capturing sink.
// Each table row carries an input and both expected outputs, and the parameterised test renders it
// twice. The sink test then logs through the public calls and reads back levels and raw text.
struct TagCase {
    const char* text;
    const char* plain;
    const char* coloured;
};

class ColourTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(ColourTags, RenderAsTerminalColoursOrVanish) {
    EXPECT_EQ(engine::Log::RenderColourTags(GetParam().text, false), GetParam().plain);
    EXPECT_EQ(engine::Log::RenderColourTags(GetParam().text, true), GetParam().coloured);
}

// In the hex row the opening tag yields nothing while the closing one still emits a reset, hence
// the lone escape at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourTags,
    ::testing::Values(TagCase{"plain", "plain", "plain"},
                      TagCase{"<color=cyan>OK</color> done", "OK done", "\033[36mOK\033[0m done"},
                      TagCase{"<color=red>a</color><color=gray>b</color>", "ab", "\033[31ma\033[0m\033[90mb\033[0m"},
                      TagCase{"<color=\"yellow\">y</color>", "y", "\033[33my\033[0m"},
                      TagCase{"<color=#FF0000>hex</color>", "hex", "hex\033[0m"},
                      TagCase{"unclosed <color=red", "unclosed <color=red", "unclosed <color=red"},
                      TagCase{"한글 <color=green>정답</color>", "한글 정답", "한글 \033[32m정답\033[0m"}));

TEST(LogSinks, EverySinkGetsTheTextAsWritten) {
    yktest::LogCapture capture;
    // Silences only stderr; the sinks are still served. The setting outlasts the test until the
    // terminal's reset hook runs.
    engine::Log::SetTerminalEnabled(false);
    engine::Log::Warning("<color=red>BlockData is null!</color>");
    engine::Log::Info("info");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].first, engine::LogLevel::Warning);
    EXPECT_EQ(capture.Lines()[0].second, "<color=red>BlockData is null!</color>");
    EXPECT_EQ(capture.Count(engine::LogLevel::Info), 1u);
}

}  // namespace
