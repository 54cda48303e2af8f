// Local calendar days, in a fixed time zone.
#include "school/auth/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace school {
namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer from getenv. An empty optional
        // marks a variable that was not set, so that TearDown removes it instead of leaving it
        // empty.
        _zone = zone ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "Asia/Seoul", 1);
        // localtime_r need not reread TZ by itself, so each change of the variable is followed by
        // tzset.
        tzset();
    }
    void TearDown() override {
        if (_zone) {
            setenv("TZ", _zone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> _zone;
};

TEST_F(ClockTest, DaysAndWeeksFollowTheLocalCalendar) {
    // 2026-03-01 15:30 UTC is 2026-03-02 00:30 in Seoul, a Monday.
    const int64_t t = 1'772'379'000;
    EXPECT_EQ(LocalDay(t), "2026-03-02");
    EXPECT_EQ(LocalWeekStart(t), "2026-03-02");
    // Six days on is Sunday 8 March, the last day of the same week; the seventh opens the next.
    EXPECT_EQ(LocalWeekStart(t + 6 * 86400), "2026-03-02");
    EXPECT_EQ(LocalWeekStart(t + 7 * 86400), "2026-03-09");
    EXPECT_EQ(LocalDayOffset(t, -2), "2026-02-28");
    // Day 2 + 30 is 32 March, which normalises to 1 April.
    EXPECT_EQ(LocalDayOffset(t, 30), "2026-04-01");
}

}  // namespace
}  // namespace school
