/*
 * Answers date and time text requests through one formatter shared by the whole process. shared()
 * builds it on first use from the user's locale and the string table installed at that moment, and
 * every other function here passes its arguments straight on to it. A table installed after that
 * first call is not handed to the formatter, so LocalizedStringTable::install() has to run
 * earlier.
 */
#include "foundation/SVDateUtils.h"

#include "foundation/DateTextFormatter.h"
#include "foundation/LocalizedStringTable.h"

namespace lumoro {

// The temporary shared_ptr from installed() keeps the table alive until the formatter is
// constructed, even if another thread installs a new table meanwhile. With no table installed,
// build() receives a null pointer.
const DateTextFormatter& SVDateUtils::shared() {
    // Built once, even when two threads make the first call together.
    static const DateTextFormatter formatter(
        DateTextLocale::build(DateTextLocale::userLocaleId(), LocalizedStringTable::installed().get()));
    return formatter;
}

std::string SVDateUtils::stringForShortTime(int64_t time) { return shared().stringForShortTime(time); }
std::string SVDateUtils::stringForDialogTime(int64_t time) { return shared().stringForDialogTime(time); }
// The day pointer goes to the formatter unchecked and unchanged, as it does in the full variant
// below.
std::string SVDateUtils::stringForDayOfMonth(int64_t time, int32_t* day) { return shared().stringForDayOfMonth(time, day); }
std::string SVDateUtils::stringForDayOfMonthFull(int64_t time, int32_t* day) {
    return shared().stringForDayOfMonthFull(time, day);
}
std::string SVDateUtils::stringForDayOfWeek(int64_t time) { return shared().stringForDayOfWeek(time); }
std::string SVDateUtils::formateDateStringToDate(int64_t time) { return shared().formateDateStringToDate(time); }
std::string SVDateUtils::stringForDialogRowDate(int64_t time) { return shared().stringForDialogRowDate(time); }
std::string SVDateUtils::stringForMessageListDate(int64_t time) { return shared().stringForMessageListDate(time); }
std::string SVDateUtils::stringForLastSeen(int64_t time) { return shared().stringForLastSeen(time); }
std::string SVDateUtils::stringForLastSeenShort(int64_t time) { return shared().stringForLastSeenShort(time); }
std::string SVDateUtils::stringForRelativeLastSeen(int64_t time) { return shared().stringForRelativeLastSeen(time); }
std::string SVDateUtils::stringForUntil(int64_t time) { return shared().stringForUntil(time); }

// Reads the same fact as dateHas12hFormat(), so the two cannot disagree.
bool SVUse12hDateFormat() { return SVDateUtils::shared().facts().has12hFormat; }
// Calling this at a chosen moment, once the string table is installed, fixes the locale and table
// and moves the cost of the build away from the first date text.
void initializeSVDateUtils() { SVDateUtils::shared(); }
bool dateHas12hFormat() { return SVDateUtils::shared().facts().has12hFormat; }
bool dialogTimeMonthNameFirst() { return SVDateUtils::shared().facts().dialogTimeMonthNameFirst; }
std::string dialogTimeFormat() { return SVDateUtils::shared().facts().dialogTimeFormat; }
std::string monthNameGenShort(int32_t month) { return SVDateUtils::shared().monthNameGenShort(month); }
std::string monthNameGenFull(int32_t month) { return SVDateUtils::shared().monthNameGenFull(month); }
std::string weekdayNameShort(int32_t weekday) { return SVDateUtils::shared().weekdayNameShort(weekday); }
std::string weekdayNameFull(int32_t weekday) { return SVDateUtils::shared().weekdayNameFull(weekday); }

}  // namespace lumoro
