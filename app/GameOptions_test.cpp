// The game's screenshot and demo options: repeatable pictures with their times, and the
// mistakes a user would make with them.
#include "app/GameOptions.h"

#include <gtest/gtest.h>

namespace {

using yolkara::app::CommandLine;
using yolkara::app::GameOptions;

struct Result {
    bool ok;
    std::string error;
    GameOptions options;
};

Result Parse(std::vector<std::string> args) {
    Result r{};
    CommandLine cli("yolkara", "test");
    yolkara::app::DescribeGameOptions(cli, r.options);
    r.ok = cli.Parse(args);
    r.error = cli.Error();
    return r;
}

TEST(GameScreenshotOptions, EachTimeBelongsToTheScreenshotBeforeIt) {
    const Result r =
        Parse({"--headless", "--screenshot", "a.png", "--at", "1.5", "--screenshot=b.png", "--demo", "ui"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.options.Screenshots.size(), 2u);
    EXPECT_EQ(r.options.Screenshots[0].File, "a.png");
    EXPECT_DOUBLE_EQ(r.options.Screenshots[0].At, 1.5);
    EXPECT_EQ(r.options.Screenshots[1].File, "b.png");
    EXPECT_DOUBLE_EQ(r.options.Screenshots[1].At, 0.0) << "without --at: the first frame";
    EXPECT_EQ(r.options.Demo, "ui");
}

TEST(GameScreenshotOptions, MistakesAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> bad = {
        {"--at", "1"},                            // no screenshot to time
        {"--screenshot", "a.png", "--at", "-1"},  // before the start
        {"--screenshot", "a.png", "--at", "soon"},
        {"--screenshot"},
        {"--demo", "game"},
    };
    for (const auto& args : bad) {
        const Result r = Parse(args);
        EXPECT_FALSE(r.ok) << args.front() << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(GameStageOptions, StageBotAndSummary) {
    const Result r = Parse({"--headless", "--stage", "6", "6", "9", "--autoplay", "--summary"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.options.Stage);
    EXPECT_EQ(r.options.Stage->Grade, 6);
    EXPECT_EQ(r.options.Stage->SubStage, 9);
    EXPECT_EQ(r.options.Autoplay, "win") << "a bare --autoplay wins";
    EXPECT_TRUE(r.options.Summary);
    EXPECT_EQ(Parse({"--autoplay=idle"}).options.Autoplay, "idle");
    EXPECT_EQ(Parse({"--autoplay=miss"}).options.Autoplay, "miss");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--autoplay=lose"}, {"--stage", "2", "1", "1"}, {"--stage", "3", "7", "1"}, {"--stage", "3", "1"}}) {
        const Result bad = Parse(args);
        EXPECT_FALSE(bad.ok) << args.front();
        EXPECT_FALSE(bad.error.empty());
    }
}

}  // namespace
