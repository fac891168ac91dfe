// Sending texts from the conversation screen: one-to-one through the
// telephony service (registered on kamailio) to the test service's
// instant-messaging post, group and conference texts to the group's post;
// the cleaning, the one-to-one limit and its notice, the stored rows, and
// failed sends that stay failed until they are sent again.

#include <gtest/gtest.h>

#include "ConversationSipFixture.h"
#include "conference/lumConference.h"
#include "foundation/DataEncoding.h"
#include "platform/core/Log.h"
#include "telephony/TelephonyNames.h"
#include "foundation/NotificationCenter.h"
#include "chat/ui/conversation/OneToOneText.h"

namespace {

using ConversationSendingTest = chatuitest::ConversationSipTest;
using namespace lumoro;
using Delivery = MessageTableItem::Delivery;

// The two paths keep the kinds of conversation apart: one-to-one texts are posted to the first,
// group and conference texts to the second. The test service is scripted and its requests are read
// back by these same paths.
constexpr const char* kPost = "/v1.4/instant/messaging";
constexpr const char* kGroupPost = "/web/ConferenceMessage";
// Used for the conversation, its conference and the look-up of stored group rows, which must all
// agree.
constexpr const char* kGroup = "0123456789abcdef0123456789abcdef";

// The wire message a post carried: Base64 in the JSON body (one-to-one)
// or in the form's "message" field (group).
std::optional<lumMessage> postedMessage(const testsupport::RecordedRequest& request) {
    std::string encoded;
    const plat::Value json = request.json();
    // The type is checked before the string is taken, so a body that is not a JSON object with a
    // text "message" falls through to the form field. With neither, an empty text goes to the
    // parser.
    if (json.is_object() && json.value("message", plat::Value()).is_string()) encoded = json.at("message").get<std::string>();
    else encoded = request.field("message").value_or("");
    return lumMessage::parseMessage(textFromBase64String(encoded).value_or(""));
}
// The text of a wire message, from its Base64 "msg_content".
std::string contentOf(const lumMessage& message) {
    const auto content = message.field("msg_content");
    const std::string decoded = textFromBase64String(content).value_or("");
    // Falls back to the plain content when "msg_content" is absent or decodes to nothing.
    return decoded.empty() ? message.mContent.value_or("") : decoded;
}
// A text that is sent again keeps this id, so equal ids on two posts show that both carry the same
// message.
std::string localIdOf(const lumMessage& message) { return message.field("local_msg_id").value_or(""); }

size_t utf16Units(const std::string& text) {
    size_t units = 0;
    // Counts from the first byte of each UTF-8 character: following bytes add 0, a four-byte
    // character adds 2 for its surrogate pair, and others add 1. U+1F600, bytes F0 9F 98 80, gives
    // 2 + 0 + 0 + 0 = 2. The text has to be valid UTF-8.
    for (unsigned char byte : text) units += (byte & 0xC0) == 0x80 ? 0 : (byte >= 0xF0 ? 2 : 1);
    return units;
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Most tests script the service's replies, open bob's conversation, type and send, then wait for
// the row and for its delivery state. The waits run the event loop, because the answer to a post
// comes in later.
class OneToOneSending : public ConversationSendingTest {
protected:
    // The newest message item (index 1, above the typing row).
    MessageTableItemPtr newest() const {
        // A list with only the typing row has no message, and the result is null.
        return screen->messagesCount() > 1 ? screen->objectAtIndex(1) : nullptr;
    }
    // The count includes the typing row, so the first message is waited for with 2. It must match
    // exactly, which also catches a message shown twice.
    bool waitForItems(size_t count) {
        return uitest::pumpUntil([&] { return screen->messagesCount() == count; }, 15);
    }
    // Watches the item and not a row index, so messages that arrive meanwhile do not disturb it.
    bool waitForDelivery(const MessageTableItemPtr& item, Delivery delivery) {
        return uitest::pumpUntil([&] { return item->delivery() == delivery; }, 15);
    }
    void type(const std::string& text) { screen->bottomView()->setInputMessageString(text, true); }
};

TEST_F(OneToOneSending, TheComposersTextIsCleanedSentAndMarkedSentOnTheServicesOk) {
    // The telephony service has to be registered before anything is sent; without it a text fails
    // at once and is never posted.
    ASSERT_TRUE(setUpOnUdp());
    // The replies are used up in order, one per post: the first text is taken, the second refused,
    // and the second is taken when sent again.
    service.replySequence("POST", kPost,
                          {testsupport::Reply::json({{"response", {{"status", "ok"}}}}),
                           testsupport::Reply::json({{"response", {{"status", "fail"}}}}),
                           testsupport::Reply::json({{"response", {{"status", "ok"}}}})});
    screen->setCurrentConversation1(bobsConversation());
    settle();

    type("  a  --  b <<c>>  ");
    screen->bottomView()->sendButtonAction();
    ASSERT_TRUE(waitForItems(2));
    // The ends are trimmed, each run of spaces becomes one, "--" becomes a dash and "<<" and ">>"
    // become angle quotes.
    EXPECT_EQ(textAt(1), "a \u2014 b \u00ABc\u00BB");
    EXPECT_EQ(screen->bottomView()->inputMessageString(), "") << "the input is emptied once the item shows";
    EXPECT_FALSE(screen->allowTyping());
    auto sent = newest();
    ASSERT_TRUE(waitForDelivery(sent, Delivery::Sent));
    auto posts = service.requestsTo("POST", kPost);
    ASSERT_EQ(posts.size(), 1u);
    // The receiver goes in "group_uuid" even though this is a one-to-one text.
    EXPECT_EQ(posts[0].json().value("group_uuid", ""), "bob");
    const auto wire = postedMessage(posts[0]);
    ASSERT_TRUE(wire);
    EXPECT_EQ(contentOf(*wire), "a \u2014 b \u00ABc\u00BB");
    EXPECT_EQ(wire->mFromUUID.value_or(""), "alice");
    EXPECT_EQ(wire->mToUUID.value_or(""), "bob");
    ASSERT_GT(sent->storedRowId(), 0);
    // In the stored rows 1 is waiting for an answer, 2 is sent and 4 is failed.
    EXPECT_EQ(store->getMessageByID(sent->storedRowId())->msgState, 2);

    // The service refuses the next one: failed in the list and in the store.
    type("second");
    screen->sendMessage();
    ASSERT_TRUE(waitForItems(3));
    auto refused = newest();
    ASSERT_TRUE(waitForDelivery(refused, Delivery::Failed));
    // Kept before sending again, since the item then points to a new row and the old number could
    // no longer be read from it.
    const int32_t failedRow = refused->storedRowId();
    EXPECT_EQ(store->getMessageByID(failedRow)->msgState, 4);

    // Sent again: one more post with the same wire text, one row, sent.
    screen->resendItem(refused);
    ASSERT_TRUE(waitForDelivery(refused, Delivery::Sent));
    posts = service.requestsTo("POST", kPost);
    ASSERT_EQ(posts.size(), 3u);
    // The third post repeats the second one's id, so it is the same message and not a new one.
    EXPECT_EQ(localIdOf(*postedMessage(posts[2])), localIdOf(*postedMessage(posts[1])));
    EXPECT_FALSE(store->getMessageByID(failedRow)) << "the failed row gave way to the new one";
    EXPECT_EQ(store->getMessageByID(refused->storedRowId())->msgState, 2);
    // One row for each text, with none left over from the failed try.
    EXPECT_EQ(store->getMessageCount(), 2);
    EXPECT_EQ(screen->messagesCount(), 3u) << "the resent message is not shown twice";

    // A sent message is not sent again.
    screen->resendItem(sent);
    // That nothing was posted can only be seen by letting some time pass first.
    uitest::pumpFor(0.2);
    EXPECT_EQ(service.requestsTo("POST", kPost).size(), 3u);
}

TEST_F(OneToOneSending, RepliesThatAreNoJsonOrMistypedLeaveTheTextFailed) {
    ASSERT_TRUE(setUpOnUdp());
    // Each reply goes wrong at another level: no JSON at all, "response" as a text, "status" as a
    // number, a list at the top, and a server error. All must end as a plain failure, so no level
    // may be read before its type is known.
    const std::vector<testsupport::Reply> replies = {
        testsupport::Reply::text("<html>busy</html>", "text/html"),
        testsupport::Reply::json({{"response", "ok"}}),
        testsupport::Reply::json({{"response", {{"status", 1}}}}),
        testsupport::Reply::json(plat::Value::array({"ok"})),
        testsupport::Reply::json({{"status", "error"}}, 500),
    };
    service.replySequence("POST", kPost, replies);
    screen->setCurrentConversation1(bobsConversation());
    settle();
    for (size_t i = 0; i < replies.size(); ++i) {
        type("reply " + std::to_string(i));
        screen->sendMessage();
        // Failed texts stay in the list, so round i ends with the typing row and i + 1 messages: 2
        // rows in round 0 and 6 in round 4.
        ASSERT_TRUE(waitForItems(2 + i));
        auto item = newest();
        ASSERT_TRUE(waitForDelivery(item, Delivery::Failed)) << "reply " << i;
        EXPECT_EQ(store->getMessageByID(item->storedRowId())->msgState, 4) << "reply " << i;
    }
    // One post per text: a failure is not tried again by itself.
    EXPECT_EQ(service.requestsTo("POST", kPost).size(), replies.size());
}

TEST_F(OneToOneSending, TwoThousandUnitsGoOneMoreShowsTheNoticeKeepsTheTextAndSendsNothing) {
    ASSERT_TRUE(setUpOnUdp());
    service.reply("POST", kPost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    screen->setCurrentConversation1(bobsConversation());
    settle();

    // 1000 characters and 4000 bytes, but 2000 UTF-16 units. Since this text goes and one letter
    // more does not, the limit must count UTF-16 units.
    const std::string faces = repeated("\xF0\x9F\x98\x80", 1000);  // U+1F600, two units each
    type(faces);
    screen->sendMessage();
    ASSERT_TRUE(waitForItems(2));
    ASSERT_TRUE(waitForDelivery(newest(), Delivery::Sent));
    auto posts = service.requestsTo("POST", kPost);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(utf16Units(contentOf(*postedMessage(posts[0]))), 2000u);

    type(faces + "a");
    screen->sendMessage();
    // The notice takes a row of its own above the typing row, so there are now three rows.
    ASSERT_TRUE(waitForItems(3));
    EXPECT_EQ(textAt(1), "message too long, please cut short. (2001 characters, at most 2000)");
    EXPECT_EQ(newest()->delivery(), Delivery::None) << "the notice is local";
    EXPECT_EQ(screen->bottomView()->inputMessageString(), faces + "a") << "the typed text stays to be cut short";
    uitest::pumpFor(0.2);
    EXPECT_EQ(service.requestsTo("POST", kPost).size(), 1u);
    EXPECT_EQ(store->getMessageCount(), 1) << "the notice is not stored";
}

TEST_F(OneToOneSending, AReplyGoesAsWrittenAndLeavesTheInputAlone) {
    ASSERT_TRUE(setUpOnUdp());
    service.reply("POST", kPost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    screen->setCurrentConversation1(bobsConversation());
    settle();
    type("draft");
    // A text passed as an argument skips both the composer and the cleaning, so its outer blanks,
    // double spaces and "--" reach the service as they are.
    screen->sendMessage("  as  -- written  ");
    ASSERT_TRUE(waitForItems(2));
    ASSERT_TRUE(uitest::pumpUntil([&] { return service.requestsTo("POST", kPost).size() == 1; }, 15));
    EXPECT_EQ(contentOf(*postedMessage(service.requestsTo("POST", kPost).at(0))), "  as  -- written  ");
    EXPECT_EQ(screen->bottomView()->inputMessageString(), "draft");

    // Only white space: nothing, and the input keeps it.
    type("   \n ");
    // Without an argument the text comes from the composer, where nothing is left of it after
    // trimming. Nothing is sent, and the input is not emptied either.
    screen->sendMessage();
    uitest::pumpFor(0.2);
    EXPECT_EQ(screen->messagesCount(), 2u);
    EXPECT_EQ(screen->bottomView()->inputMessageString(), "   \n ");
}

// No registration comes before the send here, so the failure is decided on the spot. The item's
// state is therefore read as soon as its row shows, with no wait for an answer.
TEST_F(OneToOneSending, WithoutAUserAgentTheTextIsStoredFailedAndNotPosted) {
    plat::log::Capture log;
    screen->setCurrentConversation1(bobsConversation());
    settle();
    type("nobody listens");
    screen->sendMessage();
    ASSERT_TRUE(waitForItems(2));
    auto item = newest();
    EXPECT_EQ(item->delivery(), Delivery::Failed);
    ASSERT_GT(item->storedRowId(), 0);
    EXPECT_EQ(store->getMessageByID(item->storedRowId())->msgState, 4);
    EXPECT_GE(log.count("UAC not setup"), 1u);
    uitest::pumpFor(0.2);
    EXPECT_TRUE(service.requestsTo("POST", kPost).empty());

    // Registered now, the text goes on request, stored once.
    ASSERT_TRUE(setUpOnUdp());
    service.reply("POST", kPost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    screen->resendItem(item);
    ASSERT_TRUE(waitForDelivery(item, Delivery::Sent));
    EXPECT_EQ(service.requestsTo("POST", kPost).size(), 1u);
    // The new row replaces the failed one, so the count stays at one.
    EXPECT_EQ(store->getMessageCount(), 1);
}

// The same while the store refuses the row: the text is kept and stored
// failed once the store takes it (not waiting, which a restart would post).
TEST_F(OneToOneSending, WithoutAUserAgentATextTheStoreRefusesIsKeptAndStoredFailed) {
    // The trigger makes every insert into the table fail, as on a full disk. Being TEMP, it lives
    // in this connection's temporary schema and not in the database file, which is why it is
    // dropped as temp.refuseRows.
    ASSERT_TRUE(store->execSql("CREATE TEMP TRIGGER refuseRows BEFORE INSERT ON main.MessagesTab "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    screen->setCurrentConversation1(bobsConversation());
    settle();
    type("kept while full");
    screen->sendMessage();
    ASSERT_TRUE(waitForItems(2));
    auto item = newest();
    EXPECT_EQ(item->delivery(), Delivery::Failed);
    // A negative row id marks a text that is held in memory until the store takes it.
    EXPECT_LT(item->storedRowId(), 0) << "kept, not stored";
    ASSERT_TRUE(store->execSql("DROP TRIGGER temp.refuseRows"));
    // Once the trigger is gone the store puts the kept text in by itself, and the count of kept
    // messages falls to 0.
    ASSERT_TRUE(uitest::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 15));
    const auto rows = store->getAllMessage();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().msgState, 4);
    // A text stored as waiting would be listed here, and this list has to be empty for one that
    // has already failed.
    EXPECT_TRUE(store->getUnansweredSendMessages().empty());
}

// Own texts read back from the store show what the store holds: one still
// waiting for the service's answer as sending (an earlier run posted it),
// one the service refused as failed and ready to be sent again; the answer
// that settles the waiting one later updates it in the list.
TEST_F(OneToOneSending, StoredOwnTextsShowWaitingOrRefusedAndTheLaterAnswerUpdatesThem) {
    plat::log::Capture log;
    // saveSendMessage leaves a new row in the waiting state, 1, so only the other states need an
    // update. The row id it returns is how the tests below find the item.
    auto stored = [&](const std::string& words, int32_t state) {
        lumMessage message = OneToOneText::message(words, "alice", "bob");
        const int32_t row = store->saveSendMessage("bob", "alice", "bob", "bob", "alice",
                                                   message.encodeToString().value_or(""), message, 0);
        if (state != 1) store->updateSendMessageState(row, state);
        return row;
    };
    const int32_t sent = stored("sent", 2);
    const int32_t refused = stored("refused", 4);
    const int32_t waiting = stored("waiting", 1);
    auto dialog = bobsConversation();
    // The same pair of ids the rows were saved with.
    dialog->mLocalUUID = "alice";
    dialog->mRemoteUUID = "bob";
    screen->setCurrentConversation1(dialog);
    settle();
    ASSERT_TRUE(waitForItems(4)) << screen->messagesCount();
    // Goes by row id and not by position; the result is null if no item shows that row, so all
    // three are checked before they are used.
    auto itemOf = [&](int32_t row) -> MessageTableItemPtr {
        for (const auto& item : screen->messageList())
            if (item->storedRowId() == row) return item;
        return nullptr;
    };
    ASSERT_TRUE(itemOf(sent) && itemOf(refused) && itemOf(waiting));
    // A sent text read back from the store carries no mark, unlike one sent from the open screen,
    // which ends as Sent.
    EXPECT_EQ(itemOf(sent)->delivery(), Delivery::None);
    EXPECT_EQ(itemOf(refused)->delivery(), Delivery::Failed);
    EXPECT_FALSE(itemOf(refused)->sentJson().empty()) << "ready to be sent again";
    EXPECT_EQ(itemOf(waiting)->delivery(), Delivery::Sending);
    EXPECT_EQ(log.count("shows 1 own messages waiting for the service and 1 refused"), 1u);

    // This is the notification a later answer brings: status 2, the stored code for sent, and the
    // row id that tells which item to update.
    NotificationCenter::defaultCenter().post(
        ONMESSAGESTATUS, {}, UserInfo::fromValue(plat::Value{{"status", 2}, {"id", waiting}}));
    EXPECT_TRUE(waitForDelivery(itemOf(waiting), Delivery::Sent));
}

TEST_F(OneToOneSending, AConversationOfNoServiceKindSendsNothing) {
    auto dialog = bobsConversation();
    screen->setCurrentConversation1(dialog);
    settle();
    // The kind is changed only after the conversation is open, so the list loads as usual and it
    // is the sending that meets a kind without a service.
    dialog->wType = 0;
    type("kept");
    screen->sendMessage();
    uitest::pumpFor(0.2);
    EXPECT_EQ(screen->messagesCount(), 1u);
    EXPECT_EQ(screen->bottomView()->inputMessageString(), "kept");
}

// Takes over the typing and waiting helpers and swaps the conversation for one with a group behind
// it. A group text is stored when the service takes it, not when it is sent, so these tests count
// rows only after the answer.
class GroupSending : public OneToOneSending {
protected:
    // Kind 3 is a group chat and kind 2 a conference; both post to the same path.
    std::shared_ptr<TL_conversation> groupConversation(int32_t kind) {
        auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
        dialog->wType = kind;
        dialog->conference = lumConference::initWithNewUUID(kGroup);
        // The "+" is there because a form has to write it as %2B; left bare, it would be read back
        // as a space.
        dialog->conference->password = "Gr0up+Pass";
        dialog->mRemoteUUID = kGroup;
        return dialog;
    }
    void adjustLinks(ConversationLinks& links) override {
        // Group posts carry this id as "lumoro_id".
        links.ownDirectoryId = [] { return std::string("7880001"); };
    }
    // Also leaves the state of the last row in lastRowState, so it has to be called before that
    // field is read. With no rows the field keeps its earlier value.
    int groupRows() {
        int count = 0;
        for (const auto& row : store->getGroupMessageBatch(kGroup, -1, 0)) {
            ++count;
            lastRowState = row.msgState;
        }
        return count;
    }
    int lastRowState = -1;
};

TEST_F(GroupSending, APostTheGroupTakesIsStoredSentOthersStayFailedUntilSentAgain) {
    api.setMToken("token-1");
    // Used in order: the long text is taken, the next three fail each in another way, and the last
    // reply is for the one sent again.
    service.replySequence("POST", kGroupPost,
                          {testsupport::Reply::json({{"status", "ok"}}),
                           testsupport::Reply::json({{"status", "error"}}, 500),
                           testsupport::Reply::json({{"status", "fail"}}),
                           testsupport::Reply::text("<html>not json</html>", "text/html"),
                           testsupport::Reply::json({{"status", "ok"}})});
    screen->setCurrentConversation1(groupConversation(3));
    settle();

    // Over the one-to-one limit, a group text still goes. Its letters make
    // "+" in the Base64 of the content, which the form must keep.
    const std::string longText = repeated("g~>?\u00FC", 1000);
    ASSERT_EQ(utf16Units(longText), 5000u);
    type(longText);
    screen->sendMessage();
    ASSERT_TRUE(waitForItems(2));
    auto first = newest();
    ASSERT_TRUE(waitForDelivery(first, Delivery::Sent));
    auto posts = service.requestsTo("POST", kGroupPost);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].field("lumoro_id").value_or(""), "7880001");
    EXPECT_EQ(posts[0].field("group_uuid").value_or(""), kGroup);
    EXPECT_EQ(posts[0].field("password").value_or(""), "Gr0up+Pass");
    EXPECT_EQ(posts[0].field("token").value_or(""), "token-1");
    const auto wire = postedMessage(posts[0]);
    ASSERT_TRUE(wire);
    // Makes sure the content really holds a "+", without which the comparison after it would say
    // nothing about the form's encoding.
    EXPECT_NE(wire->field("msg_content").value_or("").find('+'), std::string::npos);
    EXPECT_EQ(contentOf(*wire), longText);
    EXPECT_EQ(wire->mToGroupUUID.value_or(""), kGroup);
    EXPECT_EQ(wire->mFromUserId.value_or(""), "alice");
    EXPECT_EQ(wire->sentIsGroupChat().value_or(0), 1);
    EXPECT_EQ(groupRows(), 1);
    EXPECT_EQ(lastRowState, 2);

    // A 500, a refusal and a reply that is no JSON: failed, nothing stored.
    std::vector<MessageTableItemPtr> failed;
    // The rows expected are the typing row, the first text, the failed ones so far and the new
    // one: 3 in the first round and 5 in the last.
    for (const char* text : {"five hundred", "refused", "not json"}) {
        type(text);
        screen->sendMessage();
        ASSERT_TRUE(waitForItems(2 + failed.size() + 1));
        failed.push_back(newest());
        ASSERT_TRUE(waitForDelivery(failed.back(), Delivery::Failed)) << text;
    }
    // Still only the first text. A refused one-to-one text is stored as failed, but a refused
    // group text lives only in the list until it is sent again.
    EXPECT_EQ(groupRows(), 1);

    // Sent again: one post with the same "local_msg_id", one row.
    screen->resendItem(failed[0]);
    ASSERT_TRUE(waitForDelivery(failed[0], Delivery::Sent));
    posts = service.requestsTo("POST", kGroupPost);
    ASSERT_EQ(posts.size(), 5u);
    // Post 1 was "five hundred" and post 4 is the same text sent again, after the two other
    // failures in between.
    EXPECT_EQ(localIdOf(*postedMessage(posts[4])), localIdOf(*postedMessage(posts[1])));
    EXPECT_EQ(groupRows(), 2);
}

// Texts sent one after another reach the group in that order, each posted
// once the one before it is answered, though the first answer is slow: the
// group's stored rows, kept as the answers come, are in that order too.
TEST_F(GroupSending, TextsSentOneAfterAnotherArePostedAndStoredInThatOrder) {
    testsupport::Reply slow = testsupport::Reply::json({{"status", "ok"}});
    // The delay shows the order: if all three were posted at once, "two" and "three" would be
    // answered first and stored ahead of "one".
    slow.delay = std::chrono::milliseconds(600);
    const testsupport::Reply ok = testsupport::Reply::json({{"status", "ok"}});
    service.replySequence("POST", kGroupPost, {slow, ok, ok});
    screen->setCurrentConversation1(groupConversation(3));
    settle();
    const std::vector<std::string> words{"one", "two", "three"};
    std::vector<MessageTableItemPtr> sent;
    for (const auto& text : words) {
        type(text);
        screen->sendMessage();
        // Waits only until the text shows, not until it is answered, so the second and third are
        // sent while the first is still on its way.
        ASSERT_TRUE(waitForItems(sent.size() + 2));
        sent.push_back(newest());
    }
    for (const auto& item : sent) ASSERT_TRUE(waitForDelivery(item, Delivery::Sent));
    std::vector<std::string> posted, stored;
    for (const auto& post : service.requestsTo("POST", kGroupPost)) posted.push_back(contentOf(*postedMessage(post)));
    // A row that cannot be parsed is skipped, which leaves the list short and fails the
    // comparison.
    for (const auto& row : store->getGroupMessageBatch(kGroup, -1, 0))
        if (const auto message = lumMessage::parseMessage(row.content)) stored.push_back(contentOf(*message));
    EXPECT_EQ(posted, words);
    EXPECT_EQ(stored, words);
}

TEST_F(GroupSending, AConferenceTextIsNoGroupChatAndTheGroupPasswordIsNeverLogged) {
    // The capture starts before the conversation is opened, so it covers the opening as well as
    // the send.
    plat::log::Capture log;
    service.reply("POST", kGroupPost, testsupport::Reply::json({{"status", "ok"}}));
    screen->setCurrentConversation1(groupConversation(2));
    settle();
    type("to the conference");
    screen->sendMessage();
    ASSERT_TRUE(waitForItems(2));
    ASSERT_TRUE(waitForDelivery(newest(), Delivery::Sent));
    const auto wire = postedMessage(service.requestsTo("POST", kGroupPost).at(0));
    ASSERT_TRUE(wire);
    EXPECT_FALSE(wire->sentIsGroupChat().has_value()) << "written only for group chats";
    // Both spellings are looked for: the password as it is held, and as a form body writes it,
    // with "+" as %2B. A logged request body would contain only the second.
    EXPECT_EQ(log.joined().find("Gr0up+Pass"), std::string::npos);
    EXPECT_EQ(log.joined().find("Gr0up%2BPass"), std::string::npos);
}

}  // namespace
