/*
 * Checks the short date wording of message lists and the conversions between dates, millisecond
 * stamps and patterned text. Both tests fix the time zone first, because local calendar days and
 * hours decide the results. The wording test also passes its own current time, so its rows do not
 * depend on the clock.
 */
#include <gtest/gtest.h>

#include "LocalClock.h"
#include "foundation/TimeTool.h"

using namespace lumoro;
using foundation_test::localTime;
using foundation_test::ScopedTimeZone;

namespace {

TimeTool::Date dateAt(int64_t seconds) { return TimeTool::Date(std::chrono::seconds(seconds)); }

struct TimeToolCase {
    const char* what;
    int64_t time;
    bool withTime;
    const char* expected;
};

}  // namespace

TEST(TimeToolTest, MessageListDateInChineseWording) {
    ScopedTimeZone zone("Asia/Shanghai");
    // Thursday 12 March 2026, 14:05:30.
    int64_t now = localTime(2026, 3, 12, 14, 5, 30);
    // Seven days back, the age in whole hours decides: 14:00 is 168 hours ago and keeps its
    // weekday, 13:00 is 169 and gets the full date. A time later today reads as just now, and one
    // later this year gets a weekday.
    const TimeToolCase cases[] = {
        {"this minute", now - 30, true, "刚刚"},
        {"61 s ago", now - 61, true, "14:04"},
        {"later today", now + 3600, true, "刚刚"},
        {"yesterday", localTime(2026, 3, 11, 23, 50), true, "昨天 23:50"},
        {"yesterday, no time", localTime(2026, 3, 11, 23, 50), false, "昨天"},
        {"two days back", localTime(2026, 3, 10, 10, 0), true, "前天 10:00"},
        {"two days back, no time", localTime(2026, 3, 10, 10, 0), false, "前天"},
        {"three days back", localTime(2026, 3, 9, 9, 0), true, "星期一 09:00"},
        {"seven days back, later clock", localTime(2026, 3, 5, 16, 0), true, "星期四 16:00"},
        {"seven days back, 168 h", localTime(2026, 3, 5, 14, 0), true, "星期四 14:00"},
        {"seven days back, 169 h", localTime(2026, 3, 5, 13, 0), true, "2026/3/5 13:00"},
        {"later this year", localTime(2026, 3, 20, 10, 0), true, "星期五 10:00"},
        {"years before 2000", localTime(1998, 7, 1, 8, 9), false, "1998/7/1"},
    };
    for (const TimeToolCase& c : cases)
        EXPECT_EQ(TimeTool::getTimeStringAutoShort2(dateAt(c.time), c.withTime, dateAt(now)), c.expected) << c.what;

    // The day before lies in another year, so it gets the full date instead of the word for
    // yesterday.
    int64_t newYear = localTime(2026, 1, 1, 10, 0);
    EXPECT_EQ(TimeTool::getTimeStringAutoShort2(dateAt(localTime(2025, 12, 31, 14, 5)), true, dateAt(newYear)),
              "2025/12/31 14:05");
}

TEST(TimeToolTest, TimestampsAndPatterns) {
    ScopedTimeZone zone("UTC");
    using std::chrono::milliseconds;
    TimeTool::Date date = TimeTool::dateFromMilliseconds(1900);
    EXPECT_DOUBLE_EQ(TimeTool::getIOSTimeStamp(date), 1.9);
    EXPECT_EQ(TimeTool::getIOSTimeStamp_l(date), 1);
    // Negative stamps are cut toward zero: -1.5 s gives -1, not -2.
    EXPECT_EQ(TimeTool::getIOSTimeStamp_l(TimeTool::dateFromMilliseconds(-1500)), -1);
    EXPECT_EQ(TimeTool::getTimeString(TimeTool::dateFromMilliseconds(1772719500000), "yyyy/M/d HH:mm"), "2026/3/5 14:05");
    std::time_t now = std::time(nullptr);
    std::tm fields{};
    gmtime_r(&now, &fields);
    // A missing date stands for the current time. gmtime_r fits the UTC zone set above, and
    // tm_year counts from 1900.
    EXPECT_EQ(TimeTool::getTimeString(std::nullopt, "yyyy"), std::to_string(fields.tm_year + 1900));
}
