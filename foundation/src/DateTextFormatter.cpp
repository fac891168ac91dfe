/*
 * Turns Unix times into the short date and time texts a chat program shows. A time is split into
 * local calendar fields, compared with the current moment by calendar day, and written as a clock
 * time, a day name or digits. Separator, field order, names and day words come from the
 * DateTextLocale given at construction, while relative phrases are looked up by key in the string
 * table. The public methods keep nothing between calls; their results depend on the host's time
 * zone and on the injected clock.
 */
#include "foundation/DateTextFormatter.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string_view>
#include <cstdio>

#include "foundation/LocalizedStringTable.h"

namespace lumoro {
namespace {

// Larger values are taken as milliseconds and divided by 1000: 1700000000000 becomes 1700000000,
// while 1700000000 is left alone.
constexpr int64_t kMillisecondsThreshold = 999999999999;

// localtime_r fills the caller's own struct, so concurrent calls do not share a buffer as they
// would with localtime.
std::tm breakDown(int64_t time) {
    std::tm fields{};
    std::time_t t = static_cast<std::time_t>(time);
    localtime_r(&t, &fields);
    return fields;
}

// Day offset of `time` from today when both lie in the same calendar year.
struct DayRelation {
    bool sameYear = false;
    // Stays 0 when the years differ, so sameYear must be tested before a 0 is read as today.
    int offset = 0;
};

// Subtracts days of the year, so 5 March seen from 7 March gives -2. Across New Year no offset is
// made: 31 December seen on 1 January is another year, not yesterday.
DayRelation relate(const std::tm& time, const std::tm& now) {
    DayRelation relation;
    relation.sameYear = time.tm_year == now.tm_year;
    if (relation.sameYear) relation.offset = time.tm_yday - now.tm_yday;
    return relation;
}

// snprintf cuts the text at 255 characters. The pattern must be a literal of this code that fits
// the arguments.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// Fills a string-table pattern that holds one integer placeholder. The
// pattern is a resource, so it is filled by substitution, never handed to
// printf: a stray "%@" or "%s" in a translation cannot read past the argument.
std::string fillIntegerPattern(const std::string& pattern, long value) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        // Skipping the second sign keeps it from opening a placeholder of its own.
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Passes over position, width and length marks, so "%1$ld min" with 5 gives "5 min".
        size_t j = i + 1;
        while (j < pattern.size() && (isdigit(static_cast<unsigned char>(pattern[j])) || pattern[j] == '$')) ++j;
        while (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'h' || pattern[j] == 'q')) ++j;
        if (j < pattern.size() && std::string_view("diu@").find(pattern[j]) != std::string_view::npos) {
            // A further placeholder is dropped rather than filled a second time.
            if (!filled) out += std::to_string(value);
            filled = true;
            i = j;
            continue;
        }
        // An unknown placeholder such as "%s" is copied as plain text.
        out += pattern[i];
    }
    return out;
}

// Fills the dialog pattern by its placeholders, whatever their order.
std::string fillDialogPattern(const std::string& pattern, const std::string& month, int day) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            char kind = pattern[i + 1];
            // Just the bare forms are filled: "%d %@" with March and 5 gives "5 March", while
            // "%1$@" would stay as text.
            if (kind == '@') { out += month; ++i; continue; }
            if (kind == 'd') { out += std::to_string(day); ++i; continue; }
            if (kind == '%') { out += '%'; ++i; continue; }
        }
        out += pattern[i];
    }
    return out;
}

// `value` as printf's "%0<width>d" writes it: the sign, then zeros to the width.
void appendPadded(std::string& out, int value, int width) {
    // Widening before the negation keeps the smallest int from overflowing.
    const std::string digits = std::to_string(value < 0 ? -int64_t(value) : int64_t(value));
    int used = int(digits.size());
    if (value < 0) {
        out += '-';
        // The sign counts towards the width, so at width 2 the value -1 gives "-1" and 7 gives
        // "07".
        ++used;
    }
    for (; used < width; ++used) out += '0';
    out += digits;
}

// The day as digits ("%d.%02d.%02d", or month first "%d/%d/%02d"), from a
// time already broken down; a list of dates formats one per row.
std::string numericDateOf(const std::tm& t, const DateTextLocale& facts) {
    std::string out;
    out.reserve(12);
    // 5 March 2024 gives "3/5/24" with month first and '/', and "5.03.24" with day first and '.'.
    appendPadded(out, facts.monthFirst ? t.tm_mon + 1 : t.tm_mday, 1);
    out += facts.separator;
    appendPadded(out, facts.monthFirst ? t.tm_mday : t.tm_mon + 1, facts.monthFirst ? 1 : 2);
    out += facts.separator;
    appendPadded(out, t.tm_year + 1900 - 2000, 2);
    return out;
}

}  // namespace

DateTextFormatter::DateTextFormatter(DateTextLocale facts, Clock now, std::shared_ptr<const LocalizedStringTable> table)
    : facts_(std::move(facts)), now_(std::move(now)), table_(std::move(table)) {}

// An empty clock function falls back to the system time.
int64_t DateTextFormatter::now() const { return now_ ? now_() : static_cast<int64_t>(std::time(nullptr)); }

std::string DateTextFormatter::localized(const std::string& key) const {
    return table_ ? LocalizedStringTable::lookup(table_.get(), key) : LocalizedStringTable::lookup(key);
}

std::string DateTextFormatter::clock(int hour, int minute) const {
    if (!facts_.has12hFormat) return format("%02d:%02d", hour, minute);
    // Hours 0 and 12 are both shown as 12: 0:05 is "12:05 AM", 12:05 is "12:05 PM" and 13:05 is
    // "1:05 PM".
    if (hour >= 12) return format("%d:%02d PM", hour == 12 ? 12 : hour - 12, minute);
    return format("%d:%02d AM", hour == 0 ? 12 : hour, minute);
}

std::string DateTextFormatter::numericDate(int64_t time) const { return numericDateOf(breakDown(time), facts_); }

const std::string& DateTextFormatter::monthNameGenShort(int32_t month) const {
    // Months count from 0; a value outside the range gets January or December. The reference lives
    // no longer than the formatter.
    return facts_.monthNamesGenShort[static_cast<size_t>(std::clamp(month, 0, 11))];
}

const std::string& DateTextFormatter::monthNameGenFull(int32_t month) const {
    return facts_.monthNamesGenFull[static_cast<size_t>(std::clamp(month, 0, 11))];
}

const std::string& DateTextFormatter::weekdayNameShort(int32_t weekday) const {
    int32_t day = std::clamp(weekday, 0, 6);
    // The argument counts from Sunday as 0, like tm_wday, but the table starts at Monday: 0 maps
    // to index 6 and 1 to index 0.
    return facts_.weekdayNamesShort[static_cast<size_t>(day == 0 ? 6 : day - 1)];
}

const std::string& DateTextFormatter::weekdayNameFull(int32_t weekday) const {
    int32_t day = std::clamp(weekday, 0, 6);
    return facts_.weekdayNamesFull[static_cast<size_t>(day == 0 ? 6 : day - 1)];
}

std::string DateTextFormatter::stringForShortTime(int64_t time) const {
    std::tm t = breakDown(time);
    return clock(t.tm_hour, t.tm_min);
}

std::string DateTextFormatter::stringForDialogTime(int64_t time) const {
    std::tm t = breakDown(time);
    return fillDialogPattern(facts_.dialogTimeFormat, monthNameGenFull(t.tm_mon), t.tm_mday);
}

std::string DateTextFormatter::stringForDayOfMonth(int64_t time, int32_t* dayOfMonth) const {
    std::tm t = breakDown(time);
    // The out parameter is optional; null skips it.
    if (dayOfMonth) *dayOfMonth = t.tm_mday;
    const std::string& name = monthNameGenShort(t.tm_mon);
    return facts_.dialogTimeMonthNameFirst ? name + " " + std::to_string(t.tm_mday) : std::to_string(t.tm_mday) + " " + name;
}

std::string DateTextFormatter::stringForDayOfMonthFull(int64_t time, int32_t* dayOfMonth) const {
    std::tm t = breakDown(time);
    if (dayOfMonth) *dayOfMonth = t.tm_mday;
    const std::string& name = monthNameGenFull(t.tm_mon);
    return facts_.dialogTimeMonthNameFirst ? name + " " + std::to_string(t.tm_mday) : std::to_string(t.tm_mday) + " " + name;
}

std::string DateTextFormatter::stringForDayOfWeek(int64_t time) const { return weekdayNameFull(breakDown(time).tm_wday); }

std::string DateTextFormatter::formateDateStringToDate(int64_t time) const {
    if (time > kMillisecondsThreshold) time /= 1000;
    std::tm t = breakDown(time);
    return format("%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string DateTextFormatter::stringForDialogRowDate(int64_t time) const {
    // The division has to come before the comparison with today. formateDateStringToDate tests the
    // result again and leaves seconds unchanged.
    if (time > kMillisecondsThreshold) time /= 1000;
    const std::tm t = breakDown(time);
    const DayRelation relation = relate(t, breakDown(now()));
    if (relation.sameYear && relation.offset == 0) return clock(t.tm_hour, t.tm_min);
    return formateDateStringToDate(time);
}

std::string DateTextFormatter::stringForMessageListDate(int64_t time) const {
    std::tm t = breakDown(time);
    DayRelation relation = relate(t, breakDown(now()));
    if (!relation.sameYear) return numericDateOf(t, facts_);
    if (relation.offset == 0) return clock(t.tm_hour, t.tm_min);
    // Stops at six days back, because a day seven back would carry today's weekday name. Later
    // days of this year fall through to digits.
    if (relation.offset >= -6 && relation.offset <= -1) return weekdayNameShort(t.tm_wday);
    return numericDateOf(t, facts_);
}

std::string DateTextFormatter::stringForLastSeen(int64_t time) const {
    std::tm t = breakDown(time);
    DayRelation relation = relate(t, breakDown(now()));
    if (!relation.sameYear || (relation.offset != 0 && relation.offset != -1)) return numericDate(time);
    const std::string& day = relation.offset == 0 ? facts_.today : facts_.yesterday;
    return day + " " + facts_.at + " " + clock(t.tm_hour, t.tm_min);
}

// The caller decides whether it was yesterday; the flag is not checked against the clock.
std::string DateTextFormatter::shortLastSeen(int64_t time, bool yesterday) const {
    std::tm t = breakDown(time);
    std::string prefix = yesterday ? facts_.yesterday + " " : std::string();
    return prefix + facts_.at + " " + clock(t.tm_hour, t.tm_min);
}

std::string DateTextFormatter::stringForLastSeenShort(int64_t time) const {
    DayRelation relation = relate(breakDown(time), breakDown(now()));
    if (!relation.sameYear || (relation.offset != 0 && relation.offset != -1)) return numericDate(time);
    return shortLastSeen(time, relation.offset == -1);
}

std::string DateTextFormatter::stringForRelativeLastSeen(int64_t time) const {
    int64_t current = now();
    DayRelation relation = relate(breakDown(time), breakDown(current));
    if (!relation.sameYear) return numericDate(time);
    // Negative for a time later today, which then ends up as "just now" below.
    int64_t elapsed = current - time;
    int64_t minutes = elapsed / 60;
    int64_t hours = elapsed / 3600;
    // More than 23 hours within one calendar day is possible when clocks are set back and the day
    // lasts 25 hours.
    if (relation.offset != 0 || hours > 23) {
        if (relation.offset == 0 || relation.offset == -1) return shortLastSeen(time, relation.offset == -1);
        return numericDate(time);
    }
    if (minutes < 1) return localized("Time.justnow");
    if (minutes < 60) return fillIntegerPattern(localized(minutes == 1 ? "Time.agoMinute" : "Time.agoMinutes"), minutes);
    // Whole hours, rounded down: 7260 seconds are 121 minutes and show as 2 hours.
    return fillIntegerPattern(localized(hours == 1 ? "Time.agoHour" : "Time.agoHours"), hours);
}

std::string DateTextFormatter::stringForUntil(int64_t time) const {
    std::tm t = breakDown(time);
    DayRelation relation = relate(t, breakDown(now()));
    // Looks forward, unlike the last-seen texts: offset 1 is tomorrow, and a past day gets digits.
    if (!relation.sameYear || (relation.offset != 0 && relation.offset != 1)) return numericDate(time);
    const std::string& day = relation.offset == 0 ? facts_.today : facts_.tomorrow;
    return day + ", " + clock(t.tm_hour, t.tm_min);
}

}  // namespace lumoro
