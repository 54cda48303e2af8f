// The command-line parser itself: options of several values and positional words.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using yolkara::app::CommandLine;

// Drives the parser through Parse, with callbacks that copy what they receive into local
// variables. The first call shows that --stage takes exactly three words and leaves the fourth to
// the positional entry; the second runs out of words after two.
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
