// How the login chains classify what a user types: the e-mail test with its
// top-level-domain lengths, the service-number prefixes, everything else,
// trimming, and the PBX login window's "+1" before an all-digit name.

#include <gtest/gtest.h>

#include "account/login/LoginIdentifier.h"

using namespace lumoro;
namespace id = lumoro::login_identifier;

TEST(LoginIdentifierTest, LoginTypeAndPbxTokenNameOfEachKindOfIdentifier) {
    struct Case {
        const char* identifier;
        int32_t type;
        const char* pbxTokenName;
    };
    const Case cases[] = {
        {"alice@example.de", id::kEmail, "alice@example.de"},            // two-letter top-level domain
        {"alice@example.com", id::kEmail, "alice@example.com"},
        {"a.b_c%d+e-f@mail.example.info", id::kEmail, "a.b_c%d+e-f@mail.example.info"},  // four letters
        {"alice@example.museum", id::kOtherName, "alice@example.museum"},  // six letters: no address
        {"alice@example.store", id::kOtherName, "alice@example.store"},    // five letters
        {"alice@example.c", id::kOtherName, "alice@example.c"},            // one letter
        {"alice@example", id::kOtherName, "alice@example"},                // no dot
        {"alice@@example.com", id::kOtherName, "alice@@example.com"},
        {"al ice@example.com", id::kOtherName, "al ice@example.com"},
        {"7881234567", id::kServiceNumber, "7881234567"},
        {"7991234567", id::kServiceNumber, "7991234567"},
        {"788", id::kServiceNumber, "788"},
        {"788abc", id::kServiceNumber, "788abc"},
        {"7881234@example.com", id::kEmail, "7881234@example.com"},        // an address first
        {"7871234567", id::kOtherName, "+17871234567"},
        {"5551234", id::kOtherName, "+15551234"},
        {"+5551234", id::kOtherName, "+1+5551234"},  // the sign still reads as an integer
        {"555-1234", id::kOtherName, "555-1234"},
        {"alice", id::kOtherName, "alice"},
        {"", id::kOtherName, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(id::loginTypeOf(c.identifier), c.type) << c.identifier;
        EXPECT_EQ(id::pbxTokenUserName(c.identifier), c.pbxTokenName) << c.identifier;
    }
}

TEST(LoginIdentifierTest, TrimsBlanksAndLineEndsAtBothEndsOnly) {
    EXPECT_EQ(id::trimmed(" 7881234567 "), "7881234567");
    EXPECT_EQ(id::trimmed("\t alice@example.com\r\n"), "alice@example.com");
    EXPECT_EQ(id::trimmed("\u00a0alice\u2028"), "alice");
    EXPECT_EQ(id::trimmed("a b"), "a b");
    EXPECT_EQ(id::trimmed("   "), "");
    EXPECT_EQ(id::trimmed("Zoë "), "Zoë");
}
