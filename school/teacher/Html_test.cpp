// Escaping, CSV cells, day arithmetic and the minutes chart.
#include "school/teacher/Html.h"

#include <gtest/gtest.h>

namespace school::teacher {
namespace {

// Pins down the exact output of the text helpers through tables of input and expected pairs, and
// the chart through the attributes that must appear in its SVG. The cases are independent and
// share no state, and a failed row prints its input.
TEST(Html, EscapeLeavesNoMarkupAndKeepsKorean) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"김하늘", "김하늘"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x"},
        {"A & B", "A &amp; B"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Escape(c.In), c.Out) << c.In;
}

// A formula sign counts only in first place, so a=b stays bare. When both rules apply, the
// apostrophe goes inside the quotes and the inner quotes are doubled.
TEST(Html, CsvCellsAreQuotedAndFormulasNeutralised) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"김하늘", "김하늘"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+1", "'+1"},
        {"-3", "'-3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"남,누리", "\"남,누리\""},
        {"two\nlines", "\"two\nlines\""},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvCell(c.In), c.Out) << c.In;
}

// 2028 is a leap year and 2026 is not, so both ends of February are covered, as are a negative and
// a zero step.
TEST(Html, DaysMoveAcrossMonthsYearsAndLeapDays) {
    EXPECT_EQ(AddDays("2026-01-31", 1), "2026-02-01");
    EXPECT_EQ(AddDays("2026-12-31", 1), "2027-01-01");
    EXPECT_EQ(AddDays("2028-02-28", 1), "2028-02-29");
    EXPECT_EQ(AddDays("2026-03-01", -1), "2026-02-28");
    EXPECT_EQ(AddDays("2026-03-10", 0), "2026-03-10");
}

TEST(Html, TheChartHasABarForEveryDayWithItsMinutes) {
    const std::string svg = MinutesChart({{"2026-02-27", 12}, {"2026-03-02", 3}}, "2026-02-26", 5);
    EXPECT_TRUE(svg.starts_with("<svg"));
    // The summary adds the days up: 12 + 3 = 15.
    EXPECT_NE(svg.find("모두 15분"), std::string::npos);
    for (const char* bar : {"data-day=\"2026-02-26\" data-minutes=\"0\"", "data-day=\"2026-02-27\" data-minutes=\"12\"",
                            "data-day=\"2026-02-28\" data-minutes=\"0\"", "data-day=\"2026-03-01\" data-minutes=\"0\"",
                            "data-day=\"2026-03-02\" data-minutes=\"3\""}) {
        EXPECT_NE(svg.find(bar), std::string::npos) << bar;
    }
    // Five days from 26 February end on 2 March, so the next day must not appear.
    EXPECT_EQ(svg.find("2026-03-03"), std::string::npos);
}

}  // namespace
}  // namespace school::teacher
