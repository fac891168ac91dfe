// The dial pad's number rules: the typing filter, the number a call takes
// and the digit map's choice of account.

#include <gtest/gtest.h>

#include "calls/DialpadNumber.h"

namespace {

TEST(DialpadNumber, TypingKeepsDigitsOnlyFormattedAndAtMostTwentyFive) {
    struct Case {
        std::string typed, shown;
    };
    const Case cases[] = {
        {"5550100199", "(555) 010-0199"},
        {"15550100199", "1 (555) 010-0199"},
        {"*1", "1"},                                     // a key's "*" goes with the next typed character
        {"(555) 010", "555010"},
        {"(555 010", "55501"},                           // "(" without ")": the last character goes
        {"(555 010   ", "55501"},                       // together with the spaces after it
        {std::string(30, '7'), std::string(25, '7')},
        {"abc", ""},
        {"555-01", "55501"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lumoro::filterDialpadText(c.typed, lumoro::formatNorthAmericanNumber), c.shown) << c.typed;
    EXPECT_EQ(lumoro::filterDialpadText("+", [](const std::string&) { return std::string("+"); }), "");
}

// The country's pattern from the phone-format table, filled as far as the
// digits go; the service's own numbers, extensions and numbers too long for
// the pattern stay as typed.
TEST(DialpadNumber, ThePatternOfTheCountryGroupsNationalNumbersOnly) {
    struct Case {
        std::string digits, pattern, shown;
    };
    const Case cases[] = {
        {"5550100199", "xxx-xxx-xxxx", "555-010-0199"},
        {"55501", "xxx-xxx-xxxx", "555-01"},
        {"555", "xxx-xxx-xxxx", "555"},
        {"55501001991", "xxx-xxx-xxxx", "55501001991"},  // longer than the pattern
        {"7881000002", "xxx-xxx-xxxx", "7881000002"},    // the service's user id, no national number
        {"7991000002", "xxx-xxx-xxxx", "7991000002"},
        {"1001", "xxx-xxx-xxxx", "1001"},                // an extension
        {"13912345678", "xxx xxxx xxxx", "139 1234 5678"},
        {"", "xxx-xxx-xxxx", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lumoro::formatWithPattern(c.digits, c.pattern), c.shown) << c.digits;
    const auto pad = [](const std::string& typed) {
        return lumoro::filterDialpadText(typed, [](const std::string& digits) {
            return lumoro::formatWithPattern(digits, "xxx-xxx-xxxx");
        });
    };
    EXPECT_EQ(pad("555-010-019"), "555-010-019") << "typing into the grouped text";
    EXPECT_EQ(pad("555-"), "555") << "a removed digit takes its dash along";
}

TEST(DialpadNumber, LettersOfAnyAlphabetAreToldApartFromTheMarksOfANumber) {
    for (const char* text : {"bob-abc 12x", "x", "12\xc3\xa9", "\xd0\xb1\xd0\xbe\xd0\xb1"})
        EXPECT_TRUE(lumoro::dialpadTextHasLetters(text)) << text;
    for (const char* text : {"", "(555) 010-0199", "+1.555*#"})
        EXPECT_FALSE(lumoro::dialpadTextHasLetters(text)) << text;
}

TEST(DialpadNumber, TheNumberLosesOnlyDashesParenthesesAndSpaces) {
    EXPECT_EQ(lumoro::dialpadNumberFromText("(555) 010-0199"), "5550100199");
    EXPECT_EQ(lumoro::dialpadNumberFromText("+1.555*#"), "+1.555*#");
}

TEST(DialpadNumber, TheDigitMapsFirstFittingEntryChoosesTheAccount) {
    // A stand-in for the engine's matcher: equal length, "x" any digit.
    auto matcher = [](const std::string& number, const std::string& pattern) {
        if (number.size() != pattern.size()) return 0;
        for (size_t i = 0; i < number.size(); ++i)
            if (pattern[i] != 'x' && pattern[i] != number[i]) return 0;
        return 1;
    };
    struct Case {
        plat::Value map;
        std::string number;
        int32_t index;
    };
    const Case cases[] = {
        {{{"digitmap_1", "xxxx"}, {"digitmap_3", "xxxx"}}, "1234", 1},  // the lowest index wins
        {{{"digitmap_2", "xxxxxxxxxxx|xxxxxxxxxx"}}, "15550100199", 2},
        {{{"digitmap_2", "xxxxxxxxxxx|xxxxxxxxxx"}}, "25550100199", 0},  // neither "1" nor "788"
        {{{"digitmap_2", "xxxxxxxxxxx|xxxxxxxxxx"}}, "7885550100", 2},
        {{{"digitmap_2", "xxxxxxxxxxx|xxxxxxxxxx"}}, "12", 0},
        {{{"digitmap_6", "xxxx"}, {"map_1", "xxxx"}}, "1234", 0},        // other keys are ignored
        {plat::Value::object(), "1234", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lumoro::digitMapIndexForNumber(c.number, c.map, matcher), c.index) << plat::writeJson(c.map) << " " << c.number;
}

}  // namespace
