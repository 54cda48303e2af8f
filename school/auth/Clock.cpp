// Wall clock and local calendar days.
#include "school/auth/Clock.h"

#include <chrono>
#include <ctime>

namespace school {

int64_t SystemClock::Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

// localtime_r fills the caller's own buffer, so threads that convert times at once share no static
// result.
std::tm LocalTime(int64_t unixTime) {
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string DayText(std::tm day) {
    // mktime normalises a day pushed past the month's end.
    day.tm_hour = 12;
    // With -1, mktime works out itself whether daylight saving holds on the new day. Together with
    // the noon hour, this keeps a clock change from tipping the result into a neighbouring date.
    day.tm_isdst = -1;
    std::mktime(&day);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}

}  // namespace

std::string LocalDay(int64_t unixTime) {
    return DayText(LocalTime(unixTime));
}

std::string LocalDayOffset(int64_t unixTime, int32_t days) {
    std::tm local = LocalTime(unixTime);
    // The day of the month may leave its range here: 2 March less 2 gives day 0, which DayText
    // turns into 28 February in 2026.
    local.tm_mday += days;
    return DayText(local);
}

std::string LocalWeekStart(int64_t unixTime) {
    const std::tm local = LocalTime(unixTime);
    // tm_wday counts from Sunday as 0, so Monday gives (1 + 6) % 7 = 0 and Sunday (0 + 6) % 7 = 6.
    const int32_t sinceMonday = (local.tm_wday + 6) % 7;
    return LocalDayOffset(unixTime, -sinceMonday);
}

}  // namespace school
