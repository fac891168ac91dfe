// Stored dialogs: peer ids by kind, what is written, the joined reads, the
// single-dialog lookup, the unread total, and removal by kind.
#include "ChatStoreFixture.h"

namespace chatstoretest {
namespace {

// Drives the store through its callbacks and checks the outcome from outside, either with raw SQL
// on the database or by reading the dialogs back. Most tests build records with dialogOf, write
// them with saveAll, which returns once the store has reported success, and then read through
// byPeers or another store call. Calls made without a callback need waitForQueue before the rows
// are counted. Dates matter in the fixtures: they decide whether a user dialog is written at all
// and in which order a read returns it.
class DialogRowsTest : public ChatStoreTest {
protected:
    // Takes the date before the unread count, while TL_conversation::create wants unread before
    // date; swapping them would still compile, since both are int32_t.
    static DialogPtr dialogOf(std::shared_ptr<SVPeer> peer, int32_t top, int32_t date, int32_t unread = 0) {
        return TL_conversation::create(std::move(peer), top, unread, date, TL_peerNotifySettingsEmpty::create(), 0, 0, 0);
    }
    std::pair<DialogList, MessageList> byPeers(std::vector<int32_t> peerIds) {
        // The store answers with two arguments and await hands back one value, so the callback
        // packs dialogs and top messages into a pair.
        return await<std::pair<DialogList, MessageList>>([&](auto done) {
            store->searchDialogsByPeers(peerIds, false, {}, [done](DialogList d, MessageList m) { done({d, m}); });
        });
    }
    void saveAll(const DialogList& dialogs) {
        EXPECT_TRUE(await<bool>([&](auto done) { store->insertDialogs(dialogs, done); }));
    }
};

// Type numbers checked here are 0 for user, 1 for chat, 2 for secret and 3 for broadcast. Only a
// chat's id is negated, so chat 42 becomes -42 and cannot collide with user 42.
TEST_F(DialogRowsTest, EachKindIsStoredUnderItsPeerIdAndReadsBackWithItsPeer) {
    // The top message ids 1 to 4 differ so that each dialog can be recognised after the read. The
    // secret dialog has date 0 and is still expected in the table, whereas a user dialog with date
    // 0 is not written.
    saveAll({dialogOf(TL_peerChat::create(42), 1, kNow), dialogOf(TL_peerSecret::create(43), 2, 0),
             dialogOf(TL_peerBroadcast::create(44), 3, kNow), dialogOf(TL_peerUser::create(45), 4, kNow)});
    // The sqlite3 program opens the file as a separate process, so it sees what has been committed
    // to the database and not the store's own objects.
    auto rows = testsupport::runCommand("sqlite3 '" + databaseFile().string() +
                                        "' 'select peer_id, type from dialogs order by peer_id'");
    EXPECT_EQ(rows.output, "-42|1\n43|2\n44|3\n45|0\n");

    auto [dialogs, messages] = byPeers({-42, 43, 44, 45});
    ASSERT_EQ(dialogs.size(), 4u);
    // Keyed by top message id because the read orders by date, and three of these dates are equal.
    // The raw pointers stay valid as long as `dialogs` holds the records.
    std::map<int32_t, const SVPeer*> peers;
    for (const auto& dialog : dialogs) peers[dialog->top_message] = dialog->peer.get();
    ASSERT_NE(dynamic_cast<const TL_peerChat*>(peers[1]), nullptr);
    EXPECT_EQ(peers[1]->chat_id, 42);
    EXPECT_STREQ(peers[2]->className(), "TL_peerSecret");
    EXPECT_EQ(peers[2]->chat_id, 43);
    EXPECT_STREQ(peers[3]->className(), "TL_peerBroadcast");
    EXPECT_EQ(peers[4]->user_id, 45);
    EXPECT_TRUE(messages.empty());  // no top message is stored

    // Type 4 matches none of the four kinds. The row is still returned, but with a null peer, so
    // readers of a dialog list have to allow for that.
    exec("update dialogs set type = 4 where peer_id = 45");
    auto unknown = byPeers({45}).first;
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0]->peer, nullptr);
    // This lookup returns its result directly, without a callback. It takes the peer itself, so
    // chat 42 is found although its row says -42, and a peer without a row gives null.
    auto looked = store->selectConversation(*TL_peerChat::create(42));
    ASSERT_NE(looked, nullptr);
    EXPECT_EQ(looked->peer->chat_id, 42);
    EXPECT_STREQ(looked->notify_settings->className(), "TL_peerNotifySettingsEmpty");
    EXPECT_EQ(store->selectConversation(*TL_peerUser::create(99)), nullptr);
}

TEST_F(DialogRowsTest, ARecordTheListWouldNotShowIsNotWrittenAndAReplacedRowLosesItsUnwrittenColumns) {
    auto fake = dialogOf(TL_peerUser::create(5), 1, kNow);
    fake->fake = true;
    // Two separate reasons to skip a record: user 6 has date 0, user 5 is flagged fake. The save
    // as a whole still reports success, as saveAll expects true.
    saveAll({dialogOf(TL_peerUser::create(6), 1, 0), fake});
    EXPECT_EQ(count("select count(*) from dialogs"), 0);

    saveAll({dialogOf(TL_peerUser::create(5), 1, kNow)});
    // Sets two columns by hand that the save does not write. Their being null afterwards shows
    // that updateDialog replaces the whole row; an update in place would have kept 9 and 4.
    exec("update dialogs set top_message_fake = 9, dstate = 4");
    auto again = dialogOf(TL_peerUser::create(5), 2, kNow + 1, 3);
    store->updateDialog(again);
    // updateDialog is given no callback, so the count has to wait until the queue has run the
    // write.
    waitForQueue();
    EXPECT_EQ(count("select count(*) from dialogs where top_message = 2 and unread_count = 3 and "
                    "top_message_fake is null and dstate is null"),
              1);
}

// Settings replaced right after the save do not reach the stored row.
TEST_F(DialogRowsTest, ARowHoldsTheNotificationSettingsTheDialogHadWhenSaved) {
    auto dialog = dialogOf(TL_peerUser::create(5), 1, kNow);
    auto other = dialogOf(TL_peerUser::create(6), 1, kNow);
    // Holding the queue keeps both writes pending while the dialogs are changed below. Without it
    // a write could run before the changes, and the test would pass even if the store read the
    // settings late.
    auto release = holdQueue();
    dialog->notify_settings = TL_peerNotifySettings::create(kNow + 60, "default", true, 0);
    store->updateDialog(dialog);
    other->notify_settings = TL_peerNotifySettings::create(kNow + 120, "default", true, 0);
    // The second dialog goes through insertDialogs, so both ways of saving are held to the same
    // rule.
    store->insertDialogs({other}, nullptr);
    dialog->notify_settings = TL_peerNotifySettings::create(0, "none", false, 0);
    other->notify_settings = nullptr;
    // The top message is covered by the rule too: the row must keep 1, not 9.
    dialog->top_message = 9;
    release();
    waitForQueue();
    for (auto [peerId, until] : {std::pair{5, kNow + 60}, std::pair{6, kNow + 120}}) {
        auto stored = store->selectConversation(*TL_peerUser::create(peerId));
        ASSERT_NE(stored, nullptr) << peerId;
        EXPECT_EQ(stored->top_message, 1) << peerId;
        auto settings = std::dynamic_pointer_cast<TL_peerNotifySettings>(stored->notify_settings);
        ASSERT_NE(settings, nullptr) << peerId;
        EXPECT_EQ(settings->mute_until, until) << peerId;
    }
}

// The two reads sort by different dates, and the fixtures make them disagree. Dialog a has last
// message kNow - 10 but last real message kNow + 10; dialog b has kNow for both. The paged read
// therefore puts a first, the read by peers puts b first.
TEST_F(DialogRowsTest, ReadsJoinTheTopMessageAndOrderByTheirOwnDates) {
    auto peerA = TL_peerUser::create(5), peerB = TL_peerUser::create(6);
    // Only message 10 gets a row. Dialog b names message 20, which is not stored, so the page has
    // two dialogs but one message: the join must keep a dialog whose top message is absent.
    store->insertMessage(textMessage(10, kNow, peerA), nullptr);
    auto a = dialogOf(peerA, 10, kNow - 10);
    a->last_real_message_date = kNow + 10;
    auto b = dialogOf(peerB, 20, kNow);
    b->last_real_message_date = kNow;
    saveAll({a, b});
    auto page = await<std::pair<DialogList, MessageList>>([&](auto done) {
        store->dialogsWithOffset(0, 10, [done](DialogList d, MessageList m) { done({d, m}); });
    });
    ASSERT_EQ(page.first.size(), 2u);
    EXPECT_EQ(page.first[0]->top_message, 10);  // by last_real_message_date
    EXPECT_EQ(page.first[0]->last_real_message_date, kNow + 10);
    ASSERT_EQ(page.second.size(), 1u);
    EXPECT_EQ(page.second[0]->n_id, 10);
    EXPECT_EQ(byPeers({5, 6}).first[0]->top_message, 20);  // by last_message_date

    // An empty id list still has to call back, with two empty lists, or await would get no answer.
    auto none = byPeers({});
    EXPECT_TRUE(none.first.empty() && none.second.empty());
    auto single = await<std::pair<DialogPtr, MessagePtr>>([&](auto done) {
        store->dialogByPeer(6, [done](DialogPtr d, MessagePtr m) { done({d, m}); });
    });
    ASSERT_NE(single.first, nullptr);
    EXPECT_EQ(single.second, nullptr);
}

// An SQL sum over no rows is null, so the empty table is a case of its own and must come out as 0.
// With rows, 2 + 5 gives 7.
TEST_F(DialogRowsTest, TheUnreadTotalIsTheSumAndZeroWithoutDialogs) {
    EXPECT_EQ(await<int32_t>([&](auto done) { store->unreadCount(done); }), 0);
    saveAll({dialogOf(TL_peerUser::create(5), 1, kNow, 2), dialogOf(TL_peerUser::create(6), 1, kNow, 5)});
    EXPECT_EQ(await<int32_t>([&](auto done) { store->unreadCount(done); }), 7);
}

TEST_F(DialogRowsTest, DeletingADialogRemovesOnlyTheRowsOfItsOwnKind) {
    // The same numbers recur across the tables on purpose: 42 is a chat, a secret chat and a
    // broadcast, 43 is a secret chat, and 44 is a chat and a broadcast. A delete that went by
    // number alone would hit the wrong table.
    exec("insert into chats (n_id, serialized) values (42, x'00'), (44, x'00')");
    exec("insert into encrypted_chats (chat_id, serialized) values (42, x'00'), (43, x'00')");
    exec("insert into self_destruction (chat_id, max_id, ttl) values (42, 1, 5), (43, 1, 5)");
    exec("insert into broadcasts (n_id, serialized, title, date) values (42, x'00', 't', 1), (44, x'00', 't', 1)");
    store->insertMessages({textMessage(1, kNow, TL_peerChat::create(42)), textMessage(2, kNow, TL_peerUser::create(42))},
                          nullptr);
    saveAll({dialogOf(TL_peerChat::create(42), 1, kNow)});

    // deleteDialog's callback carries no value, so it is wrapped to pass true, which lets await
    // block until the removal is over.
    auto done = [&](const DialogPtr& dialog) {
        await<bool>([&](auto finished) { store->deleteDialog(*dialog, [finished] { finished(true); }); });
    };
    done(dialogOf(TL_peerChat::create(42), 1, kNow));
    EXPECT_EQ(count("select count(*) from dialogs"), 0);
    // With one row left, group_concat gives just that row's id, so the expected number names the
    // survivor.
    EXPECT_EQ(count("select group_concat(n_id) from messages"), 2);  // user 42's message stays
    EXPECT_EQ(count("select group_concat(n_id) from chats"), 44);
    EXPECT_EQ(count("select count(*) from encrypted_chats where chat_id = 42"), 1);

    // No dialog row was saved for this secret chat or for the two peers below. The removal of the
    // related rows follows from the dialog passed in, not from a stored one.
    done(dialogOf(TL_peerSecret::create(42), 1, kNow));
    EXPECT_EQ(count("select group_concat(chat_id) from encrypted_chats"), 43);
    EXPECT_EQ(count("select group_concat(chat_id) from self_destruction"), 43);
    EXPECT_EQ(count("select count(*) from broadcasts"), 2);

    done(dialogOf(TL_peerBroadcast::create(44), 1, kNow));
    EXPECT_EQ(count("select group_concat(n_id) from broadcasts"), 42);
    EXPECT_EQ(count("select count(*) from chats"), 1);

    // Deleting user 43 must leave secret chat 43 alone: one row in each of the two tables, 1 + 1 =
    // 2.
    done(dialogOf(TL_peerUser::create(43), 1, kNow));
    EXPECT_EQ(count("select count(*) from encrypted_chats") + count("select count(*) from self_destruction"), 2);
}

TEST_F(DialogRowsTest, ChatsAndSecretChatsLoadAsOneListSecretChatsFirst) {
    auto chat = TL_chat::create(7, "group", TL_chatPhotoEmpty::create(), 3, kNow, false, 1);
    // The group is inserted first and has the lower id, 7 against 8, yet is expected second, so
    // neither insertion nor id order explains the result.
    EXPECT_TRUE(await<bool>([&](auto done) { store->insertChat(chat, done); }));
    store->insertEncryptedChat(TL_encryptedChat::create(8, 1, kNow, 5, 6, {1, 2}, 99));
    auto all = await<ObjectList>([&](auto done) { store->loadChats(done); });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0]->className(), "TL_encryptedChat");
    EXPECT_TRUE(schemaEquals(all[1].get(), chat.get()));
}

}  // namespace
}  // namespace chatstoretest
