// Address, date, duration and contact-detail helpers.

#include <gtest/gtest.h>

#include "store/lumMobileCodec.h"
#include "store/sqlBase.h"

namespace storetest {
namespace {

using lumoro::sqlBase;

// The user part is the text between the first colon and an at sign after it; without both in that
// order the input comes back unchanged. A leading 0 is dropped only from a purely numeric user
// part with at least ten digits behind it: 01234567890 becomes 1234567890, while 0123456789 stays
// whole.
TEST(PhoneNumberOfAddress, TakesTheUserPartWhenThereIsOne) {
    struct Case {
        std::optional<std::string> input;
        std::string expected;
    };
    const Case kCases[] = {
        {"sip:1001@pbx.example.test", "1001"},
        {"\"Alice\" <sip:1001@pbx.example.test>", "1001"},
        {"1001", "1001"},                                    // no colon
        {"sip:1001", "sip:1001"},                            // no at sign
        {"1001@host:5060", "1001@host:5060"},                // at sign before the colon
        {std::nullopt, ""},                                  // no text
        {"sip:013812345678@host", "13812345678"},            // 0 + 11-digit mobile number
        {"sip:01234567890@host", "1234567890"},              // 0 + 10 digits
        {"sip:0123456789@host", "0123456789"},               // 0 + 9 digits keeps the 0
        {"sip:01234567890a@host", "01234567890a"},           // not a number
    };
    for (const auto& c : kCases) EXPECT_EQ(sqlBase::getPhoneNumber(c.input), c.expected) << c.input.value_or("<none>");
}

TEST(DateTexts, PickTheFormByAge) {
    // The time is read once and the limit of 86400 s is approached with 100 s to spare on both
    // sides, so a clock that ticks during the test cannot change a result. Future times count as
    // recent.
    int32_t now = sqlBase::getCurrentTime();
    // This form puts the year first, as in 1971/01/01, so the slashes sit at positions 4 and 7.
    // formateDateStringToDate below puts the year last.
    auto isDateForm = [](const std::string& text) { return text.size() == 10 && text[4] == '/' && text[7] == '/'; };
    auto isTimeForm = [](const std::string& text) { return text.size() == 5 && text[2] == ':'; };
    EXPECT_TRUE(isDateForm(sqlBase::formateDateStringToDateOrTime(now - 86500)));
    EXPECT_TRUE(isTimeForm(sqlBase::formateDateStringToDateOrTime(now - 86300)));
    EXPECT_TRUE(isTimeForm(sqlBase::formateDateStringToDateOrTime(now + 86400)));
    EXPECT_TRUE(sqlBase::isTodayMessage(now - 86300));
    EXPECT_FALSE(sqlBase::isTodayMessage(now - 86500));
    EXPECT_TRUE(sqlBase::isTodayMessage(now + 5000));

    // The expected texts below hold only in UTC. The setting applies to the whole process and is
    // not put back, so later tests in the same run see it too.
    setenv("TZ", "UTC", 1);
    tzset();
    // 1970 has 365 days, so 86400 * 365 s is midnight on 1 January 1971.
    EXPECT_EQ(sqlBase::formateDateStringToDate(86400 * 365), "01/01/1971");
    // 13:05 appears as 01:05, a twelve-hour clock. Only the first 16 characters are compared;
    // whatever follows the minutes is left open.
    EXPECT_EQ(sqlBase::formateDateStringToDateAndTime(86400 * 365 + 13 * 3600 + 5 * 60).substr(0, 16),
              "1971/01/01 01:05");
}

TEST(DurationText, DropsWholeDaysAndKeepsSigns) {
    // 3725 s is 3600 + 2 * 60 + 5, hence 01:02:05.
    EXPECT_EQ(sqlBase::formateDurationToDateAndTime(1000, 1000 + 3725), "01:02:05");
    // 90000 s is one day plus 3600 s; the day is dropped, so both texts read the same.
    EXPECT_EQ(sqlBase::formateDurationToDateAndTime(0, 90000), sqlBase::formateDurationToDateAndTime(0, 3600));
    EXPECT_EQ(sqlBase::formateDurationToDateAndTime(0, 0), "00:00:00");
    // The difference is -65 s. Division rounds towards zero, giving 0 hours, -1 minute and -5
    // seconds, each printed with its own sign.
    EXPECT_EQ(sqlBase::formateDurationToDateAndTime(65, 0), "00:-1:-5");
}

TEST(SmallHelpers, ImageNamesStrippingAndAddressBook) {
    EXPECT_EQ(sqlBase::getCallStateImageName(1), "ic_missed.png");
    EXPECT_EQ(sqlBase::getCallStateImageName(2), "ic_-dialled.png");
    EXPECT_EQ(sqlBase::getCallStateImageName(3), "ic_-dialled.png");
    // 0 and 7 stand for any state without an image of its own; both fall back to the received
    // image.
    EXPECT_EQ(sqlBase::getCallStateImageName(0), "ic_received.png");
    EXPECT_EQ(sqlBase::getCallStateImageName(7), "ic_received.png");
    EXPECT_EQ(sqlBase::stripePhoneNumber("+1 (555) 123-4567"), "15551234567");
    EXPECT_FALSE(sqlBase::getBindInfoByPhoneNumber("5551234"));
    EXPECT_EQ(sqlBase::getABIDByPhoneNumber("5551234"), 0);
}

// Phones come first, then emails, then the address, whatever order the JSON object keeps its keys
// in. The first address is split into one item per field, each with the address's priority 4; the
// second address yields nothing. A missing priority becomes 0, as for the home number.
TEST(ContactDetails, BecomeItemsInTheFixedOrder) {
    plat::Value details = {
        {"Phone", {{{"phoneLabel", "work"}, {"phoneNumber", "1001"}, {"priority", 2}},
                   {{"phoneLabel", "home"}, {"phoneNumber", "1002"}}}},
        {"Email", {{{"emailLabel", "mail"}, {"emailAddress", "a@example.test"}, {"priority", 1}}}},
        {"Address", {{{"street", "Main St 1"}, {"city", "Springfield"}, {"zip", "12345"}, {"priority", 4}},
                     {{"street", "Ignored"}}}},
    };
    auto items = sqlBase::getContactInfoArrayFromContactDetails(3, 9, details);
    struct Expected {
        int32_t type;
        std::string name, text;
        int32_t priority;
    };
    const std::vector<Expected> kExpected = {
        {0, "work", "1001", 2},        {0, "home", "1002", 0},     {1, "mail", "a@example.test", 1},
        {3, "street", "Main St 1", 4}, {5, "city", "Springfield", 4}, {7, "zip", "12345", 4},
    };
    // The sizes must match before the loop, which indexes kExpected by the position in items.
    ASSERT_EQ(items.size(), kExpected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].ID, 0);
        EXPECT_EQ(items[i].userid, 3);
        EXPECT_EQ(items[i].bizcardid, 9);
        EXPECT_EQ(items[i].contactType, kExpected[i].type) << i;
        EXPECT_EQ(items[i].contactTypeName, kExpected[i].name) << i;
        EXPECT_EQ(items[i].contactText, kExpected[i].text) << i;
        EXPECT_EQ(items[i].priority, kExpected[i].priority) << i;
    }
    EXPECT_TRUE(sqlBase::getContactInfoArrayFromContactDetails(3, 9, plat::Value()).empty());
}

// Decoding gives an entry for whatever element it receives. The default priority is used only when
// an object lacks the key; a text that is no number, or an element that is no object, gives 0
// instead.
TEST(MobileCodec, ElementsOfTheCodecReply) {
    using lumoro::lumMobileCodec;
    struct Case {
        const char* name;
        plat::Value element;
        std::string codec;
        int32_t priority;
    };
    const Case cases[] = {
        {"both", {{"codec", "OPUS"}, {"priority", 250}}, "OPUS", 250},
        {"priority as text", {{"codec", "PCMU"}, {"priority", "120"}}, "PCMU", 120},
        {"no priority", {{"codec", "G722"}}, "G722", lumMobileCodec::kDefaultPriority},
        {"priority not a number", {{"codec", "G729"}, {"priority", "high"}}, "G729", 0},
        {"no name", {{"priority", 10}}, "", 10},
        {"not an object", plat::Value("OPUS"), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lumMobileCodec entry = lumMobileCodec::decodeMobileFromDictionary(c.element);
        EXPECT_EQ(entry.codec, c.codec);
        EXPECT_EQ(entry.priority, c.priority);
    }
}

}  // namespace
}  // namespace storetest
