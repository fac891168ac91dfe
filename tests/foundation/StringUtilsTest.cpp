/*
 * Pins the text helpers to exact results: random texts, digests, durations, sizes, escapes, URL
 * decoding, trimming, emoji and UUID comparison. The tests share no state, and several are tables
 * in which a new edge case is one more row. Failure is told apart from an empty result only in URL
 * decoding, which gives nullopt.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/StringUtils.h"
#include "foundation/UuidText.h"

using namespace lumoro;

TEST(StringUtilsTest, RandomTextsAreLettersAndDigits) {
    EXPECT_EQ(randStringWithLength(0), "");
    EXPECT_EQ(randStringWithLength(-4), "");
    std::string text = randStringWithLength(16);
    ASSERT_EQ(text.size(), 16u);
    // isalnum is defined only for EOF and values of unsigned char, so a char that may be negative
    // has to be cast first.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
    std::set<std::string> drawn;
    for (int i = 0; i < 20; ++i) drawn.insert(randStringWithLength(16));
    EXPECT_EQ(drawn.size(), 20u);
}

TEST(StringUtilsTest, Md5DigestsUpToTheFirstNul) {
    EXPECT_EQ(md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The length of 7 keeps the NUL and the letters after it in the string; built from the literal
    // alone it would already end at abc.
    EXPECT_EQ(md5(std::string("abc\0def", 7)), md5("abc"));
    EXPECT_EQ(md5String("abc"), md5("abc"));
}

TEST(StringUtilsTest, DurationTexts) {
    // Hours appear from 3600 seconds on and are not padded, while minutes and seconds take two
    // digits: 3661 is 1 h, 1 min and 1 s.
    const std::pair<int32_t, const char*> cases[] = {{0, "00:00"},       {59, "00:59"},      {61, "01:01"},
                                                     {3599, "59:59"},    {3600, "1:00:00"},  {3661, "1:01:01"},
                                                     {36000, "10:00:00"}};
    for (const auto& [seconds, expected] : cases) EXPECT_EQ(durationTransformedValue(seconds), expected) << seconds;
}

TEST(StringUtilsTest, SizeTexts) {
    // A unit is left only above 1024, so 1024 stays in Bytes and 1025 becomes KB. The pretty form
    // rounds to a whole number padded to four places: 1536 is 1.50 KB plain and 2 KB pretty.
    const std::tuple<int32_t, const char*, const char*> cases[] = {
        {5, "5.00 Bytes", "   5 Bytes"},        {1024, "1024.00 Bytes", "1024 Bytes"}, {1025, "1.00 KB", "   1 KB"},
        {1536, "1.50 KB", "   2 KB"},           {1048576, "1024.00 KB", "1024 KB"},   {1048577, "1.00 MB", "   1 MB"},
        {2147483647, "2.00 GB", "   2 GB"},
    };
    for (const auto& [bytes, plain, pretty] : cases) {
        EXPECT_EQ(sizeToTransformedValue(bytes), plain) << bytes;
        EXPECT_EQ(sizeToTransformedValuePretty(bytes), pretty) << bytes;
    }
}

TEST(StringUtilsTest, LineAndEscapeTransformations) {
    // Line feeds go without a space in their place and carriage returns stay.
    EXPECT_EQ(singleLine("one\r\ntwo\nthree"), "one\rtwothree");
    EXPECT_EQ(htmlentities("<b>&lt;</b>"), "&lt;b&gt;&lt;&lt;/b&gt;");
    // Only the ordinary space is removed; the tab and the no-break space stay.
    EXPECT_EQ(removeAllSpace(" a b\tc\u00A0d "), "ab\tc\u00A0d");
}

TEST(StringUtilsTest, UrlDecode) {
    EXPECT_EQ(URLDecode("a+%20b"), "a  b");
    EXPECT_EQ(URLDecode("caf%C3%A9"), "café");
    EXPECT_EQ(URLDecode("plain"), "plain");
    // Two kinds of failure give nullopt: bytes that are not valid UTF-8, as here and with a lone
    // lead byte, and a percent sign without two hex digits after it.
    EXPECT_EQ(URLDecode("%FF%FE"), std::nullopt);
    EXPECT_EQ(URLDecode("%C3"), std::nullopt);
    EXPECT_EQ(URLDecode("50%"), std::nullopt);
    EXPECT_EQ(URLDecode("%zz"), std::nullopt);
}

TEST(StringUtilsTest, Trim) {
    // Besides cutting both ends, trim collapses inner runs of spaces and replaces double hyphens
    // and doubled angle brackets with typographic characters.
    const std::pair<const char*, const char*> cases[] = {
        {"one    two", "one two"},
        {"\tpadded\n", "padded"},
        {"\u2003\u00A0wide\u2028", "wide"},
        {"this -- that", "this \u2014 that"},
        {"<<quoted>>", "\u00ABquoted\u00BB"},
        {" \n\t ", ""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(trim(input), expected) << input;
}

TEST(StringUtilsTest, BlankTests) {
    EXPECT_TRUE(allSpaceAllNewLine(""));
    EXPECT_TRUE(allSpaceAllNewLine("\t \n"));
    EXPECT_TRUE(allSpaceAllNewLine("\u3000\u0085\r"));
    EXPECT_FALSE(allSpaceAllNewLine(" \tx\n"));
}

TEST(StringUtilsTest, EmojiArePickedOncePerScalar) {
    std::vector<std::string> found = getEmojiFromString("hi \U0001F600 there \U0001F600 \u2600 \u00E9 \U0001F44D\U0001F3FD");
    // The test relies on no order, so both sides are sorted. The repeated face counts once, and a
    // hand with its skin tone modifier stays one entry.
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = {"\u2600", "\U0001F44D\U0001F3FD", "\U0001F600"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(getEmojiFromString("plain text").empty());
}

// Equality alone is not enough: two empty texts do not match, so one unset id is not taken for
// another.
TEST(UuidTextTest, UuidsMatchWhateverTheCaseOfTheirDigits) {
    const std::string lower = "0b7e5c1a-9f2d-4c3b-8a1e-00000000d00d";
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {lower, lower, true},
        {lower, "0B7E5C1A-9F2D-4C3B-8A1E-00000000D00D", true},
        {lower, "0b7E5c1A-9f2D-4c3B-8a1E-00000000d00D", true},
        {lower, "0b7e5c1a-9f2d-4c3b-8a1e-00000000d00e", false},
        {lower, lower.substr(1), false},
        {"", "", false},
        {lower, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sameUuid(c.a, c.b), c.same) << c.a << " / " << c.b;
}
