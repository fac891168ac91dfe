/*
 * Converts time points to and from epoch numbers and formats them as text in the host's time zone,
 * with a short Chinese form for recent dates. The short form breaks both moments into local
 * calendar fields and takes the first case that fits, so the order of its tests matters.
 */
#include "foundation/TimeTool.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <ctime>

#include "foundation/DateTextLocale.h"

namespace lumoro {
namespace {

constexpr const char* kJustNow = "刚刚";
// Indexed by tm_wday, which counts from Sunday as 0, so the order must stay.
constexpr const char* kWeekdays[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
constexpr int64_t kOneDay = 86400;
constexpr int64_t kTwoDays = 172800;
constexpr int64_t kWeekdayWindowHours = 168;
constexpr int64_t kJustNowSeconds = 60;

std::tm breakDown(TimeTool::Date date) {
    std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

bool sameMonthAndDay(const std::tm& a, const std::tm& b) { return a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday; }

}  // namespace

double TimeTool::getIOSTimeStamp(Date date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

// Truncates toward zero: 12.9 gives 12 and -0.5 gives 0.
int64_t TimeTool::getIOSTimeStamp_l(Date date) { return static_cast<int64_t>(std::trunc(getIOSTimeStamp(date))); }

TimeTool::Date TimeTool::getIOSDefaultDate() { return std::chrono::system_clock::now(); }

TimeTool::Date TimeTool::dateFromMilliseconds(int64_t milliseconds) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::milliseconds(milliseconds)));
}

std::string TimeTool::getTimeString(std::optional<Date> date, const std::string& format) {
    Date moment = date.value_or(getIOSDefaultDate());
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::createCanonical(DateTextLocale::userLocaleId().c_str());
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(format), locale, status);
    // A pattern or locale that ICU refuses gives an empty string.
    if (U_FAILURE(status)) return {};
    // The host zone is read at each call, as the POSIX breakdown does, so a
    // change of TZ is followed.
    formatter.adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, hence the factor on the seconds.
    formatter.format(static_cast<UDate>(getIOSTimeStamp(moment) * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string TimeTool::getTimeStringAutoShort2(Date date, bool mustIncludeTime, std::optional<Date> nowGiven) {
    Date now = nowGiven.value_or(getIOSDefaultDate());
    std::tm d = breakDown(date);
    std::tm n = breakDown(now);
    std::string suffix = mustIncludeTime ? getTimeString(date, " HH:mm") : std::string();
    // Tested first, since sameMonthAndDay ignores the year. It also means that 31 December seen on
    // 1 January prints as a full date.
    if (d.tm_year != n.tm_year) return getTimeString(date, "yyyy/M/d") + suffix;
    int64_t elapsed = getIOSTimeStamp_l(now) - getIOSTimeStamp_l(date);
    // The suffix is left out here because the text is already a time. A moment later today has a
    // negative elapsed value and also reads as just now.
    if (sameMonthAndDay(d, n)) return elapsed >= kJustNowSeconds ? getTimeString(date, "HH:mm") : kJustNow;
    // Compares calendar days, not elapsed hours: 23:00 seen at 01:00 the next morning is
    // yesterday, though only two hours have passed.
    if (sameMonthAndDay(d, breakDown(now - std::chrono::seconds(kOneDay)))) return "昨天" + suffix;
    if (sameMonthAndDay(d, breakDown(now - std::chrono::seconds(kTwoDays)))) return "前天" + suffix;
    // Whole hours, so 168 h 59 min counts as 168 and still gets a weekday name, while 169 h gets
    // the full date.
    int64_t hours = elapsed / 3600;
    if (hours > kWeekdayWindowHours) return getTimeString(date, "yyyy/M/d") + suffix;
    return kWeekdays[d.tm_wday] + suffix;
}

}  // namespace lumoro
