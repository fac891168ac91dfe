// Stored messages: local and server ids, destruct times, pages by id and by
// date under a mask, expired rows, lookups, read marks, deletes and search.
#include "ChatStoreFixture.h"

namespace chatstoretest {
namespace {

// Stores messages for user 5 and reads them back as pages, single lookups, search results and
// direct SQL counts. Inserts, updates and media rows go through the store's queue, so tests wait
// for it, or hold it to fix the order of a hand-over and a later edit. Pages by id arrive through
// a handler that is awaited, while pages by date are complete when the call returns. Time comes
// from the fixture's clock, which tests move forward to make messages expire.
class MessageRowsTest : public ChatStoreTest {
protected:
    // With next true the page holds ids below maxId, newest first; with next false it holds ids
    // above it, oldest first.
    MessageList pageById(int32_t maxId, bool next, int32_t mask = 2, int32_t limit = 50) {
        return await<MessageList>([&](auto done) { store->messages(*peer, maxId, limit, next, mask, done); });
    }
    MessageList pageByDate(int32_t localMaxId, int32_t maxDate, bool next, int32_t mask = 2) {
        MessageList page;
        // The handler fills a local by reference and the page is returned at once, so this relies
        // on loadMessages running the handler before it returns.
        store->loadMessages(5, localMaxId, 50, next, maxDate, mask, [&](MessageList rows) { page = std::move(rows); });
        return page;
    }
    // Ids 90..110, each dated by its id.
    void storeRun() {
        MessageList run;
        // Ids and dates rise together, and even the newest date, kNow - 890, lies in the past.
        for (int32_t id = 90; id <= 110; ++id) run.push_back(textMessage(id, kNow - 1000 + id, peer));
        store->insertMessages(run, nullptr);
    }

    std::shared_ptr<SVPeer> peer = TL_peerUser::create(5);
};

// A message gets a local id first and a server id later. The stored message names its earlier id
// in the last argument of textMessage, and that row is removed when the new one goes in.
TEST_F(MessageRowsTest, AServerIdReplacesItsLocalRowButNeverAnotherMessage) {
    store->insertMessage(textMessage(1500000005, kNow, peer, "local"), nullptr);
    store->insertMessage(textMessage(77, kNow, peer, "other server message"), nullptr);
    // The local message comes back from the server as 77's neighbour, 78.
    store->insertMessage(textMessage(78, kNow, peer, "sent", 1500000005), nullptr);
    // A local id at or above the first one deletes nothing.
    store->insertMessage(textMessage(1500000006, kNow, peer, "local too", 77), nullptr);
    EXPECT_EQ(store->messageById(1500000005), nullptr);
    ASSERT_NE(store->messageById(78), nullptr);
    EXPECT_EQ(store->messageById(78)->message, "sent");
    ASSERT_NE(store->messageById(77), nullptr);
    EXPECT_EQ(store->messageById(77)->message, "other server message");
    // The row keeps the local id it replaced.
    EXPECT_EQ(count("select fake_id from messages where n_id = 78"), 1500000005);
}

// The owner may change a message as soon as it is handed over: the row
// holds the message as it was then, whenever the queue gets to it.
TEST_F(MessageRowsTest, ARowHoldsTheMessageAsItWasWhenHandedOver) {
    auto inserted = textMessage(1, kNow, peer, "as sent");
    auto updated = textMessage(2, kNow, peer, "first");
    store->insertMessage(updated, nullptr);
    // Message 2 must have its row before the queue is held, because updateMessages rewrites
    // existing rows and adds none.
    waitForQueue();
    auto release = holdQueue();
    store->insertMessages({inserted}, nullptr);
    // This edit comes before the hand-over to updateMessages and must be stored; the edits after
    // insertMedia must not be.
    updated->message = "edited";
    store->updateMessages({updated});
    store->insertMedia(inserted);
    inserted->message = "changed afterwards";
    inserted->unread = false;
    updated->message = "changed afterwards";
    release();
    waitForQueue();
    // The SQL looks at the columns and messageById at the message handed back; both must show the
    // state at the hand-over, including unread, which was cleared later.
    EXPECT_EQ(count("select count(*) from messages where n_id = 1 and message_text = 'as sent' and unread = 1"), 1);
    EXPECT_EQ(count("select count(*) from messages where n_id = 2 and message_text = 'edited'"), 1);
    auto first = store->messageById(1), second = store->messageById(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->message, "as sent");
    EXPECT_EQ(second->message, "edited");
    EXPECT_EQ(count("select count(*) from media where message_id = 1"), 1);
}

TEST_F(MessageRowsTest, DestructTimeIsTheLargestIntUntilATimeIsSet) {
    // A time of 0 stands for no time set and must be stored as the largest int, since a stored 0
    // would compare as long expired.
    auto destructing = [&](int32_t id, int32_t time) {
        return TL_destructMessage::create(id, 5, peer, false, true, kNow, "x", TL_messageMediaEmpty::create(), time,
                                          1, id, 2);
    };
    store->insertMessages({textMessage(1, kNow, peer), destructing(2, 0), destructing(3, kNow + 60)}, nullptr);
    // The rewrite of message 2 passes 0 again, so updates need the same conversion as inserts.
    store->updateMessages({destructing(2, 0), textMessage(9, kNow, peer)});
    waitForQueue();
    EXPECT_EQ(count("select group_concat(destruct_time) from messages where n_id in (1, 2)"), 2147483647);
    // Just messages 1 and 2 match: 3 has its own time, and the update of 9 left no row.
    EXPECT_EQ(count("select count(*) from messages where destruct_time = 2147483647"), 2);
    EXPECT_EQ(count("select destruct_time from messages where n_id = 3"), kNow + 60);
    EXPECT_EQ(count("select count(*) from messages where n_id = 9"), 0);  // a rewrite adds no row
}

TEST_F(MessageRowsTest, PagesByIdGoOlderNewestFirstOrNewerOldestFirst) {
    storeRun();
    // The given id itself is left out in both directions: 100 leads to 99 or to 101.
    EXPECT_EQ(idsOf(pageById(100, true, 2, 3)), (std::vector{99, 98, 97}));
    EXPECT_EQ(idsOf(pageById(100, false, 2, 3)), (std::vector{101, 102, 103}));
    // A maxId of 0 sets no upper bound, so the page starts at the newest message; INT32_MIN does
    // the same.
    EXPECT_EQ(idsOf(pageById(0, true, 2, 2)), (std::vector{110, 109}));
    EXPECT_EQ(idsOf(pageById(INT32_MIN, true, 2, 2)), (std::vector{110, 109}));
    // A mask of 0 matches no message, so it gives an empty page and not an unfiltered one.
    EXPECT_TRUE(pageById(100, true, 0).empty());
    EXPECT_EQ(pageById(100, true, 0x80).size(), 10u);  // text messages carry 0x80
    EXPECT_TRUE(pageById(100, true, filter_bit::kPhoto).empty());
    EXPECT_TRUE(await<MessageList>([&](auto done) {
                    store->messages(*TL_peerUser::create(6), 0, 50, true, 2, done);
                }).empty());
}

TEST_F(MessageRowsTest, PagesByDateStartAtTheDateOrTheIdsDateOrNow) {
    storeRun();
    // Going older includes the given date, so message 100 comes first; going newer excludes it and
    // starts at 101. The two pages therefore meet without sharing a message.
    EXPECT_EQ(idsOf(pageByDate(0, kNow - 1000 + 100, true)).front(), 100);
    EXPECT_EQ(idsOf(pageByDate(0, kNow - 1000 + 100, false)).front(), 101);
    // Without a date, the date of row 95 is looked up and used. That bound is inclusive, so 95 is
    // part of its own page, unlike in a page by id.
    EXPECT_EQ(idsOf(pageByDate(95, 0, true)).front(), 95);
    EXPECT_EQ(idsOf(pageByDate(0, 0, true)).front(), 110);
    EXPECT_EQ(idsOf(pageByDate(4242, 0, true)).front(), 110);  // no such row: now
    EXPECT_TRUE(pageByDate(0, 0, true, 0).empty());
}

TEST_F(MessageRowsTest, AnExpiredMessageIsInNoPageSearchOrLastMessageButFoundById) {
    storeRun();
    auto expiring = TL_destructMessage::create(111, 5, peer, false, true, kNow, "hello", TL_messageMediaEmpty::create(),
                                               kNow + 10, 1, 111, 2);
    store->insertMessage(expiring, nullptr);
    // The clock equals the destruct time exactly: a message counts as expired from that second on,
    // not one second later.
    clock = kNow + 10;
    // The limit of 1 matters: if expired rows were dropped after the limit was applied, message
    // 111 would use it up and the page would be empty.
    EXPECT_EQ(idsOf(pageById(0, true, 2, 1)), (std::vector{110}));
    EXPECT_EQ(idsOf(pageByDate(0, 0, true)).front(), 110);
    auto last = await<MessagePtr>([&](auto done) { store->lastMessageForPeer(*peer, done); });
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->n_id, 110);
    auto found = await<MessageList>([&](auto done) {
        store->searchMessagesBySearchString("HELLO", 0, [done](int32_t, MessageList list) { done(list); });
    });
    // These are the 21 messages from 90 to 110. Message 111 also says "hello" but has expired.
    EXPECT_EQ(found.size(), 21u);
    ASSERT_NE(store->messageById(111), nullptr);
    EXPECT_EQ(idsOf(await<MessageList>([&](auto done) { store->messagesForIds({111}, false, false, done); })),
              (std::vector{111}));
}

TEST_F(MessageRowsTest, MessagesThatExpiredWhileClosedAreGoneAtTheNextOpenWithTheirMedia) {
    auto expiring = TL_destructMessage::create(7, 5, peer, false, true, kNow, "x", photoMedia(), kNow + 5, 1, 7, 2);
    store->insertMessages({expiring, textMessage(8, kNow, peer)}, nullptr);
    store->insertMedia(expiring);
    waitForQueue();
    store.reset();
    // The clock moves while no store is open, so only the next opening can remove the row and its
    // media.
    clock = kNow + 5;
    store = openStore();
    waitForQueue();
    EXPECT_EQ(count("select group_concat(n_id) from messages"), 8);
    EXPECT_EQ(count("select count(*) from media"), 0);
}

// Date decides first and id second: 40 is the greatest id but one second older, and among 12, 30
// and 20 the greatest wins.
TEST_F(MessageRowsTest, AtEqualDatesTheLastMessageIsTheGreaterId) {
    store->insertMessages({textMessage(12, kNow, peer), textMessage(30, kNow, peer), textMessage(20, kNow, peer),
                           textMessage(40, kNow - 1, peer)},
                          nullptr);
    auto last = await<MessagePtr>([&](auto done) { store->lastMessageForPeer(*peer, done); });
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->n_id, 30);
    // A peer without messages still gets its handler called, with null; otherwise this await would
    // not finish.
    EXPECT_EQ(await<MessagePtr>([&](auto done) { store->lastMessageForPeer(*TL_peerUser::create(6), done); }),
              nullptr);
}

TEST_F(MessageRowsTest, LookupsByRandomIdMatchOnlyRandomIdsAndReadUnreadFromTheRow) {
    // The second message's id equals the first one's random id, so a lookup that mixed the two
    // columns would return both.
    store->insertMessages({textMessage(1, kNow, peer), textMessage(1001, kNow + 1, peer)}, nullptr);
    store->markMessagesAsRead({1}, nullptr);
    auto byRandom = await<MessageList>([&](auto done) { store->messagesForIds({1001}, true, false, done); });
    EXPECT_EQ(idsOf(byRandom), (std::vector{1}));  // message 1's random id is 1001
    auto byId = await<MessageList>([&](auto done) { store->messagesForIds({1, 1001}, false, false, done); });
    // The later date comes first, whatever the order of the ids asked for.
    EXPECT_EQ(idsOf(byId), (std::vector{1001, 1}));
    // The message was stored unread and marked afterwards, so the answer must follow the mark and
    // not the message as first stored.
    EXPECT_FALSE(byId[1]->unread);
    EXPECT_TRUE(byId[0]->unread);

    MessageList onQueue;
    // With the last flag true the handler has run by the time the call returns, so the list is
    // checked without waiting.
    store->messagesForIds({1}, false, true, [&](MessageList list) { onQueue = std::move(list); });
    EXPECT_EQ(idsOf(onQueue), (std::vector{1}));
}

TEST_F(MessageRowsTest, ReadMarksAndDeletesTouchOnlyWhatTheyName) {
    auto other = TL_peerUser::create(6);
    auto photo = textMessage(3, kNow, peer);
    photo->media = photoMedia();
    store->insertMessages({textMessage(1, kNow, peer), textMessage(2, kNow, other), photo}, nullptr);
    store->insertMedia(photo);
    // An empty list still reports success, and it must not be taken to mean every message: all
    // three stay unread.
    EXPECT_TRUE(await<bool>([&](auto done) { store->markMessagesAsRead({}, done); }));
    EXPECT_EQ(count("select count(*) from messages where unread = 1"), 3);
    store->markAllInDialog(*TL_conversation::create(peer, 3, 0, kNow, nullptr, 0, 0, 0));
    // Messages 1 and 3 belong to the dialog with user 5; 2 belongs to user 6 and stays unread.
    EXPECT_EQ(count("select group_concat(n_id) from messages where unread = 1"), 2);

    // 1003 is the random id of message 3, and deleting that message takes its media row along.
    EXPECT_TRUE(await<bool>([&](auto done) { store->deleteMessagesWithRandomIds({1003}, done); }));
    EXPECT_EQ(count("select count(*) from media"), 0);
    // Id 99 has no row, which is not a failure.
    EXPECT_TRUE(await<bool>([&](auto done) { store->deleteMessages({1, 99}, done); }));
    EXPECT_EQ(count("select group_concat(n_id) from messages"), 2);
}

TEST_F(MessageRowsTest, SearchFindsAnyCaseInEveryDialogFiftyAPage) {
    MessageList many;
    // The peers cycle through users 5, 6 and 7, and the capitals sit inside a longer word, so a
    // match needs neither one dialog, the same case nor a whole word.
    for (int32_t id = 1; id <= 60; ++id) many.push_back(textMessage(id, kNow + id, TL_peerUser::create(id % 3 + 5), "xABCx"));
    many.push_back(textMessage(61, kNow, peer, "nothing"));
    store->insertMessages(many, nullptr);
    auto page = [&](int32_t offset) {
        return await<std::pair<int32_t, MessageList>>([&](auto done) {
            store->searchMessagesBySearchString("abc", offset, [done](int32_t n, MessageList list) { done({n, list}); });
        });
    };
    auto first = page(0), second = page(50);
    // The number passed to the handler counts the rows of that page, not all 60 matches. The first
    // page runs from id 60 down to 11, the second from 10 down to 1.
    EXPECT_EQ(first.first, 50);
    EXPECT_EQ(first.second.front()->n_id, 60);
    EXPECT_EQ(second.first, 10);
    EXPECT_EQ(second.second.front()->n_id, 10);
}

}  // namespace
}  // namespace chatstoretest
