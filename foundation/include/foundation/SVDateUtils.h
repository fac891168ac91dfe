#pragma once
// Process-wide access to the short date and time texts. The locale facts are
// worked out once, on the first call of any operation here, from the user's
// locale and the installed string table; a later change of locale is not
// picked up. After that every operation is lock-free and thread-safe.

#include <cstdint>
#include <string>

namespace lumoro {

class DateTextFormatter;

class SVDateUtils {
public:
    SVDateUtils() = delete;

    static std::string stringForShortTime(int64_t time);
    static std::string stringForDialogTime(int64_t time);
    static std::string stringForDayOfMonth(int64_t time, int32_t* dayOfMonth);
    static std::string stringForDayOfMonthFull(int64_t time, int32_t* dayOfMonth);
    static std::string stringForDayOfWeek(int64_t time);
    static std::string formateDateStringToDate(int64_t time);
    static std::string stringForDialogRowDate(int64_t time);
    static std::string stringForMessageListDate(int64_t time);
    static std::string stringForLastSeen(int64_t time);
    static std::string stringForLastSeenShort(int64_t time);
    static std::string stringForRelativeLastSeen(int64_t time);
    static std::string stringForUntil(int64_t time);

    static const DateTextFormatter& shared();
};

bool SVUse12hDateFormat();
void initializeSVDateUtils();
bool dateHas12hFormat();
bool dialogTimeMonthNameFirst();
std::string dialogTimeFormat();
std::string monthNameGenShort(int32_t month);
std::string monthNameGenFull(int32_t month);
std::string weekdayNameShort(int32_t weekday);
std::string weekdayNameFull(int32_t weekday);

}  // namespace lumoro
