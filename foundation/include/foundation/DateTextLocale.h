#pragma once
// The locale facts behind the short date and time texts: 12- or 24-hour
// clock, month-first or day-first numeric dates, the date separator, and the
// month, weekday and day words of the string table. Worked out once; reading
// them afterwards needs no lock.

#include <array>
#include <memory>
#include <string>

namespace lumoro {

class LocalizedStringTable;

struct DateTextLocale {
    bool has12hFormat = false;
    bool monthFirst = false;
    char separator = '.';
    std::array<std::string, 12> monthNamesGenShort;  // January first
    std::array<std::string, 12> monthNamesGenFull;
    std::array<std::string, 7> weekdayNamesShort;  // Monday first
    std::array<std::string, 7> weekdayNamesFull;
    std::string dialogTimeFormat;  // "{month}" as "%@", "{day}" as "%d"
    bool dialogTimeMonthNameFirst = false;
    std::string today, yesterday, tomorrow, at;

    // Facts for an ICU locale id ("en_US", "de_DE", "sv_SE"); the words come
    // from `table` (null: every word is its key).
    static DateTextLocale build(const std::string& localeId, const LocalizedStringTable* table);
    // The same from an already known clock form and numeric-date pattern
    // (the locale's best pattern for month, day and year, e.g. "M/d/y").
    static DateTextLocale fromPattern(bool has12hFormat, const std::string& monthDayYearPattern,
                                      const LocalizedStringTable* table);

    // The user's locale from the environment (LC_ALL, LC_TIME, LANG).
    static std::string userLocaleId();
};

}  // namespace lumoro
