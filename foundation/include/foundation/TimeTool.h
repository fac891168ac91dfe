#pragma once
// The date beside a service instant message in the message list, in fixed
// Chinese wording ("刚刚", "昨天 23:50", "星期一 14:05", "2026/3/5 14:05"), and
// the timestamp and pattern steps it is built from.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lumoro {

class TimeTool {
public:
    using Date = std::chrono::system_clock::time_point;

    TimeTool() = delete;

    // `now` defaults to the current moment.
    static std::string getTimeStringAutoShort2(Date date, bool mustIncludeTime, std::optional<Date> now = std::nullopt);
    // `date` (none: now) in an ICU date pattern, the user's locale and the
    // process's local time zone.
    static std::string getTimeString(std::optional<Date> date, const std::string& format);
    static double getIOSTimeStamp(Date date);
    static int64_t getIOSTimeStamp_l(Date date);
    static Date getIOSDefaultDate();

    // A message row's creation time in milliseconds as a date.
    static Date dateFromMilliseconds(int64_t milliseconds);
};

}  // namespace lumoro
