// The instant-message record: its wire form, what decoding makes of what
// senders write (Base64 members, numbers, nulls, missing members), the
// received-message envelope, and text that is no message at all.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "store/lumMessage.h"
#include "store/lumoroMessage.h"
#include "store/sqlBase.h"

namespace {

using lumoro::lumMessage;

// Encoding also updates the record, for instance mCreateTime, so the parameter is not const. The
// inner object comes back as a copy, which lets a test hold one encoding while it makes the next.
plat::Value messageObject(lumMessage& record) { return record.encodeToDictionary().at("message"); }

std::string wire(const plat::Value& members) { return plat::writeJson(plat::Value{{"message", members}}); }

// Works on its own copy, so the caller's object keeps both members. These two are drawn afresh by
// every encoding, and comparing two encodings without removing them would always fail.
plat::Value withoutVaryingMembers(plat::Value message) {
    message.erase("create_time");
    message.erase("local_msg_id");
    return message;
}

TEST(InstantMessageTest, ATextMessageEncodesAsTheServiceReadsIt) {
    lumMessage hi = lumMessage::initTextMessageWithContent("Hi");
    hi.mFromUUID = "4a3c1f0e-8b7d-4e6f-9a2b-1c3d5e7f9a0b";
    hi.mToUUID = "0b9a7f5e-3d1c-4b2a-8f6e-7d8b0e1f3c4a";
    // Read in milliseconds ahead of the encoding, because the record takes its send time when it
    // is encoded, not when it is made. That makes this a true lower bound for create_time.
    const int64_t before = lumoro::sqlBase::getCurrentTimeMsg();
    const plat::Value first = messageObject(hi);

    EXPECT_EQ(first.at("msg_type"), "0");
    EXPECT_EQ(first.at("type"), "friend");
    // The two bytes of "Hi", 48 69 in hex, give "SGk=" in Base64. The encoding member tells the
    // reader to undo it.
    EXPECT_EQ(first.at("msg_content"), "SGk=");
    EXPECT_EQ(first.at("encoding"), "base64");
    EXPECT_EQ(first.at("from_uuid"), *hi.mFromUUID);
    EXPECT_EQ(first.at("to_uuid"), *hi.mToUUID);
    ASSERT_TRUE(first.at("create_time").is_number_integer());
    EXPECT_GE(first.at("create_time").get<int64_t>(), before);
    EXPECT_EQ(hi.mCreateTime, first.at("create_time").get<int64_t>());
    // The pattern is a lower-case random UUID: the third group must start with the version digit 4
    // and the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(first.at("local_msg_id").get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // The eight members are the ones checked above. An exact count also catches an unset field
    // that slips into the wire form as an extra member.
    EXPECT_EQ(first.size(), 8u) << plat::writeJson(first);

    const plat::Value second = messageObject(hi);
    // Encoding the same record twice gives two local ids, so a caller that must refer to a message
    // later has to keep the encoding it sent rather than encode again.
    EXPECT_NE(first.at("local_msg_id"), second.at("local_msg_id"));
    EXPECT_EQ(withoutVaryingMembers(first), withoutVaryingMembers(second));
}

TEST(InstantMessageTest, ARecipientOfExactly32CharactersIsAGroup) {
    // A UUID has 36 characters with its hyphens and 32 without, so the length alone decides the
    // type. Both neighbours, 31 and 33, are tried to show that the match is exact. Length 0 leaves
    // mToUUID unset instead of giving it an empty string.
    const struct {
        size_t length;
        const char* type;
    } cases[] = {{32, "group"}, {31, "friend"}, {33, "friend"}, {36, "friend"}, {0, "friend"}};
    for (const auto& c : cases) {
        lumMessage record = lumMessage::initTextMessageWithContent("x");
        if (c.length) record.mToUUID = std::string(c.length, 'a');
        EXPECT_EQ(messageObject(record).at("type"), c.type) << c.length;
    }
}

TEST(InstantMessageTest, KindsCarryTheirTimesFlagsAndContentObjects) {
    lumMessage voice = lumMessage::initAudioMessageWithContent("a.opus", "files/a.opus");
    const int64_t seconds = lumoro::sqlBase::getCurrentTime();
    EXPECT_LE(std::llabs(voice.mCreateTime - seconds), 2) << "whole seconds until encoded";
    plat::Value encoded = messageObject(voice);
    // The factor 100 separates the two units: for 1700000000 seconds the limit is 170000000000,
    // far above the same time in seconds and below its 1700000000000 milliseconds.
    EXPECT_GT(voice.mCreateTime, seconds * 100) << "milliseconds once encoded";
    EXPECT_EQ(encoded.at("msg_type"), "1");
    EXPECT_EQ(encoded.at("file_name"), "a.opus");

    lumMessage empty;
    // A record without content still writes msg_content, as an empty string, but leaves out
    // encoding since there is no Base64 to announce.
    encoded = messageObject(empty);
    EXPECT_EQ(encoded.at("msg_content"), "");
    EXPECT_FALSE(encoded.contains("encoding"));

    lumMessage two = lumMessage::initTextMessageWithContent("x");
    two.mIsGroupChat = 2;
    EXPECT_FALSE(messageObject(two).contains("is_group_chat"));
    lumMessage binding;
    // This type writes is_group_chat as "0" although the test never sets it, while the text
    // message above drops its value 2. The integer flag goes out as a string.
    binding.mType = 102;
    binding.flag = 3;
    EXPECT_EQ(messageObject(binding).at("is_group_chat"), "0");
    EXPECT_EQ(messageObject(binding).at("flag"), "3");

    lumMessage notice = lumMessage::initNotifyMessage("1001", std::nullopt, "presencechange", "join");
    EXPECT_EQ(notice.mType, 11);
    EXPECT_EQ(notice.mContentDictionary, (plat::Value{{"member", "1001"}, {"name", "presencechange"}, {"value", "join"}}));
    // The dictionary travels inside msg_content and is parsed back on decoding. Whether that
    // happens depends on the message type, as the type 0 and type 10 cases of the decoding test
    // show.
    const lumMessage back = lumMessage::initWithContentString(notice.encodeToString().value());
    EXPECT_EQ(back.mContentDictionary, notice.mContentDictionary);

    lumMessage login = lumMessage::initLoginMessage("4A3C1F0E-8B7D-4E6F-9A2B-1C3D5E7F9A0B", std::nullopt);
    EXPECT_EQ(login.mType, 160);
    // The sender id is lowered in case when the record is built, so ids that differ only in case
    // compare equal afterwards.
    EXPECT_EQ(login.mFromUUID, "4a3c1f0e-8b7d-4e6f-9a2b-1c3d5e7f9a0b");
    EXPECT_FALSE(messageObject(login).contains("to_uuid"));

    lumMessage local = lumMessage::initTextMessageWithContent("x");
    local.mToGroupUUID = "g";
    EXPECT_FALSE(local.isGroupMessage()) << "it reads the received members";
    // Only the trip over the wire fills the received members, so code that builds a message
    // locally can't rely on isGroupMessage() before that.
    EXPECT_TRUE(lumMessage::initWithContentString(local.encodeToString().value()).isGroupMessage());
}

TEST(InstantMessageTest, DecodingReadsWhatSendersWrite) {
    const int64_t before = lumoro::sqlBase::getCurrentTimeMsg();
    // Text is decoded from Base64 only where the result makes sense. "QUJD" becomes "ABC", but
    // "Anna", four characters of the Base64 alphabet, would give the bytes 02 79 da, which are not
    // UTF-8, and must stay "Anna". Numeric ids become strings: 7881234567 doesn't fit 32 bits, and
    // "0049301234" would lose its leading zeros if it passed through an integer.
    const struct {
        plat::Value members;
        std::function<void(const lumMessage&)> check;
    } cases[] = {
        {{{"displayname", nullptr}}, [](const lumMessage& m) { EXPECT_EQ(m.mDisplayName, ""); }},
        {{{"displayname", "(null)"}}, [](const lumMessage& m) { EXPECT_EQ(m.mDisplayName, ""); }},
        {{{"displayname", "Anna"}}, [](const lumMessage& m) { EXPECT_EQ(m.mDisplayName, "Anna"); }},
        {{{"displayname", "QW5uYSBLLg=="}}, [](const lumMessage& m) { EXPECT_EQ(m.mDisplayName, "Anna K."); }},
        {{{"msg_content", "QUJD"}}, [](const lumMessage& m) { EXPECT_EQ(m.mContent, "ABC"); }},
        {{{"msg_content", ""}}, [](const lumMessage& m) { EXPECT_EQ(m.mContent, ""); }},
        {{{"fromuserid", 1005}}, [](const lumMessage& m) { EXPECT_EQ(m.mFromUserId, "1005"); }},
        {{{"fromuserid", 7881234567}}, [](const lumMessage& m) { EXPECT_EQ(m.mFromUserId, "7881234567"); }},
        {{{"fromuserid", "0049301234"}}, [](const lumMessage& m) { EXPECT_EQ(m.mFromUserId, "0049301234"); }},
        {{{"msg_type", 12}}, [](const lumMessage& m) { EXPECT_EQ(m.mType, 12); }},
        {{{"msg_type", "12"}}, [](const lumMessage& m) { EXPECT_EQ(m.mType, 12); }},
        {plat::Value::object(), [](const lumMessage& m) { EXPECT_EQ(m.mType, 0); }},
        {{{"create_time", 1700000000123}}, [](const lumMessage& m) { EXPECT_EQ(m.mCreateTime, 1700000000123); }},
        {{{"create_time", 0}}, [before](const lumMessage& m) { EXPECT_GE(m.mCreateTime, before); }},
        {{{"create_time", -5}}, [before](const lumMessage& m) { EXPECT_GE(m.mCreateTime, before); }},
        {plat::Value::object(), [before](const lumMessage& m) {
             EXPECT_GE(m.mCreateTime, before);
             // mCreateTime falls back to the current time when the member is absent, so it can't
             // tell whether the sender gave one. sentCreateTime() and sentIsGroupChat() report
             // only what was received.
             EXPECT_FALSE(m.sentCreateTime()) << "the store's readers still see no time";
             EXPECT_FALSE(m.sentIsGroupChat());
         }},
        {{{"is_group_chat", "0"}}, [](const lumMessage& m) { EXPECT_EQ(m.sentIsGroupChat(), 0); }},
        {{{"msg_type", "10"}, {"msg_content", "not json"}}, [](const lumMessage& m) {
             // Content that fails to parse costs only the dictionary; the raw text stays readable
             // in mContent.
             EXPECT_TRUE(m.mContentDictionary.is_null());
             EXPECT_EQ(m.mContent, "not json");
         }},
        {{{"msg_type", "0"}, {"msg_content", R"({"a":1})"}},
         [](const lumMessage& m) { EXPECT_TRUE(m.mContentDictionary.is_null()); }},
        {{{"togroupuuid", "g1"}, {"confname", "Room"}}, [](const lumMessage& m) {
             EXPECT_EQ(m.mToGroupUUID, "g1");
             EXPECT_EQ(m.mConfName, "Room");
             EXPECT_TRUE(m.isGroupMessage());
         }},
        // Members of the wrong kind are taken as absent and kept as received.
        {{{"fromuserid", {{"x", 1}}}, {"msg_content", {1, 2}}, {"msg_type", {{"t", 0}}}}, [](const lumMessage& m) {
             // An unusable msg_type gives 0, the same as a missing one, while the optional members
             // stay unset. The original value is still found in mFields.
             EXPECT_FALSE(m.mFromUserId);
             EXPECT_FALSE(m.mContent);
             EXPECT_EQ(m.mType, 0);
             EXPECT_TRUE(m.mFields.at("fromuserid").is_object());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::writeJson(c.members));
        c.check(lumMessage::initWithContentString(wire(c.members)));
    }
}

TEST(InstantMessageTest, UnknownMembersSurviveAReEncode) {
    lumMessage received = lumMessage::initWithContentString(
        wire({{"msg_type", "0"}, {"msg_content", "SGk="}, {"touserid", "7881234567"}, {"fromuserid", 1005}}));
    // touserid comes back unchanged, whereas the numeric fromuserid leaves as the string "1005".
    // The content is decoded to "Hi" on the way in and must be encoded exactly once on the way
    // out.
    const plat::Value again = messageObject(received);
    EXPECT_EQ(again.at("touserid"), "7881234567");
    EXPECT_EQ(again.at("fromuserid"), "1005");
    EXPECT_EQ(again.at("msg_content"), "SGk=");
}

TEST(InstantMessageTest, TextThatIsNoMessageLeavesTheRecordAlone) {
    for (const char* text : {"", "not json", "[1,2]", "42", R"({"message":"x"})", R"({"other":{}})", "{\"message\":{"}) {
        SCOPED_TRACE(text);
        // The record starts with content of its own, so a decode that cleared or half-filled it
        // before finding the text unusable would show.
        lumMessage record = lumMessage::initTextMessageWithContent("kept");
        record.decodeFromString(text);
        EXPECT_EQ(record.mContent, "kept");
        EXPECT_EQ(record.mType, 0);
    }
    // parseMessage fails only for text that is not JSON. "[]" is valid JSON without a message and
    // still yields a record, so a result does not prove that a message was there.
    EXPECT_FALSE(lumMessage::parseMessage("not json"));
    EXPECT_TRUE(lumMessage::parseMessage("[]"));
    EXPECT_FALSE(lumMessage::initWithContentString("not json").mContent);

    lumMessage broken = lumMessage::initTextMessageWithContent("x");
    // The value comes first and the member name second. The bytes ff and fe never occur in UTF-8,
    // and each is replaced by its own U+FFFD, written ef bf bd, hence two of them in the expected
    // text.
    broken.addField(std::string("\xff\xfe"), "bad");
    const auto replaced = broken.encodeToString();
    ASSERT_TRUE(replaced) << "a member in bad UTF-8 is written with the bad bytes replaced";
    EXPECT_NE(replaced->find("\"bad\":\"\xef\xbf\xbd\xef\xbf\xbd\""), std::string::npos) << *replaced;
}

// contentOf is held to the full decode as its reference, so no expected values are listed. The
// inputs cover what a shortcut could get wrong: repeated members, a second "message", the same
// name at another depth, and content that is a number, null or an object.
TEST(InstantMessageTest, TheContentAloneReadsAsTheWholeDecodeReadsIt) {
    // "SGVsbG8=" is Hello in Base64.
    for (const char* text : {"", "not json", "[]", "42", R"({"message":"x"})", R"({"message":{}})",
                             R"({"message":{"msg_content":"plain"}})", R"({"message":{"msg_content":"SGVsbG8="}})",
                             R"({"message":{"msg_content":12345678901234}})", R"({"message":{"msg_content":null}})",
                             R"({"message":{"msg_content":{"a":1},"msg_type":10}})", "{\"message\":{",
                             R"({"message":{"msg_content":"a","msg_content":"b"}})",
                             R"({"message":{"msg_content":"a","msg_content":[1]}})",
                             R"({"message":{"msg_content":"a"},"message":{"msg_type":1}})",
                             R"({"message":{"msg_content":"a"},"message":7})",
                             R"({"other":{"msg_content":"a"},"message":{"x":{"msg_content":"b"}}})",
                             R"([{"message":{"msg_content":"a"}}])", R"({"message":{"msg_content":1.5}})",
                             R"({"message":{"msg_content":-3,"more":[{"msg_content":"x"}]}})"}) {
        SCOPED_TRACE(text);
        const auto whole = lumMessage::parseMessage(text);
        EXPECT_EQ(lumMessage::contentOf(text), whole ? whole->mContent : std::nullopt);
    }
    // One fixed answer, since the comparison above would also pass if both readers failed in the
    // same way.
    EXPECT_EQ(lumMessage::contentOf(R"({"message":{"msg_content":"SGVsbG8="}})"), "Hello");
    // Nesting of 300 arrays is refused even though a readable msg_content stands before it, so the
    // content can't be returned before the rest of the text has been accepted.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    EXPECT_FALSE(lumMessage::contentOf(R"({"message":{"msg_content":"a","x":)" + deep + "}}"));
}

TEST(InstantMessageTest, TheReceivedEnvelopeReadsTheEngineText) {
    // The fields are split at each bar, and the body is the fifth field alone: "y" after a further
    // bar is not part of it.
    auto six = lumoro::lumoroMessage::initWithIncomingMessage("onMessage|a|b|text/plain|x|y");
    EXPECT_EQ(six.remoteContact, "a");
    EXPECT_EQ(six.localContact, "b");
    EXPECT_EQ(six.mimeType, "text/plain");
    EXPECT_EQ(six.messageBody, "x");
    // A first field other than onMessage leaves everything unset. With the right first field but
    // too few others, the ones present are kept, so a reader must check each member by itself.
    auto other = lumoro::lumoroMessage::initWithIncomingMessage("onCall|a|b|text/plain|x");
    EXPECT_FALSE(other.remoteContact || other.messageBody);
    auto shortText = lumoro::lumoroMessage::initWithIncomingMessage("onMessage|a");
    EXPECT_EQ(shortText.remoteContact, "a");
    EXPECT_FALSE(shortText.messageBody);
}

}  // namespace
