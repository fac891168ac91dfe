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
