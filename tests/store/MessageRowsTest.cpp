// One-to-one messages, conversation summaries and drafts.

#include <gtest/gtest.h>

#include <thread>

#include "MessageTestLinks.h"
#include "foundation/NotificationNames.h"
#include "StoreFixture.h"
#include "platform/core/Log.h"
#include "store/NewestMessagesWalk.h"

namespace storetest {
namespace {

// Checks stored messages together with the conversation summary kept for each pair of local and
// remote uuid. Messages go in through insertMessagesTab or, as they would arrive, through
// saveReceivedMessage; the store then updates the summary with its unread count and posts
// notifications. For a sender without a card the summary waits for a lookup at the linked service,
// so those tests pump the main loop before they look. The last tests compare pages and the
// newest-first walk with plain ordered reads of the same table.
constexpr const char* kLocal = "11111111-aaaa-bbbb-cccc-000000000001";
constexpr const char* kRemote = "22222222-aaaa-bbbb-cccc-000000000002";
constexpr const char* kOtherRemote = "33333333-aaaa-bbbb-cccc-000000000003";
// In milliseconds, the unit the writers are given here. The same moment in seconds is 1700000000,
// which one test below stores to see it corrected.
constexpr int64_t kBaseTime = 1700000000000;

// Tests start as account 1 with call ID 1001. Those that need cards, a service or a file handler
// link them with setMessageLinks before the first message goes in.
class MessageRowsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store->setUserid(1);
        store->setMCallId("1001");
    }
    // Inserts a received, unread message and returns its row ID, or 0 for a type that is not kept.
    // The JSON body repeats the uuids, type and time of the columns. The contact is 2002 whatever
    // the remote uuid, so two conversations can share one contact.
    int32_t received(int type, const std::string& remote, int64_t time, const std::string& local = kLocal) {
        return store->insertMessagesTab(0, local, remote, type, 0, 3, time, "2002", "1001",
                                        messageJson(type, remote, local, time), std::nullopt, 1, "");
    }
    // Wraps a body as it arrives from the network. The two SIP addresses stand in for the uuids
    // when the body names none.
    lumoro::lumoroMessage incoming(const std::string& body) {
        lumoro::lumoroMessage message;
        message.remoteContact = "sip:2002@example.org";
        message.localContact = "sip:1001@example.org";
        message.messageBody = body;
        return message;
    }
};

TEST_F(MessageRowsTest, PagesNewestFirstAndCountsOnlyCountedTypes) {
    // 45 kept messages, every ninth of type 17 (paged, not counted), plus
    // another account's messages in the same conversation.
    for (int i = 0; i < 45; ++i) ASSERT_GT(received(i % 9 == 0 ? 17 : 0, kRemote, kBaseTime + i), 0);
    store->setUserid(2);
    for (int i = 0; i < 5; ++i) received(0, kRemote, kBaseTime + 100 + i);
    store->setUserid(1);

    // Pages are counted from the newest message, but the rows inside a page run oldest first. Page
    // 0 is therefore +15 to +44, page 1 is +0 to +14, and batch -1 gives all 45 in rising order.
    auto first = store->getMessageGroup(kLocal, kRemote, 0, 30);
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(first.front().createTime, kBaseTime + 15);
    EXPECT_EQ(first.back().createTime, kBaseTime + 44);
    auto second = store->getMessageGroup(kLocal, kRemote, 1, 30);
    ASSERT_EQ(second.size(), 15u);
    EXPECT_EQ(second.front().createTime, kBaseTime);
    EXPECT_EQ(second.back().createTime, kBaseTime + 14);
    EXPECT_TRUE(store->getMessageGroup(kLocal, kRemote, 2, 30).empty());
    auto all = store->getMessageGroup(kLocal, kRemote, -1, 30);
    ASSERT_EQ(all.size(), 45u);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].createTime, all[i].createTime);

    // Type 17 falls on i = 0, 9, 18, 27 and 36, so the conversation counts 45 - 5 = 40, while the
    // account's message count takes in all 45.
    EXPECT_EQ(store->getMessageGroupMessageCount(kLocal, kRemote), 40);
    EXPECT_EQ(store->getMessageCount(), 45);
}

TEST_F(MessageRowsTest, TypesNotKeptWriteNothingAndPostNothing) {
    UnreadCounter unread;
    for (int type : {9, 10, 15, 160}) EXPECT_EQ(received(type, kRemote, kBaseTime), 0) << type;
    // Notifications arrive through the main loop, so it has to run for a moment before their
    // absence means anything.
    testsupport::pumpFor(0.05);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MessagesTab"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MessageSummaryTab"), 0);
    EXPECT_EQ(unread.posts, 0);
}

TEST_F(MessageRowsTest, UnknownSenderGetsNameAfterOneLookupForTheMessagesThatCameMeanwhile) {
    testsupport::TestService service;
    plat::Value card = {{"status", "ok"},
                        {"response", {{"data", {{"item", {{"displayname", "Ada"}, {"avatar", "ada.png"}}}}}}}};
    // The second message comes while the card is asked for: the summary must
    // still show it, and its count both.
    auto slow = testsupport::Reply::json(card);
    // The delay keeps the lookup open long enough for the second message to be saved before the
    // card arrives.
    slow.delay = std::chrono::milliseconds(300);
    service.reply("GET", std::string("/inbox/") + kRemote, slow);
    auto cards = std::make_shared<MemoryCards>();
    // The account's own card is known, so the sender's is the one lookup that is needed.
    cards->cards[kLocal] = {"Me", "me.png"};
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(cards, link, nullptr);
    UnreadCounter unread;

    int32_t callbackRow = -1;
    // For a text message the callback gets the new row's ID, the same value the save returns.
    int32_t first = store->saveReceivedMessage(incoming(messageJson(0, kRemote, kLocal, kBaseTime + 1)),
                                               [&](int row) { callbackRow = row; });
    EXPECT_GT(first, 0);
    EXPECT_EQ(callbackRow, first);
    int32_t second = store->saveReceivedMessage(incoming(messageJson(0, kRemote, kLocal, kBaseTime + 2)));
    EXPECT_GT(second, first);
    // Both messages are stored by now, but the summary is held back until the lookup ends.
    EXPECT_FALSE(store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote));

    ASSERT_TRUE(testsupport::pumpUntil([&] { return unread.posts == 1; }, 10));
    // A second notification would come late, after the wait above has ended; this gives it time to
    // show up.
    testsupport::pumpFor(0.1);
    EXPECT_EQ(unread.posts, 1);
    EXPECT_EQ(service.requestsTo("GET", std::string("/inbox/") + kRemote).size(), 1u);
    auto summary = store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->remoteName, "Ada");
    EXPECT_EQ(summary->remoteAvatar, "ada.png");
    EXPECT_EQ(summary->localName, "Me");
    // In a summary hasRead is the number of unread messages, not a flag as in a message row. Both
    // messages count, though one lookup and one notification served them.
    EXPECT_EQ(summary->hasRead, 2);
    EXPECT_EQ(summary->localMsgId, second);
    EXPECT_EQ(summary->contact, "2002");
    EXPECT_EQ(store->getTotalSummaryHasReadCount(), 2);

    // An own message keeps the count and the names, and posts nothing.
    EXPECT_GT(store->saveSendMessage(std::string("2002"), std::string(kLocal), std::string(kRemote), std::nullopt,
                                     std::string("1001"), messageJson(0, kLocal, kRemote, kBaseTime + 3),
                                     std::nullopt, 0),
              0);
    testsupport::pumpFor(0.05);
    summary = store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote);
    EXPECT_EQ(summary->hasRead, 2);
    EXPECT_EQ(summary->remoteName, "Ada");
    EXPECT_EQ(summary->msgState, 1);
    EXPECT_EQ(unread.posts, 1);

    // Setting the count to zero is a change in unread messages too, so it posts the second
    // notification.
    EXPECT_TRUE(store->resetSummaryHasRead(kLocal, kRemote));
    EXPECT_EQ(store->getTotalSummaryHasReadCount(), 0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return unread.posts == 2; }));
}

// 1000 messages go round 50 senders, 20 for each. Sender s writes last at i = 950 + s, which is
// the time its summary must show.
TEST_F(MessageRowsTest, ABurstFromNewSendersAsksForEachSendersCardOnce) {
    testsupport::TestService service;
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(std::make_shared<MemoryCards>(), link, nullptr);
    UnreadCounter unread;
    auto sender = [](int i) {
        char uuid[64];
        // Padding to twelve digits gives the last group of the uuid its full width, so the 50
        // uuids differ only in that number.
        std::snprintf(uuid, sizeof uuid, "44444444-aaaa-bbbb-cccc-%012d", i % 50);
        return std::string(uuid);
    };
    for (int i = 0; i < 1000; ++i) ASSERT_GT(received(0, sender(i), kBaseTime + i), 0);
    // Summaries appear as their lookups end, so a total of 1000 means that all 50 are written with
    // their full counts.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return store->getTotalSummaryHasReadCount() == 1000; }, 30));
    for (int s = 0; s < 50; ++s) {
        EXPECT_EQ(service.requestsTo("GET", "/inbox/" + sender(s)).size(), 1u) << sender(s);
        auto summary = store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, sender(s));
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->hasRead, 20);
        EXPECT_EQ(summary->createTime, kBaseTime + 950 + s);
    }
}

TEST_F(MessageRowsTest, FailedLookupStillWritesSummaryWithoutRemoteName) {
    testsupport::TestService service;
    // The service does answer, but with an error status and no card. The message must still reach
    // a summary, with an empty name.
    service.reply("GET", std::string("/inbox/") + kRemote, testsupport::Reply::json({{"status", "error"}}));
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(std::make_shared<MemoryCards>(), link, nullptr);
    UnreadCounter unread;
    // This counter listens for a different notification from the one above, so the two are counted
    // apart.
    UnreadCounter listsRead(lumoro::WHATSUP_UPDATE);
    ASSERT_GT(received(0, kRemote, kBaseTime), 0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return unread.posts == 1; }));
    // The summary came after the message: the conversation lists are told.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return listsRead.posts == 1; }));
    auto summary = store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->remoteName, "");
    EXPECT_EQ(summary->hasRead, 1);
}

TEST_F(MessageRowsTest, DeletingNewestRebuildsSummaryFromItsOwnConversation) {
    auto cards = std::make_shared<MemoryCards>();
    // With both cards at hand the summaries are written at once and no service link is needed.
    cards->cards[kRemote] = {"Ada", "a.png"};
    cards->cards[kOtherRemote] = {"Ada at work", "w.png"};
    store->setMessageLinks(cards, nullptr, nullptr);
    // Two conversations with the same contact "2002".
    int32_t a1 = received(0, kRemote, kBaseTime + 1);
    int32_t b1 = received(0, kOtherRemote, kBaseTime + 2);
    int32_t a2 = received(0, kRemote, kBaseTime + 3);
    int32_t b2 = received(0, kOtherRemote, kBaseTime + 4);
    // One failed insert gives an ID of 0 and makes the whole product 0.
    ASSERT_GT(a1 * b1 * a2 * b2, 0);

    // After a2 goes, the newest message for contact 2002 is b2, yet summary A must fall back to
    // a1. The rebuild therefore has to go by the uuid pair and not by the contact. The unread
    // count drops from 2 to 1, since a2 was unread.
    EXPECT_TRUE(store->deleteEntireMessage(a2));
    auto summaryA = store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote);
    ASSERT_TRUE(summaryA);
    EXPECT_EQ(summaryA->localMsgId, a1);
    EXPECT_EQ(summaryA->remoteName, "Ada");
    EXPECT_EQ(summaryA->hasRead, 1);
    auto summaryB = store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kOtherRemote);
    ASSERT_TRUE(summaryB);
    EXPECT_EQ(summaryB->localMsgId, b2);
    EXPECT_EQ(summaryB->remoteName, "Ada at work");

    // An older message goes without touching the summary's message.
    EXPECT_TRUE(store->deleteEntireMessage(b1));
    EXPECT_EQ(store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kOtherRemote)->localMsgId, b2);
    // The only message takes its summary with it.
    EXPECT_TRUE(store->deleteEntireMessage(a1));
    EXPECT_FALSE(store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote));
}

TEST_F(MessageRowsTest, StateUpdatesFollowTheNewestMessageOnly) {
    int32_t older = received(0, kRemote, kBaseTime);
    int32_t newest = received(0, kRemote, kBaseTime + 1);
    // A result of 1 is stored as state 2 and a result of 0 as state 4. The code arrives as text
    // and is stored as the number 200.
    EXPECT_TRUE(store->updateSendMessageStatus(newest, 1, "200", "2002", "OK"));
    EXPECT_EQ(store->getMessageByID(newest)->msgState, 2);
    EXPECT_EQ(store->getMessageByID(newest)->sipresultcode, 200);
    EXPECT_EQ(store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote)->msgState, 2);
    EXPECT_TRUE(store->updateSendMessageStatus(newest, 0, "503", "2002", "Busy"));
    EXPECT_EQ(store->getMessageByID(newest)->msgState, 4);
    // The summary shows the state of the newest message, so a change to an older one must leave it
    // at 4.
    EXPECT_TRUE(store->updateSendMessageState(older, 1));
    EXPECT_EQ(store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote)->msgState, 4);

    // Reading an unread received message takes it off the count.
    int32_t unreadOne = received(0, kRemote, kBaseTime + 2);
    EXPECT_EQ(store->getTotalSummaryHasReadCount(), 3);
    // In the message row hasRead becomes 1, while the summary's count goes from 3 to 2. Reading
    // the same message again must not take off another one.
    EXPECT_TRUE(store->updateMessageAsRead(unreadOne));
    EXPECT_EQ(store->getMessageByID(unreadOne)->hasRead, 1);
    EXPECT_EQ(store->getTotalSummaryHasReadCount(), 2);
    EXPECT_TRUE(store->updateMessageAsRead(unreadOne));
    EXPECT_EQ(store->getTotalSummaryHasReadCount(), 2);
}

TEST_F(MessageRowsTest, OtherAccountsRowsStayInvisibleAndUntouched) {
    store->setUserid(2);
    received(0, kRemote, kBaseTime);
    store->insertMessageDraftTab(0, "2002", std::string("theirs"), std::nullopt);
    store->setUserid(1);
    EXPECT_EQ(store->getMessageCount(), 0);
    EXPECT_TRUE(store->getMessageGroup(kLocal, kRemote, -1, 30).empty());
    EXPECT_FALSE(store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote));
    EXPECT_TRUE(store->getSummaryMessages()->empty());
    EXPECT_EQ(store->getTotalSummaryHasReadCount(), 0);
    // Both deletions report success although account 1 has nothing to delete. Account 2's message
    // and summary, with the same contact and uuids, must survive them.
    EXPECT_TRUE(store->deleteMessageWithContact("2002"));
    EXPECT_TRUE(store->clearAllMessage());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MessagesTab WHERE UserId = 2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MessageSummaryTab WHERE UserId = 2"), 1);

    // One draft per partner, per account.
    store->insertMessageDraftTab(0, "2002", std::string("first"), std::nullopt);
    // A second draft for the same partner replaces the first instead of adding a row. Account 2's
    // draft for 2002 is left as it was.
    store->insertMessageDraftTab(0, "2002", std::string("second"), std::nullopt);
    auto drafts = store->searchMessageDrafTab(lumoro::SqlQuery{
        "SELECT ID, UserId, Message_Type, Partner_Contact, Message_Content, Attachment_Name FROM MessagesDraftTab "
        "WHERE UserId = ?",
        {int64_t{1}}});
    ASSERT_EQ(drafts->size(), 1u);
    EXPECT_EQ(drafts->front().content, "second");
    EXPECT_EQ(count("SELECT COUNT(*) FROM MessagesDraftTab WHERE UserId = 2"), 1);
}

TEST_F(MessageRowsTest, ReceivePathFillsMissingUuidsAndHandsFilesOn) {
    // Takes the place of the file handler: it notes who sent the file and answers with 1, which is
    // how the test tells its callback from one carrying a row ID.
    struct Files : lumoro::ReceivedFileHandler {
        void receiveBizcard(const lumoro::lumMessage&, lumoro::ReceiveCallback callback) override { callback(1); }
        void receiveFileMessage(const lumoro::lumMessage& message, lumoro::ReceiveCallback callback) override {
            sender = message.mFromUserId.value_or("");
            callback(1);
        }
        std::string sender;
    };
    auto files = std::make_shared<Files>();
    store->setMessageLinks(nullptr, nullptr, files);

    std::vector<int> callbacks;
    auto record = [&](int value) { callbacks.push_back(value); };
    // Without uuids the sender's whole SIP address becomes the remote uuid, and the part between
    // sip: and @ becomes the contact.
    plat::Value noUuids = {{"message", {{"msg_type", 0}, {"create_time", kBaseTime}}}};
    int32_t text = store->saveReceivedMessage(incoming(plat::writeJson(noUuids)), record);
    ASSERT_GT(text, 0);
    auto stored = store->getMessageByID(text);
    EXPECT_EQ(stored->remoteUuid, "sip:2002@example.org");
    EXPECT_EQ(stored->contact, "2002");
    EXPECT_EQ(stored->callid, "1001");

    // A file message is stored as a row and also handed to the handler. The callback then comes
    // from the handler, so it carries 1 and not the row ID.
    int32_t image = store->saveReceivedMessage(
        incoming(messageJson(2, kRemote, kLocal, kBaseTime + 1, {{"file_name", "pic.jpg"}})), record);
    EXPECT_GT(image, 0);
    EXPECT_EQ(store->getMessageRecordByAttachment("pic.jpg")->ID, image);
    EXPECT_EQ(files->sender, "sip:2002@example.org");
    EXPECT_EQ(store->saveReceivedMessage(incoming(messageJson(10, kRemote, kLocal, kBaseTime)), record), 0);
    // The values are the text's row ID, the handler's 1 and a 0 for type 10. A kept or dropped
    // message calls back once either way.
    EXPECT_EQ(callbacks, (std::vector<int>{text, 1, 0}));
    EXPECT_EQ(store->saveReceivedMessage(std::nullopt), 0);
}

TEST_F(MessageRowsTest, ReadersTurnStoredTextsBack) {
    // A row whose time is in seconds reads the time the message carries.
    store->connection().execSql(
        "INSERT INTO MessagesTab (UserId, Local_UUID, Remote_UUID, Message_Type, Create_Time, Message_Content) "
        "VALUES (1, ?, ?, 0, 1700000000, ?)",
        {std::string(kLocal), std::string(kRemote), messageJson(0, kRemote, kLocal, kBaseTime + 7)});
    EXPECT_EQ(store->getAllMessage().front().createTime, kBaseTime + 7);
    store->insertMessageSummaryTab(0, std::string(kLocal), std::string(kRemote), 1, 0, 0, 3, kBaseTime, "2002",
                                   "1001", std::string("{}"), std::nullopt, std::nullopt, std::string("Ada"),
                                   std::nullopt, std::nullopt);
    auto summary = store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote);
    // The name left unset is stored as the literal text (null), and the reader turns it back into
    // empty text.
    EXPECT_EQ(rawText("SELECT Local_Name FROM MessageSummaryTab"), "(null)");
    EXPECT_EQ(summary->localName, "");
    EXPECT_EQ(summary->attachmentName, "");
    EXPECT_EQ(summary->remoteName, "Ada");
    // Passing no query gives no result at all, while a query that fails gives an empty list.
    // Callers can tell the two apart.
    EXPECT_FALSE(store->searchMessagesTab(std::nullopt));
    EXPECT_TRUE(store->searchMessagesTab(lumoro::SqlQuery{"SELECT nonsense FROM nowhere", {}})->empty());
}

TEST_F(MessageRowsTest, DuplicateCheckFindsTheSendersMessageId) {
    received(0, kRemote, kBaseTime);
    const int32_t row = store->insertMessagesTab(
        0, kLocal, kRemote, 0, 0, 3, kBaseTime + 1, "2002", "1001",
        messageJson(0, kRemote, kLocal, kBaseTime + 1, {{"local_msg_id", 4711}}), std::nullopt, 1, "");
    // This newer row has a body that is not JSON. The search for a message ID has to pass over it
    // and still find 4711.
    store->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, kBaseTime + 2, "2002", "1001", std::string("not json"),
                             std::nullopt, 1, "");
    EXPECT_TRUE(store->hasMessageWithLocalMsgId("4711"));
    EXPECT_FALSE(store->hasMessageWithLocalMsgId("4712"));
    // The row itself, for the signed-in account only.
    EXPECT_EQ(store->messageIdWithLocalMsgId("4711"), row);
    EXPECT_EQ(store->messageIdWithLocalMsgId("4712"), 0);
    // An empty ID gives 0 and must not match a message that carries none.
    EXPECT_EQ(store->messageIdWithLocalMsgId(""), 0);
    store->setUserid(2);
    EXPECT_EQ(store->messageIdWithLocalMsgId("4711"), 0);
}

// Pages and state updates on a worker thread against writes on the main
// thread; meant to run under the thread sanitizer as well.
TEST_F(MessageRowsTest, WorkerReadsAndMainWritesShareTheConnection) {
    // Durability is not under test here; without syncing every commit the
    // 10,000 rounds take seconds rather than minutes.
    store->connection().execSql("PRAGMA synchronous = OFF");
    store->connection().query("PRAGMA journal_mode = MEMORY", {}, [](const lumoro::SqlRow&) { return false; });
    // Gives the worker a row to page and to update from its first round on.
    int32_t seed = received(0, kRemote, kBaseTime);
    plat::log::Capture log;
    std::atomic<bool> workerDone{false};
    std::atomic<int> pagesRead{0};
    std::thread worker([&] {
        for (int round = 0; round < 10000; ++round) {
            if (!store->getMessageGroup(kLocal, kRemote, round % 3, 30).empty()) ++pagesRead;
            store->updateSendMessageState(seed, round % 2 ? 2 : 4);
        }
        workerDone = true;
    });
    int written = 0;
    // The main thread writes for as long as the worker runs, so the number of messages differs
    // from run to run and has to be counted.
    while (!workerDone) {
        if (received(0, kRemote, kBaseTime + 1 + written) > 0) ++written;
        store->getTotalSummaryHasReadCount();
    }
    // After the join no other thread uses the store, so the totals are final. Both expect written
    // + 1 because the seed is unread too; a lost update of the summary would make its count
    // smaller than the number of rows.
    worker.join();
    EXPECT_GT(pagesRead, 0);
    EXPECT_EQ(store->getMessageCount(), written + 1);
    EXPECT_EQ(store->getSummaryMessageWithLocalAndRemoteUUid(kLocal, kRemote)->hasRead, written + 1);
    EXPECT_FALSE(log.contains("ERROR")) << log.joined();
}


// Pages read in turn continue from where the page before ended; they must
// hold exactly the rows a page counted from the newest message holds, across
// equal times and types, rows without a usable time, and writes between pages
// (by this store or by another connection to the same file).
TEST_F(MessageRowsTest, PagesReadInTurnHoldTheRowsOfCountedPages) {
    store->connection().execSql("PRAGMA synchronous = OFF");  // durability is not under test
    for (int i = 0; i < 90; ++i) {
        const int type = i % 5 == 0 ? 17 : i % 7 == 0 ? 22 : 0;  // 22 is stored, never paged
        // Whole-number division puts i = 0 to 3 on one time, 4 to 7 on the next, and so on. Within
        // such a run the order rests on type and then ID, and a page may end in the middle of it.
        ASSERT_GT(received(type, kRemote, kBaseTime + i / 4), 0);  // four messages share each time
        if (i % 10 == 0) received(0, kOtherRemote, kBaseTime + i / 4);
    }
    // SQLite sorts NULL below numbers and text above them. Newest first, the rows without a time
    // come last and the row with 'late' comes first, so a page that continues after either must
    // compare as SQLite does.
    store->execSql("UPDATE MessagesTab SET Create_Time = NULL WHERE ID IN (3, 40, 41)");
    store->execSql("UPDATE MessagesTab SET Create_Time = 'late' WHERE ID = 60");
    // A half lies between two stored times; a page position cut to a whole number would repeat or
    // skip rows around it.
    store->execSql("UPDATE MessagesTab SET Create_Time = Create_Time + 0.5 WHERE ID = 70");

    // The yardstick: a fresh read that skips batch * size rows and so remembers nothing between
    // pages. Rows arrive newest first and are put in at the front, which gives the oldest-first
    // order of getMessageGroup.
    auto counted = [&](int batch, int size) {
        std::vector<int32_t> ids;
        store->connection().query(
            "SELECT ID FROM MessagesTab WHERE UserId = 1 AND Local_UUID = ? AND Remote_UUID = ? AND Message_Type IN "
            "(0, 1, 2, 3, 17) ORDER BY Create_Time DESC, Message_Type DESC, ID DESC LIMIT ? OFFSET ?",
            {std::string(kLocal), std::string(kRemote), int64_t{size}, int64_t{batch} * size},
            [&](const lumoro::SqlRow& row) {
                ids.insert(ids.begin(), row.int32(0));
                return true;
            });
        return ids;
    };
    auto paged = [&](int batch, int size) {
        std::vector<int32_t> ids;
        for (const auto& record : store->getMessageGroup(kLocal, kRemote, batch, size)) ids.push_back(record.ID);
        return ids;
    };
    // A second connection to the same file, so its delete below goes past anything the first store
    // remembers about its own writes.
    auto other = openStore();
    other->setUserid(1);
    // The conversation starts with 80 paged rows, 90 less the 10 of type 22. At 7 to a page they
    // reach into batch 11 (80 = 11 * 7 + 3), so the last two batches also check pages past the
    // end.
    for (int batch = 0; batch < 14; ++batch) {
        SCOPED_TRACE(batch);
        if (batch == 4) received(0, kRemote, kBaseTime + 1000);  // a new newest message moves every page
        // A time of 1 sends this row almost to the end, ahead of just the rows without a time, so
        // it changes pages after some have been read.
        if (batch == 6) store->execSql("UPDATE MessagesTab SET Create_Time = 1 WHERE ID = 20");
        if (batch == 9) other->execSql("DELETE FROM MessagesTab WHERE ID = 30");
        EXPECT_EQ(paged(batch, 7), counted(batch, 7));
    }
    // Out of turn, again, and with another page size.
    for (int batch : {12, 3, 3, 11, 12}) EXPECT_EQ(paged(batch, 7), counted(batch, 7)) << batch;
    // At 16 to a page the boundaries fall elsewhere, so a position remembered for pages of 7 must
    // not be used here.
    for (int batch = 0; batch < 6; ++batch) EXPECT_EQ(paged(batch, 16), counted(batch, 16)) << batch;
}

// Whatever the batch, a walk hands over the rows one ordered read gives,
// each once: across runs of one time, rows of no time (last), of a text
// time (first) and of a fractional time; and it reads nothing after the row
// it stops at.
TEST_F(MessageRowsTest, AWalkNewestFirstHoldsTheRowsOfOneOrderedReadWhateverTheBatch) {
    store->connection().execSql("PRAGMA synchronous = OFF");  // durability is not under test
    for (int i = 0; i < 60; ++i) {
        const int type = i % 5 == 0 ? 17 : i % 7 == 0 ? 1 : 0;
        // Rows alternate between two conversations, because the walk is bound by the query's
        // condition and not by one uuid pair.
        ASSERT_GT(received(type, i % 2 ? kRemote : kOtherRemote, kBaseTime + i / 4), 0);  // four share each time
    }
    store->setUserid(2);
    for (int i = 0; i < 5; ++i) received(0, kRemote, kBaseTime + i);
    store->setUserid(1);
    store->execSql("UPDATE MessagesTab SET Create_Time = NULL WHERE ID IN (3, 4, 40, 41)");
    store->execSql("UPDATE MessagesTab SET Create_Time = 'late' WHERE ID IN (50, 52)");
    store->execSql("UPDATE MessagesTab SET Create_Time = Create_Time + 0.5 WHERE ID IN (20, 24)");
    // The query is a condition with its values, not a whole statement; the walk adds the rest.
    // Type 1 and account 2's rows stay out of it.
    const lumoro::SqlQuery texts{"WHERE UserId = ? AND Message_Type IN (0, 17)", {int64_t{1}}};

    std::vector<int32_t> ordered;
    // The order here is time and then ID, without the message type that the pages sort by in
    // between.
    store->connection().query("SELECT ID FROM MessagesTab " + texts.sql + " ORDER BY Create_Time DESC, ID DESC", texts.binds,
                              [&](const lumoro::SqlRow& row) {
                                  ordered.push_back(row.int32(0));
                                  return true;
                              });
    // 53 rows are expected to match, the 60 less 7 of type 1. The check keeps the comparison below
    // from passing on an empty or short list.
    ASSERT_GT(ordered.size(), 40u);
    // The sizes lie below, at and above the four rows that share a time, so batches end inside
    // such runs and on their edges; 100 takes all the rows in one batch.
    for (int batch : {1, 2, 3, 4, 5, 7, 16, 100}) {
        std::vector<int32_t> walked;
        lumoro::walkMessagesNewestFirst(*store, texts, batch, [&](const lumoro::lumMessageRecord& row) {
            walked.push_back(row.ID);
            return true;
        });
        EXPECT_EQ(walked, ordered) << "batches of " << batch;
        size_t handed = 0;
        // The callback returns true for rows 1 to 8 and false for the ninth. A count of 9 shows
        // that the walk stops there, even with rows of the same batch still to hand over.
        lumoro::walkMessagesNewestFirst(*store, texts, batch, [&](const lumoro::lumMessageRecord&) { return ++handed < 9; });
        EXPECT_EQ(handed, 9u) << "batches of " << batch;
    }
}
}  // namespace
}  // namespace storetest
