/*
 * Drives JSON writing and reading and the UTF-8 repair with hostile and ordinary text. writeJson()
 * has to turn bad bytes into replacement characters instead of throwing, while readJson() refuses
 * them and reports failure through an empty result and an optional error string. The last tests
 * take the same repair on its own and then through a captured log line.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/core/Value.h"

namespace {

// Wraps inner in depth pairs of brackets: nested(2) gives "[[1]]". The depth must not be negative,
// since it becomes a string length.
std::string nested(int depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(ValueText, WritesInvalidUtf8WithReplacementCharacters) {
    // The literal is split after \xff because c and d are hex digits and would otherwise be read
    // as part of the escape.
    const plat::Value value{{"fromuserid", std::string("ab\xff" "cd")}, {"n", 1}};
    std::string text;
    ASSERT_NO_THROW(text = plat::writeJson(value));
    EXPECT_EQ(text, "{\"fromuserid\":\"ab\xEF\xBF\xBD" "cd\",\"n\":1}");
    EXPECT_TRUE(plat::utf8::isValid(text));
    EXPECT_EQ(plat::writeJson(plat::Value{{"a", 1}}, 2), "{\n  \"a\": 1\n}");
    EXPECT_EQ(plat::writeJson(plat::Value(7)), "7");
    EXPECT_EQ(plat::writeJson(plat::Value(std::string("\xC3\xA9"))), "\"\xC3\xA9\"") << "valid text is kept";
}

TEST(ValueText, WrittenTextReadsBack) {
    const plat::Value value{{"list", {1, "two", nullptr, 2.5, true}}, {"inner", {{"k", "v"}}}};
    auto back = plat::readJson(plat::writeJson(value));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
}

TEST(ValueText, ReadsUpToTheDepthLimitAndRefusesDeeper) {
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {nested(plat::kMaxJsonDepth), true},
        {nested(plat::kMaxJsonDepth + 1), false},
        {nested(200000), false},
        {std::string(200000, '['), false},  // unclosed as well
        {std::string(100000, '{'), false},
        // Brackets inside strings are text, not nesting.
        {"{\"a\":\"" + std::string(1000, '[') + "\"}", true},
        {"[\"\\\"" + std::string(1000, '{') + "\"]", true},
    };
    for (const auto& c : cases) {
        // The texts run to 200000 characters, so the trace shows just the start.
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string error;
        auto value = plat::readJson(c.text, &error);
        EXPECT_EQ(value.has_value(), c.accepted) << error;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ValueText, RefusesWhatIsNotJsonWithAReason) {
    // The quoted \xff shows that reading is stricter than writing: a bad byte inside a string is
    // refused, not replaced.
    const std::string cases[] = {"", "{", "{\"a\":}", "hello", "{\"a\":1} trailing", "[1,]",
                                 std::string("\"\xff\""), std::string(1 << 20, 'x')};
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        std::string error;
        EXPECT_FALSE(plat::readJson(text, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_NO_THROW(plat::readJson(text)) << "no error text wanted";
    }
    EXPECT_EQ(plat::readJson("  {\"a\": [1]} \n"), (plat::Value{{"a", {1}}}));
    EXPECT_EQ(plat::readJson("\"text\""), plat::Value("text"));
}

// Replacement goes byte by byte, not by sequence: the three bytes ED A0 80 become three U+FFFD. A
// NUL is good text, and its case passes a length of 3 because a plain literal would end at the
// NUL.
TEST(Utf8Valid, ReplacesEachBadByteAndKeepsGoodText) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a\xff" "b", "a\xEF\xBF\xBD" "b"},
        {"\xC3", "\xEF\xBF\xBD"},                                  // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::utf8::valid(c.in), c.out);
        EXPECT_TRUE(plat::utf8::isValid(plat::utf8::valid(c.in)));
    }
}

TEST(Utf8Valid, LogLinesAreValidUtf8) {
    plat::log::Capture capture;
    LUM_LOG_INFO("peer %s said hello", "bad\xff\xfe");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(plat::utf8::isValid(capture.lines()[0])) << capture.lines()[0];
    EXPECT_TRUE(capture.contains("bad\xEF\xBF\xBD\xEF\xBF\xBD"));
}

}  // namespace
