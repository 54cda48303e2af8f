// The game's command line: values, errors a user would make, and the help text.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include "app/GameOptions.h"

namespace {

using yolkara::app::CommandLine;
using yolkara::app::GameOptions;

struct Parsed {
    bool ok;
    std::string error;
    GameOptions options;
    bool help;
};

Parsed Parse(std::vector<std::string> args) {
    Parsed p{};
    CommandLine cli("yolkara", "test");
    yolkara::app::DescribeGameOptions(cli, p.options);
    p.ok = cli.Parse(args);
    p.error = cli.Error();
    p.help = cli.HelpRequested();
    return p;
}

TEST(GameCommandLine, ReadsValuesInBothForms) {
    Parsed p = Parse({"--headless", "--frames", "120", "--seed=42", "--window", "1024x768"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.Headless);
    EXPECT_EQ(p.options.Frames, 120);
    EXPECT_EQ(p.options.Seed, 42u);
    EXPECT_EQ(p.options.WindowWidth, 1024);
    EXPECT_EQ(p.options.WindowHeight, 768);
    EXPECT_FALSE(p.options.Seconds.has_value());
}

struct BadCase {
    std::vector<std::string> args;
    std::string errorPart;
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, AreRefusedWithAMessageNamingTheProblem) {
    Parsed p = Parse(GetParam().args);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find(GetParam().errorPart), std::string::npos) << p.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArguments,
                         ::testing::Values(BadCase{{"--frames"}, "needs a value"},
                                           BadCase{{"--frames", "ten"}, "not a whole number"},
                                           BadCase{{"--frames", "-5"}, "out of range"},
                                           BadCase{{"--seconds", "1e400"}, "not a number"},
                                           BadCase{{"--headless=yes"}, "takes no value"},
                                           BadCase{{"--window", "1024"}, "WIDTHxHEIGHT"},
                                           BadCase{{"--speed", "2"}, "unknown option --speed"},
                                           BadCase{{"stray"}, "unexpected argument 'stray'"}));

TEST(GameCommandLine, HelpListsEveryOption) {
    GameOptions o;
    CommandLine cli("yolkara", "synopsis line");
    yolkara::app::DescribeGameOptions(cli, o);
    ASSERT_TRUE(cli.Parse({"--help"}));
    EXPECT_TRUE(cli.HelpRequested());
    const std::string usage = cli.Usage();
    for (const char* option : {"--help", "--headless", "--frames N", "--seconds S", "--seed N", "--window WxH"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_NE(usage.find("synopsis line"), std::string::npos);
}

TEST(CommandLineParser, MultiValueAndPositional) {
    std::vector<std::string> got;
    std::string link;
    CommandLine cli("tool", "");
    cli.Multi("stage", {"GRADE", "STAGE", "SUBSTAGE"}, "", [&](const std::vector<std::string>& v) {
        got = v;
        return std::string();
    });
    cli.Positional("LINK", "", [&](const std::string& v) {
        link = v;
        return std::string();
    });
    ASSERT_TRUE(cli.Parse({"--stage", "3", "1", "2", "yolkara://start?uuid=x"}));
    EXPECT_EQ(got, (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_EQ(link, "yolkara://start?uuid=x");
    EXPECT_FALSE(cli.Parse({"--stage", "3", "1"}));
    EXPECT_NE(cli.Error().find("needs 3 values"), std::string::npos);
}

}  // namespace
