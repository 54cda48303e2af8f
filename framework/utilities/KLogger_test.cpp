// The logger: composite formatting, colour tags, the flag forms and the level of each line.
#include "framework/utilities/KLogger.h"

#include <gtest/gtest.h>

#include "tests/support/World.h"

namespace K7v {
namespace {

// Checks the exact text that FormatText builds, and the order and level of the lines that the
// writing calls send to the engine log. The sample enumeration has a name table beside it, found
// by argument-dependent lookup, so its values print by member name. The log tests create a
// LogCapture before writing and read the lines back from it.
enum class eSample : int32_t { Alpha = 0, Beta = 1 };
const KEnumInfo& EnumInfo(eSample) {
    static const KEnumInfo info("eSample", {{"Alpha", 0}, {"Beta", 1}});
    return info;
}

TEST(KLogger, CompositeFormatting) {
    struct Case {
        std::string Expected;
        std::string Actual;
    };
    // The float case must print "0.1", which fails if the value is widened to double before its
    // text is made.
    const Case cases[] = {
        {"a7", KLogger::FormatText("a{0}", 7)},
        {"2-1-2", KLogger::FormatText("{1}-{0}-{1}", 1, 2)},
        {"{0} {x}", KLogger::FormatText("{{0}} {x}")},
        {"[  5][5  ]", KLogger::FormatText("[{0,3}][{0,-3}]", 5)},
        {"3.14 007 1,234.50", KLogger::FormatText("{0:F2} {1:D3} {2:N2}", 3.14159, 7, 1234.5)},
        {"0.1 True Beta x ×", KLogger::FormatText("{0} {1} {2} {3} {4}", 0.1f, true, eSample::Beta, 'x', u'\u00D7')},
        {"3학년 {5}", KLogger::FormatText("{0}학년 {5}", 3)},  // a hole without an argument stays
        {"open {0", KLogger::FormatText("open {0", 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Actual, c.Expected);
}

TEST(KLogger, LinesGoToTheEngineLogAtTheirLevel) {
    yktest::LogCapture log;
    KLogger::Write("info {0}", 1);
    KLogger::WriteFormat("format {0}", 2);
    KLogger::WriteWarning("warn {0}", 3);
    KLogger::WriteError("error {0}", "x");
    // A leading bool selects the flag overload, and false writes nothing. Two of the eight calls
    // are silent, hence six lines.
    KLogger::Write(false, "hidden {0}", 4);
    KLogger::WriteError(false, "hidden");
    KLogger::WriteWarning(true, "shown {0}", 5);
    // The second text is an argument that no hole uses, so it is dropped.
    KLogger::Write("plain text", "no holes");
    // ASSERT ends the test here on a wrong count, before the indexing below can run past the end.
    ASSERT_EQ(log.Lines().size(), 6u);
    EXPECT_EQ(log.Lines()[0].second, "info 1");
    EXPECT_EQ(log.Lines()[1].second, "format 2");
    EXPECT_EQ(log.Lines()[2], std::make_pair(engine::LogLevel::Warning, std::string("warn 3")));
    EXPECT_EQ(log.Lines()[3], std::make_pair(engine::LogLevel::Error, std::string("error x")));
    EXPECT_EQ(log.Lines()[4], std::make_pair(engine::LogLevel::Warning, std::string("shown 5")));
    EXPECT_EQ(log.Lines()[5].second, "plain text");
    EXPECT_FALSE(log.Contains("hidden"));
}

TEST(KLogger, ColorWriteWrapsTheFormatInItsTag) {
    yktest::LogCapture log;
    KLogger::ColorWrite(eLogColor::CYAN, "a{0}", 7);
    // Square brackets are plain text to the formatter. The tag is added before the holes are
    // filled, so the arguments end up inside it.
    KLogger::ColorWrite(eLogColor::BLUE, "[Excel]Load [{0}]-{1}Rows", "Grade3", 60);
    KLogger::ColorWrite(eLogColor::BLACK, "b");
    KLogger::ColorWrite(eLogColor::CLEAR, "c");
    // WHITE has no tag, yet its holes are still filled.
    KLogger::ColorWrite(eLogColor::WHITE, "no tag {0}", 1);
    ASSERT_EQ(log.Lines().size(), 5u);
    EXPECT_EQ(log.Lines()[0], std::make_pair(engine::LogLevel::Info, std::string("<color=cyan>a7</color>")));
    EXPECT_EQ(log.Lines()[1].second, "<color=blue>[Excel]Load [Grade3]-60Rows</color>");
    EXPECT_EQ(log.Lines()[2].second, "<color=black>b</color>");
    EXPECT_EQ(log.Lines()[3].second, "<color=clear>c</color>");
    EXPECT_EQ(log.Lines()[4].second, "no tag 1");
}

}  // namespace
}  // namespace K7v
