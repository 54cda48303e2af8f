// The game's command line: values in both forms, the mistakes a user would make, the help
// text, and the screenshot and demo options.
#include "app/GameOptions.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using yolkara::app::CommandLine;
using yolkara::app::GameOptions;
using Bot = K7v::Yolkara::YkStageBot;
using Item = K7v::Yolkara::YkStageItem::eItemType;

// Runs word lists through the real option table and checks the fields they set or the error they
// give. Nearly every test goes through one helper, which builds a fresh parser and fresh options
// per call, so no test sees values left by another. The outcome is carried in a plain struct, so a
// refused command line is an ordinary result to inspect. Error texts are compared by a telling
// fragment, which leaves the rest of the wording free to change.
struct Result {
    bool ok;
    std::string error;
    GameOptions options;
    bool help;
};

// The parser's callbacks write into r.options, so `r` is made before the parser and outlives it.
// The braces in `r{}` start ok and help at false. Parse failures are not asserted here, because
// many tests expect them.
Result Parse(std::vector<std::string> args) {
    Result r{};
    CommandLine cli("yolkara", "test");
    yolkara::app::DescribeGameOptions(cli, r.options);
    r.ok = cli.Parse(args);
    r.error = cli.Error();
    r.help = cli.HelpRequested();
    return r;
}

TEST(GameScreenshotOptions, EachTimeBelongsToTheScreenshotBeforeIt) {
    // Only the first screenshot is followed by --at, so the second must keep time 0 and not
    // inherit 1.5. The two are also written in different forms, with a space and with '='.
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
        // One of the cases has a single word, so the second is printed only when there is one.
        EXPECT_FALSE(r.ok) << args.front() << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(GameStageOptions, StageBotAndSummary) {
    // 6, 6 and 9 are the upper ends of the three ranges, so an upper limit that is off by one
    // would be refused here. The bare --autoplay stands before --summary to show that it does not
    // take the next option as its value.
    const Result r = Parse({"--headless", "--stage", "6", "6", "9", "--autoplay", "--summary"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.options.Stage);
    EXPECT_EQ(r.options.Stage->Grade, 6);
    EXPECT_EQ(r.options.Stage->SubStage, 9);
    EXPECT_EQ(r.options.Autoplay, Bot::eMode::Win) << "a bare --autoplay wins";
    EXPECT_TRUE(r.options.Summary);
    EXPECT_EQ(Parse({"--autoplay=idle"}).options.Autoplay, Bot::eMode::Idle);
    EXPECT_EQ(Parse({"--autoplay=miss"}).options.Autoplay, Bot::eMode::Miss);
    EXPECT_FALSE(Parse({"--headless"}).options.Autoplay) << "without --autoplay nobody plays";
    // In turn: a word missing from the table, a grade below 3, a stage above 6, and two numbers
    // where three are needed.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--autoplay=lose"}, {"--stage", "2", "1", "1"}, {"--stage", "3", "7", "1"}, {"--stage", "3", "1"}}) {
        const Result bad = Parse(args);
        EXPECT_FALSE(bad.ok) << args.front();
        EXPECT_FALSE(bad.error.empty());
    }
}

TEST(GameStageOptions, ItemPressesAndTheResultButton) {
    // The times 12.5, 0 and 40 are deliberately out of order: the checks by index below hold only
    // if the list keeps the order of the command line.
    const Result r = Parse(
        {"--stage", "5", "3", "4", "--item", "hint@12.5", "--item=bonus@0", "--item", "stop@40", "--then", "rank"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.options.Items.size(), 3u);
    EXPECT_EQ(r.options.Items[0].Item, Item::Hint);
    EXPECT_DOUBLE_EQ(r.options.Items[0].At, 12.5);
    EXPECT_EQ(r.options.Items[1].Item, Item::BonusScore);
    EXPECT_EQ(r.options.Items[2].Item, Item::StopTimer);
    EXPECT_EQ(r.options.Then, Bot::eResultButton::Rank);
    EXPECT_EQ(Parse({"--then=replay"}).options.Then, Bot::eResultButton::Replay);
    EXPECT_EQ(Parse({"--then", "exit"}).options.Then, Bot::eResultButton::Exit);
    EXPECT_EQ(Parse({}).options.Then, Bot::eResultButton::None);
    // The item cases fail at successive points of the reader: no '@', an unknown name, an empty
    // name, then a time that is empty, negative or not a number. The last two cover an unknown
    // button and a missing value.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"--item", "hint"}, "NAME@SECONDS"},
        {{"--item", "shield@3"}, "unknown item 'shield'"},
        {{"--item", "@3"}, "unknown item ''"},
        {{"--item", "hint@"}, "expected a number"},
        {{"--item", "hint@-2"}, "out of range"},
        {{"--item", "hint@soon"}, "not a number"},
        {{"--then", "lobby"}, "expected rank, replay or exit"},
        {{"--then"}, "needs a value"},
    };
    for (const auto& [args, part] : bad) {
        const Result p = Parse(args);
        EXPECT_FALSE(p.ok) << args.back();
        EXPECT_NE(p.error.find(part), std::string::npos) << p.error;
    }
}

TEST(GameCommandLine, ReadsValuesInBothForms) {
    Result p = Parse({"--headless", "--frames", "120", "--seed=42", "--window", "1024x768"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.Headless);
    // Comparing an optional with a plain value is true only when it is set, so this also checks
    // that Frames was given.
    EXPECT_EQ(p.options.Frames, 120);
    EXPECT_EQ(p.options.Seed, 42u);
    EXPECT_EQ(p.options.WindowWidth, 1024);
    EXPECT_EQ(p.options.WindowHeight, 768);
    EXPECT_FALSE(p.options.Seconds.has_value());
}

// One refused command line and a fragment its error must contain.
struct BadCase {
    std::vector<std::string> args;
    std::string errorPart;
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

// Runs once for each BadCase listed below, so a new mistake needs only a new entry there.
TEST_P(BadArguments, AreRefusedWithAMessageNamingTheProblem) {
    Result p = Parse(GetParam().args);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find(GetParam().errorPart), std::string::npos) << p.error;
}

// 1e400 is beyond the largest double, about 1.8e308, and must be refused rather than become
// infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(BadCase{{"--frames"}, "needs a value"}, BadCase{{"--frames", "ten"}, "not a whole number"},
                      BadCase{{"--frames", "-5"}, "out of range"}, BadCase{{"--seconds", "1e400"}, "not a number"},
                      BadCase{{"--headless=yes"}, "takes no value"}, BadCase{{"--window", "1024"}, "WIDTHxHEIGHT"},
                      BadCase{{"--renderer", "vulkan"}, "expected auto, gpu or software"},
                      BadCase{{"--speed", "2"}, "unknown option --speed"},
                      // A bare argument is read as a launch link, which names its scheme.
                      BadCase{{"stray"}, "expected a yolkara:// link"},
                      BadCase{{"--server", "127.0.0.1:8460"}, "expected an http:// or https:// address"}));

TEST(GameCommandLine, ReadsTheServiceAddressAndALaunchLink) {
    Result p = Parse({"--server", "http://127.0.0.1:8460", "yolkara://launch?uuid=k"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.Server, "http://127.0.0.1:8460");
    EXPECT_EQ(p.options.LaunchLink, "yolkara://launch?uuid=k");
}

// An option whose value may be left out takes the next word when it is one of its values, and
// leaves any other word, a launch link above all, to be read as what it is.
TEST(GameCommandLine, AnOptionalValueMayFollowAsTheNextWord) {
    // An empty `tutorial` or `link` and a nullopt `autoplay` mean that the option must stay unset.
    // Every field is checked in every case, so a word taken by the wrong option shows up twice:
    // where it landed and where it is missing.
    struct Case {
        std::vector<std::string> args;
        std::string tutorial;
        std::optional<Bot::eMode> autoplay;
        std::string link;
    } const cases[] = {
        {{"--tutorial=cancel"}, "cancel", std::nullopt, ""},
        {{"--tutorial", "cancel"}, "cancel", std::nullopt, ""},
        {{"--tutorial", "--autoplay", "miss"}, "ok", Bot::eMode::Miss, ""},
        {{"--autoplay", "yolkara://launch?uuid=k"}, "", Bot::eMode::Win, "yolkara://launch?uuid=k"},
        {{"--tutorial", "yolkara://launch?uuid=k", "--autoplay"}, "ok", Bot::eMode::Win, "yolkara://launch?uuid=k"},
    };
    for (const Case& c : cases) {
        const Result p = Parse(c.args);
        // Stops at the first command line that is refused, as its fields would say nothing useful.
        ASSERT_TRUE(p.ok) << c.args.back() << ": " << p.error;
        EXPECT_EQ(p.options.Tutorial, c.tutorial) << c.args.back();
        EXPECT_EQ(p.options.Autoplay, c.autoplay) << c.args.back();
        EXPECT_EQ(p.options.LaunchLink, c.link) << c.args.back();
    }
    // "later" is no value of --tutorial, so it is read as a bare argument and fails there for want
    // of the yolkara: scheme.
    const Result wrong = Parse({"--tutorial", "later"});
    EXPECT_FALSE(wrong.ok) << "a word that is neither a value nor a link is refused";
}

TEST(GameCommandLine, HelpListsEveryOption) {
    GameOptions o;
    CommandLine cli("yolkara", "synopsis line");
    yolkara::app::DescribeGameOptions(cli, o);
    // Asking for help counts as a successful parse; HelpRequested is what tells it apart from a
    // normal run.
    ASSERT_TRUE(cli.Parse({"--help"}));
    EXPECT_TRUE(cli.HelpRequested());
    const std::string usage = cli.Usage();
    // Most names are searched together with their value hint, so the two must stand side by side
    // in the text, one space apart.
    for (const char* option : {"--help", "--headless", "--frames N", "--seconds S", "--seed N", "--window WxH",
                               "--item NAME@S", "--then rank|replay|exit"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_NE(usage.find("synopsis line"), std::string::npos);
}

}  // namespace
