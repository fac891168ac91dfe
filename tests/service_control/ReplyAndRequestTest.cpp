/*
 * Pins down the exact text of control replies and the reading of request targets. Replies are
 * checked as JSON, as UTF-16 bytes and as a callback-wrapped body; requests are parsed from a path
 * with its query and then asked for parameters by name. The cases share no state, so their order
 * is free.
 */
#include <gtest/gtest.h>

#include "service/control/ControlReply.h"
#include "service/control/ControlRequest.h"

using namespace lumoro::control;

TEST(ControlReply, TextHasTheFixedShapeAndEscapesTheValue) {
    EXPECT_EQ(createJsonResponse(300, "", 0), R"({"header":300,"value":"","code":0})");
    EXPECT_EQ(createJsonResponse(301, "Fail", 202), R"({"header":301,"value":"Fail","code":202})");
    EXPECT_EQ(createJsonResponse(-5, "a\"b\\c\n\x01", 7), "{\"header\":-5,\"value\":\"a\\\"b\\\\c\\n\\u0001\",\"code\":7}");
}

TEST(ControlReply, Utf16LittleEndianWithBom) {
    EXPECT_EQ(utf16LittleEndianWithBom(""), std::string("\xFF\xFE"));
    // The explicit length 6 keeps the zero bytes, and the split literal stops \xFE from taking the
    // A as another hex digit.
    EXPECT_EQ(utf16LittleEndianWithBom("A\xC3\xA9"), std::string("\xFF\xFE" "A\0\xE9\0", 6));
    // U+1F600 becomes a surrogate pair; a stray byte becomes U+FFFD.
    EXPECT_EQ(utf16LittleEndianWithBom("\xF0\x9F\x98\x80"), std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6));
    EXPECT_EQ(utf16LittleEndianWithBom("\xFFx"), std::string("\xFF\xFE\xFD\xFFx\0", 6));
    // A three-byte sequence cut after two bytes gives one U+FFFD for each byte, not one for the
    // whole.
    EXPECT_EQ(utf16LittleEndianWithBom("\xE4\xBC"), std::string("\xFF\xFE\xFD\xFF\xFD\xFF", 6));
}

TEST(ControlReply, OnlyIdentifierPathsWrapTheReply) {
    struct Case {
        const char* name;
        bool accepted;
    };
    for (const Case& c : {Case{"cb", true}, Case{"jQuery123_$.fn", true}, Case{"_a9", true}, Case{"$", true},
                          Case{"", false}, Case{"9cb", false}, Case{".cb", false}, Case{"alert(1);cb", false},
                          Case{"cb%28", false}, Case{"a b", false}, Case{"</script>", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCallbackName(c.name), c.accepted);
        // A refused name leaves the body bare, so none of its text reaches the reply.
        EXPECT_EQ(wrapForCallback(std::string(c.name), "{}"), c.accepted ? std::string(c.name) + "({})" : "{}");
    }
    EXPECT_EQ(wrapForCallback(std::nullopt, "{}"), "{}");
}

TEST(ControlRequest, ParametersMatchTheExactNameAndStayUndecoded) {
    auto request = ControlRequest::parse("/outbound?dstNumber=9&dst=%2B1555&x=1&dst=2&flag&eq=a=b");
    EXPECT_TRUE(request.hasQuery());
    EXPECT_EQ(request.path(), "/outbound");
    EXPECT_EQ(request.parameter("dst"), "2") << "the last item of the name wins";
    EXPECT_EQ(request.parameter("dstNumber"), "9");
    EXPECT_EQ(request.parameter("eq"), "a=b") << "the value is the text after the first =";
    // An item without = is present but empty; parameter() returns "" for a missing name too, so it
    // can't tell the two apart.
    EXPECT_EQ(request.optionalParameter("flag"), std::optional<std::string>(""));
    EXPECT_EQ(request.optionalParameter("ds"), std::nullopt) << "a prefix of a name is no match";
    EXPECT_EQ(request.parameter("missing"), "");
    EXPECT_EQ(request.occurrences("dst"), 2u);
    EXPECT_EQ(request.occurrences("dstNumber"), 1u);
    EXPECT_EQ(request.occurrences("missing"), 0u);
    // Needs its own request, since above the later dst=2 hides the encoded value.
    EXPECT_EQ(ControlRequest::parse("/outbound?dst=%2B1555").parameter("dst"), "%2B1555");

    auto noQuery = ControlRequest::parse("/agentStatus");
    EXPECT_FALSE(noQuery.hasQuery());
    auto emptyQuery = ControlRequest::parse("/agentStatus?");
    EXPECT_TRUE(emptyQuery.hasQuery());
    EXPECT_EQ(emptyQuery.path(), "/agentStatus");
    EXPECT_EQ(ControlRequest::parse("/a?b?c=1").parameter("b?c"), "1") << "only the first ? splits";
    EXPECT_EQ(ControlRequest::parse("/outbound?dst=10\xff" "01").parameter("dst"), "10\xEF\xBF\xBD" "01")
        << "bytes that are not UTF-8 are replaced";
}
