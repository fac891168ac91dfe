/*
 * Checks the wording of dates and times for fixed moments, with the zone pinned to Berlin and the
 * formatter's clock replaced by a lambda, so the day of the run does not matter. The fixture
 * builds locale facts from a locale name and an in-memory string table, then hands facts, clock
 * and table to a formatter. Lists of labelled moments go through one formatting operation at a
 * time. The last test uses process-wide state instead, the LC_ALL variable and the installed
 * string table, and has to put both back.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "LocalClock.h"
#include "foundation/DateTextFormatter.h"
#include "foundation/DateTextLocale.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/SVDateUtils.h"

using namespace lumoro;
using foundation_test::localTime;
using foundation_test::ScopedTimeZone;

namespace {

class MapTable : public LocalizedStringTable {
public:
    explicit MapTable(std::map<std::string, std::string> texts) : texts_(std::move(texts)) {}
    std::optional<std::string> text(const std::string& key) const override {
        auto it = texts_.find(key);
        return it == texts_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

private:
    std::map<std::string, std::string> texts_;
};

// Month and weekday names are generated under the keys that the locale facts look up. The dialog
// pattern is a parameter because tests vary it; the default {month} {day} turns into "%@ %d" in
// the facts.
std::map<std::string, std::string> englishTexts(const std::string& dialogPattern = "{month} {day}") {
    std::map<std::string, std::string> t = {
        {"Date.DialogDateFormat", dialogPattern},
        {"Time.today", "today"}, {"Time.yesterday", "yesterday"}, {"Time.tomorrow", "tomorrow"}, {"Time.at", "at"},
        {"Time.justnow", "just now"}, {"Time.agoMinute", "%d minute ago"}, {"Time.agoMinutes", "%d minutes ago"},
        {"Time.agoHour", "%d hour ago"}, {"Time.agoHours", "%d hours ago"}};
    const char* months[] = {"January", "February", "March", "April", "May", "June", "July",
                            "August", "September", "October", "November", "December"};
    const char* monthKeys[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
    for (int i = 0; i < 12; ++i) {
        t[std::string("Month.Short") + monthKeys[i]] = std::string(months[i]).substr(0, 3);
        t[std::string("Month.Gen") + monthKeys[i]] = months[i];
    }
    const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (const char* day : days) {
        t[std::string("Weekday.Short") + day] = std::string(day).substr(0, 3);
        t[std::string("Weekday.") + day] = day;
    }
    return t;
}

class DateTextsTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the zone has to stand above now: localTime
    // then works in Berlin time.
    ScopedTimeZone zone{"Europe/Berlin"};
    std::shared_ptr<MapTable> table = std::make_shared<MapTable>(englishTexts());

    // Wednesday 11 March 2026, 14:30 local.
    int64_t now = localTime(2026, 3, 11, 14, 30);

    // The clock lambda captures fixedNow by value, so it stays valid after this call returns.
    // build gets a bare pointer to the table, while the formatter is handed the shared pointer.
    DateTextFormatter formatter(const char* locale, int64_t fixedNow) const {
        return DateTextFormatter(DateTextLocale::build(locale, table.get()), [fixedNow] { return fixedNow; }, table);
    }
    DateTextFormatter us() const { return formatter("en_US", now); }
    DateTextFormatter german() const { return formatter("de_DE", now); }
};

struct Case {
    const char* what;
    int64_t time;
    std::string expected;
};

void expectTable(const std::vector<Case>& cases, const std::function<std::string(int64_t)>& operation) {
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the label names the row that
    // failed.
    for (const Case& c : cases) EXPECT_EQ(operation(c.time), c.expected) << c.what;
}

}  // namespace

TEST_F(DateTextsTest, LocaleFactsComeFromTheLocale) {
    struct Expected {
        const char* locale;
        bool twelveHour;
        char separator;
        bool monthFirst;
    };
    // Swedish dates run year, month, day, so monthFirst means that the month comes before the day,
    // not that it opens the pattern; y-MM-dd below shows the same.
    for (const Expected& e : {Expected{"en_US", true, '/', true}, Expected{"de_DE", false, '.', false},
                              Expected{"en_GB", false, '/', false}, Expected{"sv_SE", false, '-', true}}) {
        DateTextLocale facts = DateTextLocale::build(e.locale, table.get());
        EXPECT_EQ(facts.has12hFormat, e.twelveHour) << e.locale;
        EXPECT_EQ(facts.separator, e.separator) << e.locale;
        EXPECT_EQ(facts.monthFirst, e.monthFirst) << e.locale;
    }
    DateTextLocale none = DateTextLocale::fromPattern(false, "d M y", table.get());
    EXPECT_EQ(none.separator, '.');
    EXPECT_FALSE(none.monthFirst);
    EXPECT_TRUE(DateTextLocale::fromPattern(false, "y-MM-dd", table.get()).monthFirst);

    DateTextLocale facts = DateTextLocale::build("en_US", table.get());
    EXPECT_EQ(facts.dialogTimeFormat, "%@ %d");
    EXPECT_TRUE(facts.dialogTimeMonthNameFirst);
    EXPECT_EQ(facts.monthNamesGenShort[0], "Jan");
    // The weekday list starts on Monday, so index 6 is Sunday. The formatter's weekday lookups
    // count from Sunday instead, see NameTablesClampTheirIndex.
    EXPECT_EQ(facts.weekdayNamesFull[6], "Sunday");
}

TEST_F(DateTextsTest, MissingKeysShowAsTheKeyItself) {
    // Without a table the key stands in for its text: index 2 is March, hence Month.GenMarch.
    DateTextLocale facts = DateTextLocale::fromPattern(false, "d.M.y", nullptr);
    EXPECT_EQ(facts.monthNamesGenFull[2], "Month.GenMarch");
    EXPECT_EQ(facts.today, "Time.today");
}

TEST_F(DateTextsTest, ShortTimeInBothClocks) {
    auto at = [](int h, int m) { return localTime(2026, 3, 11, h, m); };
    DateTextFormatter twelve = us();
    DateTextFormatter twentyFour = german();
    // Hour 0 reads 12 AM and hour 12 reads 12 PM. The hour has no leading zero here, while the
    // 24-hour form below pads it to 00:05.
    expectTable({{"00:05", at(0, 5), "12:05 AM"}, {"11:59", at(11, 59), "11:59 AM"}, {"12:00", at(12, 0), "12:00 PM"},
                 {"13:07", at(13, 7), "1:07 PM"}, {"other year", localTime(1999, 1, 2, 9, 5), "9:05 AM"}},
                [&](int64_t t) { return twelve.stringForShortTime(t); });
    expectTable({{"00:05", at(0, 5), "00:05"}, {"13:07", at(13, 7), "13:07"}},
                [&](int64_t t) { return twentyFour.stringForShortTime(t); });
}

TEST_F(DateTextsTest, DialogRowDateIsTheClockTodayAndTheNumericDateOtherwise) {
    DateTextFormatter f = us();
    const int64_t morning = localTime(2026, 3, 11, 9, 5);
    // The calendar day decides, not the time passed: yesterday 23:50 is under 15 hours before
    // 14:30 yet gets the date. The year counts as well, or 11 March 2025 would pass for today.
    expectTable({{"today", morning, "9:05 AM"},
                 {"today in milliseconds", morning * 1000, "9:05 AM"},
                 {"yesterday", localTime(2026, 3, 10, 23, 50), "2026/03/10"},
                 {"tomorrow", localTime(2026, 3, 12, 0, 10), "2026/03/12"},
                 {"this day a year back", localTime(2025, 3, 11, 9, 5), "2025/03/11"}},
                [&](int64_t t) { return f.stringForDialogRowDate(t); });
}

TEST_F(DateTextsTest, MessageListDate) {
    DateTextFormatter f = us();
    // Today gives the clock, one to six days back the weekday, seven days back the numeric date.
    // Days are counted by calendar: 4 March 23:59 is less than seven full days before now, but
    // seven dates back. The year is printed as year minus 2000, padded to two characters, so 2009
    // gives 09, 1999 gives -1 and 2105 gives 105.
    expectTable({{"today earlier", localTime(2026, 3, 11, 9, 5), "9:05 AM"},
                 {"today later", localTime(2026, 3, 11, 18, 0), "6:00 PM"},
                 {"yesterday", localTime(2026, 3, 10, 23, 50), "Tue"},
                 {"six days back", localTime(2026, 3, 5, 8, 0), "Thu"},
                 {"seven days back", localTime(2026, 3, 4, 23, 59), "3/4/26"},
                 {"later this year", localTime(2026, 3, 20, 10, 0), "3/20/26"},
                 {"2009", localTime(2009, 1, 5, 10, 0), "1/5/09"},
                 {"1999", localTime(1999, 7, 4, 10, 0), "7/4/-1"},
                 {"1990", localTime(1990, 12, 25, 10, 0), "12/25/-10"},
                 {"2105", localTime(2105, 11, 30, 10, 0), "11/30/105"}},
                [&](int64_t t) { return f.stringForMessageListDate(t); });
    DateTextFormatter g = german();
    // The German form puts the day first and pads the month to two digits, 4.03.26, whereas the
    // month-first forms leave both numbers bare, 3/4/26 and 3-4-26.
    expectTable({{"today", localTime(2026, 3, 11, 9, 5), "09:05"}, {"seven days back", localTime(2026, 3, 4, 9, 0), "4.03.26"},
                 {"2009", localTime(2009, 1, 5, 10, 0), "5.01.09"}, {"1995", localTime(1995, 10, 31, 10, 0), "31.10.-5"},
                 {"2100", localTime(2100, 2, 1, 10, 0), "1.02.100"}},
                [&](int64_t t) { return g.stringForMessageListDate(t); });
    DateTextFormatter sweden = formatter("sv_SE", now);
    EXPECT_EQ(sweden.stringForMessageListDate(localTime(2026, 3, 4, 9, 0)), "3-4-26");
}

TEST_F(DateTextsTest, NewYearsDayTreatsLastNightAsAnotherYear) {
    int64_t newYear = localTime(2026, 1, 1, 0, 30);
    int64_t lastNight = localTime(2025, 12, 31, 23, 50);
    DateTextFormatter f = formatter("en_US", newYear);
    // Just 40 minutes lie between the two moments, yet the change of year outranks both the word
    // yesterday and the count of minutes. The five operations have to agree on this.
    EXPECT_EQ(f.stringForMessageListDate(lastNight), "12/31/25");
    EXPECT_EQ(f.stringForLastSeen(lastNight), "12/31/25");
    EXPECT_EQ(f.stringForLastSeenShort(lastNight), "12/31/25");
    EXPECT_EQ(f.stringForRelativeLastSeen(lastNight), "12/31/25");
    EXPECT_EQ(f.stringForUntil(lastNight), "12/31/25");
}

TEST_F(DateTextsTest, LastSeenLongAndShort) {
    DateTextFormatter f = us();
    expectTable({{"today", localTime(2026, 3, 11, 9, 5), "today at 9:05 AM"},
                 {"yesterday", localTime(2026, 3, 10, 23, 50), "yesterday at 11:50 PM"},
                 {"two days back", localTime(2026, 3, 9, 10, 0), "3/9/26"},
                 {"tomorrow", localTime(2026, 3, 12, 10, 0), "3/12/26"}},
                [&](int64_t t) { return f.stringForLastSeen(t); });
    expectTable({{"today", localTime(2026, 3, 11, 9, 5), "at 9:05 AM"},
                 {"yesterday", localTime(2026, 3, 10, 23, 50), "yesterday at 11:50 PM"},
                 {"two days back", localTime(2026, 3, 9, 10, 0), "3/9/26"}},
                [&](int64_t t) { return f.stringForLastSeenShort(t); });
    EXPECT_EQ(german().stringForLastSeen(localTime(2026, 3, 11, 9, 5)), "today at 09:05");
}

TEST_F(DateTextsTest, RelativeLastSeen) {
    DateTextFormatter f = us();
    // Units are rounded down: 3599 s is 59 minutes and 3600 s is 1 hour, with singular patterns
    // for one. A moment later today has a negative age and falls under just now.
    expectTable({{"59 s", now - 59, "just now"},
                 {"60 s", now - 60, "1 minute ago"},
                 {"59 min 59 s", now - 3599, "59 minutes ago"},
                 {"one hour", now - 3600, "1 hour ago"},
                 {"two hours", now - 7200, "2 hours ago"},
                 {"later today", now + 600, "just now"},
                 {"yesterday", localTime(2026, 3, 10, 23, 50), "yesterday at 11:50 PM"},
                 {"three days", localTime(2026, 3, 8, 10, 0), "3/8/26"}},
                [&](int64_t t) { return f.stringForRelativeLastSeen(t); });

    int64_t halfPastMidnight = localTime(2026, 3, 11, 0, 30);
    // 40 minutes before 00:30 is 23:50 of the day before, and the change of day is weighed ahead
    // of the minutes.
    EXPECT_EQ(formatter("en_US", halfPastMidnight).stringForRelativeLastSeen(halfPastMidnight - 40 * 60),
              "yesterday at 11:50 PM");

    // 25 October 2026 has 25 hours in Berlin: 24 hours back is still that day.
    int64_t lateOnLongDay = localTime(2026, 10, 25, 23, 30);
    // 23:30 in winter time minus 24 hours is 00:30 in summer time on the same date. An age of 24
    // hours within the present day gets the clock form, not a count of hours.
    EXPECT_EQ(formatter("en_US", lateOnLongDay).stringForRelativeLastSeen(lateOnLongDay - 24 * 3600), "at 12:30 AM");
}

TEST_F(DateTextsTest, RelativePatternsAreFilledSafely) {
    // To printf, these patterns would ask for more arguments than the one number there is. Here
    // the number replaces %@ or %1$ld, the leftover %s stays as written, and %% shrinks to one
    // percent sign.
    auto odd = std::make_shared<MapTable>(std::map<std::string, std::string>{
        {"Time.agoMinutes", "%@ min %s %%"}, {"Time.agoHours", "vor %1$ld Std."}});
    DateTextFormatter f(DateTextLocale::fromPattern(false, "d.M.y", odd.get()), [this] { return now; }, odd);
    EXPECT_EQ(f.stringForRelativeLastSeen(now - 5 * 60), "5 min %s %");
    EXPECT_EQ(f.stringForRelativeLastSeen(now - 3 * 3600), "vor 3 Std.");
}

TEST_F(DateTextsTest, Until) {
    DateTextFormatter f = us();
    expectTable({{"today", localTime(2026, 3, 11, 18, 0), "today, 6:00 PM"},
                 {"tomorrow", localTime(2026, 3, 12, 9, 5), "tomorrow, 9:05 AM"},
                 {"yesterday", localTime(2026, 3, 10, 9, 5), "3/10/26"}},
                [&](int64_t t) { return f.stringForUntil(t); });
    EXPECT_EQ(german().stringForUntil(localTime(2026, 3, 12, 9, 5)), "tomorrow, 09:05");
}

TEST_F(DateTextsTest, DialogDayAndWeekdayTexts) {
    int64_t march11 = localTime(2026, 3, 11, 9, 0);
    DateTextFormatter f = us();
    EXPECT_EQ(f.stringForDialogTime(march11), "March 11");
    int32_t day = 0;
    EXPECT_EQ(f.stringForDayOfMonth(march11, &day), "Mar 11");
    EXPECT_EQ(day, 11);
    EXPECT_EQ(f.stringForDayOfMonth(march11, nullptr), "Mar 11");
    EXPECT_EQ(f.stringForDayOfMonthFull(march11, nullptr), "March 11");
    EXPECT_EQ(f.stringForDayOfWeek(march11), "Wednesday");

    auto dayFirst = std::make_shared<MapTable>(englishTexts("{day}. {month}"));
    DateTextFormatter d(DateTextLocale::fromPattern(false, "d.M.y", dayFirst.get()), [this] { return now; }, dayFirst);
    EXPECT_EQ(d.stringForDialogTime(march11), "11. March");
    // The day-first order is kept, but the dot of the dialog pattern is not: this text joins day
    // and short month with a blank.
    EXPECT_EQ(d.stringForDayOfMonth(march11, nullptr), "11 Mar");
    // A pattern whose month is not first still gets the name in the month's place.
    auto inner = std::make_shared<MapTable>(englishTexts("the {month} {day}"));
    DateTextFormatter i(DateTextLocale::fromPattern(false, "d.M.y", inner.get()), [this] { return now; }, inner);
    EXPECT_EQ(i.stringForDialogTime(march11), "the March 11");
}

TEST_F(DateTextsTest, NameTablesClampTheirIndex) {
    DateTextFormatter f = us();
    // An index outside the table is moved to the nearest end: -1 becomes 0 and 12 becomes 11.
    // Weekdays count from 0 for Sunday, so 9 becomes 6, Saturday.
    EXPECT_EQ(f.monthNameGenShort(-1), "Jan");
    EXPECT_EQ(f.monthNameGenShort(12), "Dec");
    EXPECT_EQ(f.monthNameGenFull(11), "December");
    EXPECT_EQ(f.weekdayNameShort(0), "Sun");
    EXPECT_EQ(f.weekdayNameShort(1), "Mon");
    EXPECT_EQ(f.weekdayNameShort(9), "Sat");
    EXPECT_EQ(f.weekdayNameFull(-3), "Sunday");
}

TEST_F(DateTextsTest, NumericDayInSecondsOrMilliseconds) {
    DateTextFormatter f = us();
    int64_t moment = localTime(2026, 3, 5, 14, 5);
    EXPECT_EQ(f.formateDateStringToDate(moment), "2026/03/05");
    EXPECT_EQ(f.formateDateStringToDate(moment * 1000 + 999), "2026/03/05");
    // The switch between units lies at 10^12. That value is read as milliseconds, 10^9 seconds,
    // which falls in 2001; one less is read as seconds and lands in the year 33658.
    EXPECT_EQ(f.formateDateStringToDate(1000000000000), "2001/09/09");
    EXPECT_EQ(f.formateDateStringToDate(999999999999), "33658/09/27");
}

TEST(SVDateUtilsTest, SharedFactsFollowTheUserLocale) {
    ScopedTimeZone zone("Europe/Berlin");
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // English words with German formats: the words come from the installed table, the clock and
    // date order from LC_ALL. Both have to be in place before the calls below read them.
    LocalizedStringTable::install(std::make_shared<MapTable>(englishTexts()));
    int64_t moment = localTime(2020, 6, 7, 13, 7);
    EXPECT_FALSE(SVUse12hDateFormat());
    EXPECT_EQ(SVDateUtils::stringForShortTime(moment), "13:07");
    EXPECT_EQ(SVDateUtils::stringForMessageListDate(moment), "7.06.20");
    EXPECT_EQ(monthNameGenFull(5), "June");
    EXPECT_EQ(weekdayNameShort(0), "Sun");
    EXPECT_EQ(dialogTimeFormat(), "%@ %d");
    // The table and the variable belong to the whole process, so leaving them set could change
    // later tests. The checks above are EXPECTs, which do not return early, so this point is
    // reached after a mismatch too.
    LocalizedStringTable::install(nullptr);
    ::unsetenv("LC_ALL");
}
