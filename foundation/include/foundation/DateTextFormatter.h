#pragma once
// Short date and time texts of the chat screens for one set of locale facts:
// message-list dates, day headers, last-seen lines and dialog-list dates.
// Times are whole seconds since 1970, broken down in the process's local time
// zone at the moment of the call. The clock is injectable so the texts can be
// checked against a fixed "now".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/DateTextLocale.h"

namespace lumoro {

class LocalizedStringTable;

class DateTextFormatter {
public:
    using Clock = std::function<int64_t()>;

    // `table` serves the relative last-seen words, looked up at each call
    // (null: the installed table).
    explicit DateTextFormatter(DateTextLocale facts, Clock now = {},
                               std::shared_ptr<const LocalizedStringTable> table = {});

    const DateTextLocale& facts() const { return facts_; }

    std::string stringForShortTime(int64_t time) const;
    std::string stringForDialogTime(int64_t time) const;
    std::string stringForDayOfMonth(int64_t time, int32_t* dayOfMonth) const;
    std::string stringForDayOfMonthFull(int64_t time, int32_t* dayOfMonth) const;
    std::string stringForDayOfWeek(int64_t time) const;
    // Seconds, or milliseconds when above 999999999999; "yyyy/MM/dd".
    std::string formateDateStringToDate(int64_t time) const;
    // A dialog row's date: the clock time for today, else the numeric date
    // of formateDateStringToDate (milliseconds taken as such).
    std::string stringForDialogRowDate(int64_t time) const;
    std::string stringForMessageListDate(int64_t time) const;
    std::string stringForLastSeen(int64_t time) const;
    std::string stringForLastSeenShort(int64_t time) const;
    std::string stringForRelativeLastSeen(int64_t time) const;
    std::string stringForUntil(int64_t time) const;

    // Index clamped to 0..11; weekday 0 is Sunday, clamped to 0..6.
    const std::string& monthNameGenShort(int32_t month) const;
    const std::string& monthNameGenFull(int32_t month) const;
    const std::string& weekdayNameShort(int32_t weekday) const;
    const std::string& weekdayNameFull(int32_t weekday) const;

private:
    int64_t now() const;
    std::string clock(int hour, int minute) const;
    std::string numericDate(int64_t time) const;
    std::string shortLastSeen(int64_t time, bool yesterday) const;
    std::string localized(const std::string& key) const;

    DateTextLocale facts_;
    Clock now_;
    std::shared_ptr<const LocalizedStringTable> table_;
};

}  // namespace lumoro
