// The dialogs cache and the spreading of a response over the caches, with the
// shared caches installed over a real chat store file.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "ChatStoreFixture.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/GlobalResponse.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/UserDialog.h"
#include "chat/engine/UsersManager.h"

namespace chattest {
namespace {

using chatstoretest::textMessage;

// Responses, lookups, merges and top updates run through the shared caches while a real store file
// sits behind them. The caches outlive a single test, so they are emptied before and after each
// one. Work is spread over threads: caches change on the stage queue, rows are written on the
// store's queue, and events arrive while the main loop is pumped. A test therefore drains, waits
// or pumps before it reads a result, unless the point is that the result is already there when the
// call returns.
class DialogsAndResponsesTest : public chatstoretest::ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        ChatEngine::start();
        // The fixture owns the store, so the shared pointer gets a deleter that does nothing; with
        // the default one the store would be destroyed twice.
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(store.get(), [](ChatStoreLink*) {}),
                            std::make_shared<ChatManagersLink>());
        // Records and totals left by an earlier test would show up in this one. The drop also
        // posts an event, which must be delivered now, before a test sets up its recorders and
        // counts.
        DroppableManager::dropAll();
        drainStageQueue();
        testsupport::pumpFor(0.02);  // the drop's own announcement
    }
    void TearDown() override {
        DroppableManager::dropAll();
        drainStageQueue();
        waitForQueue();
        // The engine must let go of the store before the base class takes it down, and the queues
        // are emptied first so that no late work reaches for it.
        ChatEngine::install(nullptr, nullptr);
        ChatStoreTest::TearDown();
    }
    // Waits for queued writes, because a separate sqlite3 process sees only what has reached the
    // file. The query is wrapped in single quotes for the shell, so it must not contain one
    // itself.
    std::string sql(const std::string& query) {
        waitForQueue();
        return testsupport::runCommand("sqlite3 '" + databaseFile().string() + "' '" + query + "'").output;
    }
    // Builds a dialog with no unread messages and no notify settings; tests that care about
    // settings assign them afterwards.
    static std::shared_ptr<TL_conversation> dialogOf(std::shared_ptr<SVPeer> peer, int32_t top, int64_t date) {
        auto dialog = TL_conversation::create(std::move(peer), top, 0, 0, nullptr, 0, 0, 0);
        dialog->setLast_message_date(date);
        return dialog;
    }
    DialogsManager& dialogs = DialogsManager::sharedManager();
    MessagesManager& messages = MessagesManager::sharedManager();
};

// The dialog a screen opens for a user, and a mute of it: the row of a
// stored one takes the new end, a placeholder stays out of the store.
TEST_F(DialogsAndResponsesTest, AUsersDialogIsTheHeldOneElseTheStoredRowElseAPlaceholderAndItsMuteIsKept) {
    auto held = dialogOf(TL_peerUser::create(7), 0, chatstoretest::kNow);
    dialogs.add({held});
    // User 8 goes to the store only and never into the cache, so the lookup below has to read the
    // row. The wait makes sure that the row is there.
    store->updateDialog(dialogOf(TL_peerUser::create(8), 0, chatstoretest::kNow));
    waitForQueue();

    EXPECT_EQ(dialogForUser(7), held);
    auto stored = dialogForUser(8);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->fake);
    EXPECT_EQ(stored->last_message_date, chatstoretest::kNow);
    EXPECT_EQ(dialogs.findByUserId(8), stored) << "held from now on";
    auto placeholder = dialogForUser(9);
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->fake);
    EXPECT_EQ(dialogs.findByUserId(9), placeholder);
    // An id of 0 names no user and gets no placeholder either.
    EXPECT_EQ(dialogForUser(0), nullptr);

    for (const auto& dialog : {stored, placeholder}) {
        // The optional tells "not answered yet" from "answered false", which a plain bool could
        // not.
        std::optional<bool> answer;
        mute(dialog, [&](bool muted) { answer = muted; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return answer.has_value(); }));
        EXPECT_TRUE(*answer);
    }
    waitForQueue();
    // Reads the conversation from the store, so the comparison shows that the mute was saved and
    // not just set on the held record.
    auto reread = store->selectConversation(*TL_peerUser::create(8));
    ASSERT_TRUE(reread && reread->notify_settings);
    EXPECT_EQ(reread->notify_settings->mute_until, stored->notify_settings->mute_until);
    EXPECT_GT(reread->notify_settings->mute_until, 0);
    // User 7 has no row either: adding a dialog to the cache does not write it to the store.
    EXPECT_EQ(sql("select peer_id from dialogs order by peer_id;"), "8\n") << "no row for the placeholder";
}

TEST_F(DialogsAndResponsesTest, AResponseWritesItsMessagesAndChatsButNoUsers) {
    GlobalResponse response;
    for (int32_t id : {1, 2, 3})
        response.messages.push_back(TL_message::create(id, 5, TL_peerUser::create(8001), false, true, chatstoretest::kNow,
                                                       "hi", TL_messageMediaEmpty::create()));
    response.users = {TL_userContact::create(5, "A", "B", 0, "", nullptr, nullptr),
                      TL_userForeign::create(6, "C", "D", 0, nullptr, nullptr)};
    response.chats = {TL_chat::create(7, "Team", TL_chatPhotoEmpty::create(), 2, chatstoretest::kNow, false, 1)};
    proccessGlobalResponse(response);

    EXPECT_NE(messages.find(2), nullptr);
    // The response's own list is read after processing, and by then its entry must be a
    // TL_localMessage.
    EXPECT_EQ(std::dynamic_pointer_cast<TL_localMessage>(response.messages[0])->dstate, 2);
    EXPECT_NE(UsersManager::sharedManager().find(6), nullptr);
    EXPECT_NE(ChatsManager::sharedManager().findChat(7), nullptr);
    // The three statements print one line each. Both users are known to the cache, yet the users
    // table stays empty.
    EXPECT_EQ(sql("select count(*) from messages; select count(*) from chats; select count(*) from users;"),
              "3\n1\n0\n");

    // A response with nothing in it must pass through without an error; there is no result to
    // check.
    GlobalResponse nothing;
    proccessGlobalResponse(nothing);
}

TEST_F(DialogsAndResponsesTest, AStatedMessageIsCachedStoredAndItsSenderKnown) {
    GlobalResponse stated;
    stated.messages.push_back(TL_message::create(70, 5, TL_peerUser::create(8001), false, true, chatstoretest::kNow,
                                                 "stated", TL_messageMediaEmpty::create()));
    stated.users = {TL_userContact::create(5, "A", "B", 0, "", nullptr, nullptr)};
    MessagesManager::statedMessage(stated);
    EXPECT_NE(messages.find(70), nullptr);
    EXPECT_NE(UsersManager::sharedManager().find(5), nullptr);
    EXPECT_EQ(sql("select n_id from messages;"), "70\n");

    // With no message in the list there is nothing to state, and the call must return without
    // reaching for a first element.
    GlobalResponse empty;
    MessagesManager::statedMessage(empty);
}

TEST_F(DialogsAndResponsesTest, TheOrderIsByDateThenTheHigherTopAndGroupsAreFoundByEitherSign) {
    dialogs.add({dialogOf(TL_peerUser::create(5), 10, 100), dialogOf(TL_peerUser::create(6), 20, 100),
                 dialogOf(TL_peerChat::create(7), 5, 200)});
    auto order = dialogs.all();
    ASSERT_EQ(order.size(), 3u);
    // The group's date of 200 beats both users, whose dates are equal at 100, so between those two
    // the top of 20 goes ahead of 10.
    EXPECT_EQ(order[0]->top_message, 5);
    EXPECT_EQ(order[1]->top_message, 20) << "equal dates: the higher top first";
    EXPECT_EQ(dialogs.findByChatId(7), dialogs.findByChatId(-7));
    // Without this check the comparison above would also pass if both lookups found nothing.
    EXPECT_NE(dialogs.findByChatId(7), nullptr);
    // The same number under another kind of peer is another dialog, so group 7 must not be found
    // as secret chat 7.
    EXPECT_EQ(dialogs.findBySecretId(7), nullptr);

    auto held = dialogs.findByUserId(5);
    // Adding a peer that is already cached merges into the held record instead of replacing it, so
    // pointers that others keep stay current. The new date of 300 also moves it ahead of the
    // group's 200.
    dialogs.add({dialogOf(TL_peerUser::create(5), 30, 300)});
    EXPECT_EQ(dialogs.findByUserId(5), held) << "the held record takes the new values";
    EXPECT_EQ(held->top_message, 30);
    EXPECT_EQ(dialogs.all().front(), held);
    uint64_t position = 0;
    // The position is asked for on the stage queue, and the call waits for the block to finish,
    // since the block writes to a local variable that is read on the next line. A dialog without a
    // peer is in no list.
    ASQueue::dispatchOnStageQueue([&] { position = dialogs.positionForConversation(dialogOf(nullptr, 0, 0)); }, true);
    EXPECT_EQ(position, DialogsManager::kNotFound);
}

// The settings of a handed-over record are in place before the stage queue
// holds it, and the held record's change only when new ones differ: a
// caller that saves the record it just added reads no field the queue writes.
TEST_F(DialogsAndResponsesTest, ARecordGetsItsEmptySettingsFromItsCallerAndHeldOnesChangeOnlyWhenTheyDiffer) {
    auto dialog = dialogOf(TL_peerUser::create(5), 10, 100);
    dialogs.add({dialog});
    ASSERT_NE(dialog->notify_settings, nullptr) << "set on the calling thread, not later on the stage queue";
    EXPECT_TRUE(std::dynamic_pointer_cast<TL_peerNotifySettingsEmpty>(dialog->notify_settings));
    drainStageQueue();
    // Keeps the pointer itself, so the check below can tell the same object from an equal one put
    // in its place.
    const auto kept = dialog->notify_settings;

    auto again = dialogOf(TL_peerUser::create(5), 11, 110);
    again->notify_settings = TL_peerNotifySettingsEmpty::create();
    dialogs.add({again});
    drainStageQueue();
    EXPECT_EQ(dialog->notify_settings, kept) << "equal settings leave the held ones as they are";
    // Skipping equal settings must not skip the rest of the merge: the top still moves from 10 to
    // 11.
    EXPECT_EQ(dialog->top_message, 11);

    auto muted = dialogOf(TL_peerUser::create(5), 12, 120);
    muted->notify_settings = TL_peerNotifySettings::create(1000, "", true, 0);
    dialogs.add({muted});
    drainStageQueue();
    EXPECT_EQ(dialog->notify_settings->mute_until, 1000);
}

// A mute switched on the main thread while a merge of the same conversation
// still waits on the stage queue: the switch comes after the merge, never
// under it, as the stage queue is the one thread that writes the settings.
TEST_F(DialogsAndResponsesTest, ASettingsChangeComesAfterAMergeQueuedBeforeIt) {
    auto held = dialogOf(TL_peerUser::create(5), 10, 100);
    dialogs.add({held});
    drainStageQueue();
    // Which thread gets ahead depends on timing, so the race is run twenty times.
    for (int32_t round = 1; round <= 20; ++round) {
        auto merged = dialogOf(TL_peerUser::create(5), 10, 100);
        // The merge carries the bare round number and the switch 1000 more, so the value tells who
        // wrote last: in round 3, 1003 is right and 3 would mean that the merge came late.
        merged->notify_settings = TL_peerNotifySettings::create(round, "", true, 0);
        dialogs.add({merged});
        updateNotifySettings(held, TL_peerNotifySettings::create(1000 + round, "", true, 0));
        // Read without draining first: the switch must already be in place when the call returns,
        // because a screen shows it at once.
        EXPECT_EQ(held->notify_settings->mute_until, 1000 + round) << "round " << round;
    }
    drainStageQueue();
    // A merge still waiting after the last round would show here as 20 instead of 1020.
    EXPECT_EQ(held->notify_settings->mute_until, 1020);
}

TEST_F(DialogsAndResponsesTest, AServerTopKeepsOffAnOlderMessageWhileALocalTopIsReplaced) {
    struct Case {
        int32_t heldTop;
        int32_t expectedTop;
    };
    // The message has id 400 and a newer date than the dialog. A server top of 500 still keeps its
    // place because its id is higher, while a local id, though larger as a number, is not ranked
    // against server ids and gives way.
    for (const Case& each : {Case{500, 500}, Case{DialogsManager::kLocalIdStart + 1, 400}}) {
        // Each case starts from empty caches and a total of 0, so the count after the loop comes
        // from the second case alone.
        DroppableManager::dropAll();
        dialogs.add({dialogOf(TL_peerUser::create(5), each.heldTop, 100)});
        auto older = textMessage(400, 150, TL_peerUser::create(5));
        dialogs.updateTop(older, true, false);
        drainStageQueue();
        EXPECT_EQ(dialogs.findByUserId(5)->top_message, each.expectedTop) << each.heldTop;
    }
    EXPECT_EQ(messages.unreadCount(), 1) << "the one update that took the place counted its unread message";
}

TEST_F(DialogsAndResponsesTest, ABatchThatKeepsTheOrderPostsPerDialogAndNoFullResort) {
    dialogs.add({dialogOf(TL_peerUser::create(5), 10, 300), dialogOf(TL_peerUser::create(6), 20, 100)});
    EventRecorder first("message_0_0_5");
    EventRecorder second("message_0_0_6");
    EventRecorder resort(DIALOGS_NEED_FULL_RESORT);
    // The new dates are 310 and 110, so user 5 stays ahead of user 6 and no row has to move.
    dialogs.setTopMessagesToDialogs({textMessage(11, 310, TL_peerUser::create(5)),
                                     textMessage(21, 110, TL_peerUser::create(6))},
                                    false);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return first.count() == 1 && second.count() == 1; }));
    // That an event does not come can only be seen by giving it time to arrive, so the loop runs a
    // little longer before the count is read.
    testsupport::pumpFor(0.05);
    EXPECT_EQ(resort.count(), 0u);
    EXPECT_EQ(messages.unreadCount(), 2);

    // The date of 400 passes the 310 of user 5, so user 6 moves to the front and the whole list
    // has to be sorted again.
    dialogs.setTopMessagesToDialogs({textMessage(22, 400, TL_peerUser::create(6))}, false);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return resort.count() == 1; })) << "the order moved";
}

TEST_F(DialogsAndResponsesTest, ARecomputeOverNoMessagesLeavesTopZeroAndDateNowAndAStoredOneTakesThePlace) {
    auto dialog = dialogOf(TL_peerUser::create(5), 10, 100);
    dialogs.add({dialog});
    dialogs.updateLastMessageForDialog(dialog);
    // The recompute ends on the stage queue after a look into the store, so the queue is drained
    // on each poll, not just once before the wait.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        drainStageQueue();
        return dialog->last_message_date == chatstoretest::kNow;
    }));
    EXPECT_EQ(dialog->top_message, 0);

    // The message goes to the store only, so finding it in the cache at the end shows that the
    // recompute put it there.
    store->insertMessages({textMessage(12, 150, TL_peerUser::create(5))}, nullptr);
    dialogs.updateLastMessageForDialog(dialog);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        drainStageQueue();
        return dialog->top_message == 12;
    }));
    // The date goes back from the current time to 150: a recompute sets the date of the message it
    // found and does not keep the later one.
    EXPECT_EQ(dialog->last_message_date, 150);
    EXPECT_NE(messages.find(12), nullptr);
}

TEST_F(DialogsAndResponsesTest, TheUnreadTotalNeverGoesBelowZeroAndALogoutEmptiesEveryCache) {
    messages.setUnreadCount(-3);
    EXPECT_EQ(messages.unreadCount(), 0);
    messages.setUnreadCount(12);
    EXPECT_EQ(messages.unreadCount(), 12);
    auto message = textMessage(40, 100, TL_peerUser::create(5));
    messages.add({message});
    EXPECT_EQ(messages.findWithRandomId(message->randomId), message);
    // Gives the dialogs cache an entry, so that finding it empty after the drop means something.
    dialogs.createDialogForUser(*TL_userContact::create(5, "A", "B", 0, "", nullptr, nullptr));

    DroppableManager::dropAll();
    EXPECT_EQ(messages.unreadCount(), 0);
    // The local pointer keeps the message alive after the drop, so its random id can still be used
    // for the lookup.
    EXPECT_EQ(messages.findWithRandomId(message->randomId), nullptr);
    EXPECT_TRUE(dialogs.all().empty());
}

}  // namespace
}  // namespace chattest
