// The country and number-format tables: the files' line and field rules,
// the lookups with their fixed choices for shared codes, the test country,
// and missing or broken files.

#include <gtest/gtest.h>

#include <fstream>

#include "account/countries/PhoneNumberFormatter.h"
#include "account/countries/_ountriesManager.h"
#include "AccountTestSupport.h"
#include "countries/TableText.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using accounttest::dataFile;

namespace {

// Each call reads the files anew, so a test may change its manager without touching the shared
// one. The test service flag is passed in, which keeps the environment out of these tests.
_ountriesManager fixture(bool testServer = false) {
    return _ountriesManager(dataFile("PhoneCountries.txt"), dataFile("phone-x-format.txt"), testServer);
}

// Keeps the manager's own order, so comparing the result checks the sorting as well as the
// content.
std::vector<std::string> fullNames(const _ountriesManager& manager) {
    std::vector<std::string> names;
    for (const CountryItem& item : manager.countries()) names.push_back(item.fullCountryName);
    return names;
}

}  // namespace

TEST(CountryTables, CountryLinesOfThreeFieldsAreTakenAndSortedByFullName) {
    _ountriesManager manager = fixture();
    // CR LF, a four- and a two-field line and an empty line are skipped;
    // blanks inside fields are kept; a code that is not a number reads 0.
    EXPECT_EQ(fullNames(manager), (std::vector<std::string>{" Aland  Islands  +358", "Canada +1", "Germany +49",
                                                            "Kazakhstan +7", "Nowhere +0", "Russia +7",
                                                            "United States +1"}));
    const CountryItem* germany = manager.itemByShortCountryName("Germany");
    // Lookups return null for an unknown key, so the test has to stop here before it reads the
    // fields.
    ASSERT_NE(germany, nullptr);
    EXPECT_EQ(germany->countryCode, 49);  // leading blank skipped
    EXPECT_EQ(germany->smallCountryName, "de");
    // The blanks are part of the key: the name must be given with its leading blank and both
    // double blanks.
    EXPECT_EQ(manager.itemByFullCountryName(" Aland  Islands  +358")->countryCode, 358);
    EXPECT_EQ(manager.itemByShortCountryName("France"), nullptr);
}

TEST(CountryTables, LookupsByCodeAndName) {
    _ountriesManager manager = fixture();
    // Codes shared by several countries resolve to the fixed region whatever the order.
    EXPECT_EQ(manager.itemByCodeNumber(1)->smallCountryName, "us");
    // Kazakhstan is sorted before Russia, and Canada before the United States, so taking the first
    // match would give the wrong country for both shared codes.
    EXPECT_EQ(manager.itemByCodeNumber(7)->smallCountryName, "ru");
    EXPECT_EQ(manager.itemByCodeNumber(49)->shortCountryName, "Germany");
    // Zero is a key like any other, so it finds the entry whose code could not be read as a
    // number.
    EXPECT_EQ(manager.itemByCodeNumber(0)->shortCountryName, "Nowhere");
    EXPECT_EQ(manager.itemByCodeNumber(44), nullptr);
    // Short region names are matched without regard to case, here "DE" against the stored "de".
    // Full names must match exactly, including the code and the case, as the two null results
    // below show.
    EXPECT_EQ(manager.itemBySmallCountryName("DE")->shortCountryName, "Germany");
    EXPECT_EQ(manager.itemBySmallCountryName("RU")->shortCountryName, "Russia");
    EXPECT_EQ(manager.itemByFullCountryName("Germany"), nullptr);
    EXPECT_EQ(manager.itemByFullCountryName("germany +49"), nullptr);

    // Without a "us" or "ru" entry, codes 1 and 7 find nothing.
    _ountriesManager manager2 = fixture();
    // This is a copy, so erasing from it leaves the manager alone until setCountries hands it
    // back.
    auto countries = manager2.countries();
    std::erase_if(countries, [](const CountryItem& c) { return c.smallCountryName == "us" || c.smallCountryName == "ru"; });
    manager2.setCountries(countries);
    // Canada and Kazakhstan are still in the table with codes 1 and 7, but the lookup does not
    // fall back to them.
    EXPECT_EQ(manager2.itemByCodeNumber(1), nullptr);
    EXPECT_EQ(manager2.itemByCodeNumber(7), nullptr);
}

TEST(CountryTables, FormatLinesOfFiveOrMoreFields) {
    _ountriesManager manager = fixture();
    ASSERT_EQ(manager.formats().size(), 5u);  // the four-field France line is skipped
    const PhoneFormatXItem* germany = manager.formatByCodeNumber(49);
    ASSERT_NE(germany, nullptr);
    EXPECT_EQ(germany->name, "de");
    EXPECT_EQ(germany->longName, "Germany +49");
    EXPECT_EQ(germany->format, "xxxx xxxxxxx");
    // The number of x in the pattern, without the blank: 4 + 7 = 11.
    EXPECT_EQ(germany->numSymbols, 11);
    // The name asked for is lowered before the comparison but the name from the file is not. So
    // "GB" finds an entry, while one stored in upper case cannot be reached by any spelling.
    EXPECT_EQ(manager.formatByShortName("GB")->numSymbols, 10);  // the sixth field is ignored
    // Formats have no fixed region for a shared code, unlike countries, so the order of lines in
    // the file decides which one is found.
    EXPECT_EQ(manager.formatByCodeNumber(1)->name, "us");          // first in file order
    EXPECT_EQ(manager.formatByName("Canada +1")->format, "xxx xxx xxxx");
    EXPECT_EQ(manager.formatByName("Canada"), nullptr);
    // A name written in upper case in the file never matches.
    EXPECT_EQ(manager.formatByShortName("ru"), nullptr);
    // A pattern without a blank is kept whole.
    EXPECT_EQ(manager.formatByCodeNumber(7)->format, "xxx-xxx-xx-xx");
}

TEST(CountryTables, TestCountryOnlyAgainstTheTestService) {
    EXPECT_EQ(fixture(false).itemByCodeNumber(9996), nullptr);
    _ountriesManager manager = fixture(true);
    const CountryItem* test = manager.itemByCodeNumber(9996);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->smallCountryName, "ts");
    EXPECT_EQ(test->shortCountryName, "Test Country");
    EXPECT_EQ(test->fullCountryName, "TestCountry +9996");
    // The plain fixture has seven names, with Russia at index 5 and the United States at 6. The
    // test country goes between them and moves the United States to 7.
    EXPECT_EQ(fullNames(manager)[6], "TestCountry +9996");  // sorted in with the others

    struct Case {
        const char* value;
        bool expected;
    };
    for (Case c : {Case{"true", true}, Case{"TRUE", true}, Case{"1", true}, Case{"false", false}, Case{"", false}}) {
        // The variable has to be read on every call. A value remembered from the first case would
        // fail at "false".
        setenv("test_server", c.value, 1);
        EXPECT_EQ(countriesUseTestServer(), c.expected) << c.value;
    }
    // Serves as the case of an unset variable and also keeps the setting from reaching later tests
    // in the same process.
    unsetenv("test_server");
    EXPECT_FALSE(countriesUseTestServer());
}

TEST(CountryTables, MissingOrBrokenFilesGiveEmptyTables) {
    testsupport::TempDir temp;
    std::filesystem::path broken = temp.path() / "broken.txt";
    // The bytes ff and fe never occur in valid UTF-8. The literal is split after them because the
    // "a" of "any" would otherwise be read as another hex digit. The temporary stream closes at
    // the end of the statement, so the file is complete before the manager reads it.
    std::ofstream(broken, std::ios::binary) << "49;DE;Germ\xff\xfe" "any\n";
    _ountriesManager missing(temp.path() / "none.txt", broken, false);
    EXPECT_TRUE(missing.countries().empty());
    EXPECT_TRUE(missing.formats().empty());
    EXPECT_EQ(missing.itemByCodeNumber(49), nullptr);
    EXPECT_EQ(missing.formatByCodeNumber(49), nullptr);
    // The test country does not depend on the files: with both missing it is the only entry.
    _ountriesManager onlyTest(temp.path() / "none.txt", temp.path() / "none.txt", true);
    ASSERT_EQ(onlyTest.countries().size(), 1u);
}

TEST(CountryTables, LeadingIntegerAndLineBreaks) {
    struct Case {
        const char* field;
        int32_t value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit, so "  7x" gives 7. No digits give 0, and a value too large is held at the 32-bit
    // maximum instead of wrapping round.
    for (Case c : {Case{"49", 49}, Case{"  7x", 7}, Case{"+44", 44}, Case{"-3", -3}, Case{"abc", 0}, Case{"", 0},
                   Case{"99999999999", 2147483647}})
        EXPECT_EQ(tabletext::leadingInteger(c.field), c.value) << c.field;
    // CR LF counts as one break, a lone CR and U+2028 also end a line, and empty lines are
    // dropped.
    EXPECT_EQ(tabletext::splitLines("a\r\nb\u2028c\rd\n\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Empty fields are kept, unlike empty lines. The tables choose their lines by the number of
    // fields, so a trailing separator has to count.
    EXPECT_EQ(tabletext::splitFields("a;b;"), (std::vector<std::string>{"a", "b", ""}));
}

TEST(CountryTables, BundledTablesLoadAndNameTheCommonCountries) {
    const _ountriesManager& shared = _ountriesManager::sharedManager();
    EXPECT_GT(shared.countries().size(), 200u);
    EXPECT_EQ(shared.itemByCodeNumber(49)->shortCountryName, "Germany");
    EXPECT_EQ(shared.itemByCodeNumber(1)->shortCountryName, "United States");
    EXPECT_EQ(shared.formatByCodeNumber(49)->format, "xxxx xxxxxxx");
    // Comparing addresses shows that both calls return the same object, so the bundled tables are
    // not built again for each caller.
    EXPECT_EQ(&shared, &_ountriesManager::sharedManager());
}

TEST(PhoneNumberFormatter, GroupsAndValidates) {
    // The country code is split off first and the remaining digits fill the pattern: 49, then 1512
    // and 3456789 for "xxxx xxxxxxx".
    EXPECT_EQ(PhoneNumberFormatter::format("+4915123456789"), "+49 1512 3456789");
    EXPECT_EQ(PhoneNumberFormatter::format("+16505551234"), "+1 650-555-1234");
    EXPECT_TRUE(PhoneNumberFormatter::isValidPhoneNumber("+4915123456789"));
    EXPECT_TRUE(PhoneNumberFormatter::isValidPhoneNumber("+1 (650) 555-1234"));
    // Refused are a number too short, letters in two places, a code that names no country, an
    // empty string and a plus sign alone. Blanks, parentheses and hyphens do no harm, as the
    // accepted number above shows.
    for (const char* bad : {"+49151", "4915123456789x", "+1 800 FLOWERS", "+999123456789", "", "+"})
        EXPECT_FALSE(PhoneNumberFormatter::isValidPhoneNumber(bad)) << bad;
    // Only the leading plus and the digits remain, with no grouping added.
    EXPECT_EQ(PhoneNumberFormatter::normalized("+49 (151) 234-5"), "+491512345");
}
