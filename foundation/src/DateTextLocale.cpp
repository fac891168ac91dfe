/*
 * Collects the facts DateTextFormatter needs to write dates for one locale. build asks ICU whether
 * the locale's clock shows AM or PM and how it orders month, day and year, then passes both
 * answers to fromPattern, which derives the separator and order and reads the names from the
 * string table. userLocaleId supplies a locale name from the environment. When ICU fails, the
 * result is a 24-hour clock and an empty pattern.
 */
#include "foundation/DateTextLocale.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <memory>

#include "foundation/LocalizedStringTable.h"

namespace lumoro {
namespace {

// Ordered as tm_mon counts, with January at index 0.
constexpr const char* kShortMonthKeys[12] = {
    "Month.ShortJanuary", "Month.ShortFebruary", "Month.ShortMarch",     "Month.ShortApril",
    "Month.ShortMay",     "Month.ShortJune",     "Month.ShortJuly",      "Month.ShortAugust",
    "Month.ShortSeptember", "Month.ShortOctober", "Month.ShortNovember", "Month.ShortDecember"};
constexpr const char* kFullMonthKeys[12] = {
    "Month.GenJanuary", "Month.GenFebruary", "Month.GenMarch",     "Month.GenApril",
    "Month.GenMay",     "Month.GenJune",     "Month.GenJuly",      "Month.GenAugust",
    "Month.GenSeptember", "Month.GenOctober", "Month.GenNovember", "Month.GenDecember"};
// Monday comes first; the formatter shifts its Sunday-based weekday to match.
constexpr const char* kShortWeekdayKeys[7] = {"Weekday.ShortMonday", "Weekday.ShortTuesday", "Weekday.ShortWednesday",
                                              "Weekday.ShortThursday", "Weekday.ShortFriday", "Weekday.ShortSaturday",
                                              "Weekday.ShortSunday"};
constexpr const char* kFullWeekdayKeys[7] = {"Weekday.Monday", "Weekday.Tuesday", "Weekday.Wednesday", "Weekday.Thursday",
                                             "Weekday.Friday", "Weekday.Saturday", "Weekday.Sunday"};

// Moves past the inserted text, so a replacement that contains the searched text is not replaced
// again. The searched text must not be empty.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) text.replace(pos, from.size(), to);
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Whether the locale's medium time of the current moment carries its AM or PM marker.
bool clockUsesDayPeriod(const icu::Locale& locale) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    if (!format) return false;
    // The formatter takes ownership of the zone object.
    format->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString now;
    format->format(icu::Calendar::getNow(), now);
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) return false;
    int32_t count = 0;
    const icu::UnicodeString* periods = symbols.getAmPmStrings(count);
    // Finds a marker by searching the formatted text, as "PM" in "3:05:09 PM". Empty markers are
    // skipped because they say nothing about the clock.
    for (int32_t i = 0; i < count; ++i)
        if (!periods[i].isEmpty() && now.indexOf(periods[i]) >= 0) return true;
    return false;
}

std::string monthDayYearPattern(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return {};
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MdY"), status);
    return U_FAILURE(status) ? std::string() : utf8(pattern);
}

}  // namespace

DateTextLocale DateTextLocale::fromPattern(bool has12hFormat, const std::string& pattern, const LocalizedStringTable* table) {
    DateTextLocale facts;
    facts.has12hFormat = has12hFormat;
    // The order of this list decides, not the position in the pattern. With none of the three
    // present, the separator keeps its default.
    for (char candidate : {'.', '/', '-'}) {
        if (pattern.find(candidate) != std::string::npos) {
            facts.separator = candidate;
            break;
        }
    }
    // "M/d/Y" and "MM/dd/Y" both contain "M/d" and count as month first; "d.M.Y" does not contain
    // "M.d". The year's place is not looked at.
    facts.monthFirst = pattern.find(std::string{'M', facts.separator, 'd'}) != std::string::npos;
    auto look = [table](const char* key) { return LocalizedStringTable::lookup(table, key); };
    for (size_t i = 0; i < 12; ++i) {
        facts.monthNamesGenShort[i] = look(kShortMonthKeys[i]);
        facts.monthNamesGenFull[i] = look(kFullMonthKeys[i]);
    }
    for (size_t i = 0; i < 7; ++i) {
        facts.weekdayNamesShort[i] = look(kShortWeekdayKeys[i]);
        facts.weekdayNamesFull[i] = look(kFullWeekdayKeys[i]);
    }
    std::string dialog = look("Date.DialogDateFormat");
    // Must be read before the replacement below removes "{month}" from the text.
    facts.dialogTimeMonthNameFirst = dialog.rfind("{month}", 0) == 0;
    replaceAll(dialog, "{month}", "%@");
    replaceAll(dialog, "{day}", "%d");
    facts.dialogTimeFormat = dialog;
    facts.today = look("Time.today");
    facts.yesterday = look("Time.yesterday");
    facts.tomorrow = look("Time.tomorrow");
    facts.at = look("Time.at");
    return facts;
}

DateTextLocale DateTextLocale::build(const std::string& localeId, const LocalizedStringTable* table) {
    icu::Locale locale = icu::Locale::createCanonical(localeId.c_str());
    return fromPattern(clockUsesDayPeriod(locale), monthDayYearPattern(locale), table);
}

std::string DateTextLocale::userLocaleId() {
    // Follows the POSIX precedence, and an empty variable counts as unset.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string id(value);
        // Drops the encoding and modifier: "de_DE.UTF-8" becomes "de_DE", and "C.UTF-8" becomes
        // "C", which is caught next.
        id = id.substr(0, id.find_first_of(".@"));
        if (id == "C" || id == "POSIX") return "en_US_POSIX";
        return id;
    }
    return "en_US_POSIX";
}

}  // namespace lumoro
