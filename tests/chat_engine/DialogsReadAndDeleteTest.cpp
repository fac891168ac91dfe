// The dialogs cache's read marks, clearing and deletion, and single top
// updates with media, over a real chat store file.
#include <gtest/gtest.h>

#include "CachesOverStore.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/PreviewObject.h"
#include "platform/core/Log.h"

namespace chattest {
namespace {

using chatstoretest::textMessage;

// Read marks, clearing, deletion and top updates go through the shared caches and are checked in
// up to three places: the held records, the posted events and the rows of the file. Most calls
// finish later, so a test pumps until an event or a completion callback arrives and drains the
// stage queue before it reads the caches. Requests to the service get no answer here, so an action
// that depends on one is checked by what has stayed the same.
class DialogsReadAndDeleteTest : public CachesOverStore {
protected:
    // A dialog of user 5 with three cached and stored messages, two unread.
    std::shared_ptr<TL_conversation> dialogWithThreeMessages() {
        auto conversation = TL_conversation::create(TL_peerUser::create(5), 12, 2, chatstoretest::kNow, nullptr, 10, 0,
                                                    chatstoretest::kNow);
        dialogs.add({conversation});
        auto read = textMessage(10, chatstoretest::kNow - 30, TL_peerUser::create(5));
        // Test messages start out unread, so this one is marked by hand and leaves 11 and 12 as
        // the two unread ones.
        read->unread = false;
        const std::vector<std::shared_ptr<TL_localMessage>> three{read, textMessage(11, chatstoretest::kNow - 20, TL_peerUser::create(5)),
                                                                  textMessage(12, chatstoretest::kNow - 10, TL_peerUser::create(5))};
        store->insertMessages(three, nullptr);
        messages.add(three);
        // A message of user 6, in the cache but not in the file, shows whether an action on user 5
        // spills over to another dialog.
        messages.add({textMessage(20, chatstoretest::kNow, TL_peerUser::create(6))});
        // Two unread messages of user 5 and one of user 6 make the total of 3.
        messages.setUnreadCount(3);
        drainStageQueue();
        // Returns the record the cache holds, since that is the one later updates change.
        return dialogs.findByUserId(5);
    }
    DialogsManager& dialogs = DialogsManager::sharedManager();
    MessagesManager& messages = MessagesManager::sharedManager();
};

TEST_F(DialogsReadAndDeleteTest, MarkingADialogReadReachesTheCountsTheMarksAndTheFile) {
    auto conversation = dialogWithThreeMessages();
    EventRecorder unreadEvent("unread_count_0_0_5");
    EventRecorder updated(DIALOG_UPDATE);

    auto wereUnread = messages.markAllInDialog(*conversation);
    // The ids come back in no promised order, so they are sorted before the comparison.
    std::sort(wereUnread.begin(), wereUnread.end());
    EXPECT_EQ(wereUnread, (std::vector<int32_t>{11, 12}));
    EXPECT_FALSE(messages.find(12)->unread);
    EXPECT_TRUE(messages.find(20)->unread) << "another dialog's message";
    EXPECT_EQ(sql("select count(*) from messages where unread = 1;"), "0\n");

    // The read list, as the dialog marking posts it, over messages still unread in the file.
    store->insertMessages({textMessage(13, chatstoretest::kNow - 5, TL_peerUser::create(5)),
                           textMessage(14, chatstoretest::kNow - 4, TL_peerUser::create(5))},
                          nullptr);
    // The dialog is made to count one unread message while two ids are about to be marked, so a
    // plain subtraction would give -1.
    conversation->setUnread_count(1);
    dialogs.updateReadList({13, 14});
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        drainStageQueue();
        return updated.count() == 1 && unreadEvent.count() == 1;
    }));
    EXPECT_EQ(conversation->unread_count, 0) << "never below 0";
    // The mark ends at the highest id of the list.
    EXPECT_EQ(conversation->last_marked_message, 14);
    // The total falls by what the dialog really lost: its count went from 1 to 0, so 3 becomes 2,
    // not 1. Marking the cached messages earlier had left the total alone.
    EXPECT_EQ(messages.unreadCount(), 2) << "only the one message the dialog still counted";
    EXPECT_EQ(sql("select count(*) from messages where unread = 1;"), "0\n");
}

TEST_F(DialogsReadAndDeleteTest, ClearingASecretChatIsLocalWhileOtherKindsWaitForTheService) {
    auto secret = TL_conversation::create(TL_peerSecret::create(9), 30, 2, chatstoretest::kNow, nullptr, 0, 0, 0);
    auto user = dialogWithThreeMessages();
    dialogs.add({secret});
    store->insertMessages({textMessage(30, chatstoretest::kNow, TL_peerSecret::create(9))}, nullptr);
    EventRecorder cleared("message_2_9_0");
    bool done = false;

    // Both calls set the same flag. The checks after the wait tell them apart: the secret chat is
    // emptied, while the user's dialog keeps its top and its rows.
    dialogs.clearHistory(user, [&] { done = true; });
    dialogs.clearHistory(dialogs.findBySecretId(9), [&] { done = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_EQ(secret->top_message, 0);
    EXPECT_EQ(secret->unread_count, 0);
    // The secret chat's two unread messages leave the total of 3 that the helper set, so 1
    // remains.
    EXPECT_EQ(messages.unreadCount(), 1);
    EXPECT_EQ(cleared.count(), 1u);
    // The event for a cleared dialog carries no data, so whoever listens must expect a null here.
    EXPECT_EQ(cleared.events()[0].userInfo, nullptr);
    EXPECT_EQ(sql("select peer_id, count(*) from messages group by peer_id;"), "5|3\n") << "the secret chat's row went";
    EXPECT_EQ(user->top_message, 12) << "the service's clearing never answered";
}

TEST_F(DialogsReadAndDeleteTest, DeletingByKind) {
    auto list = TL_conversation::create(TL_peerBroadcast::create(4), 40, 0, chatstoretest::kNow, nullptr, 0, 0, 0);
    auto left = TL_conversation::create(TL_peerChat::create(7), 41, 1, chatstoretest::kNow, nullptr, 0, 0, 0);
    auto secret = TL_conversation::create(TL_peerSecret::create(9), 42, 0, chatstoretest::kNow, nullptr, 0, 0, 0);
    dialogs.add({list, left, secret});
    ChatsManager::sharedManager().add({TL_chat::create(7, "Gone", TL_chatPhotoEmpty::create(), 2, 0, true, 1)});
    EventRecorder deleted(DIALOG_DELETE);
    bool listDone = false;

    // The broadcast list is the only one of the three that is removed at once and reports back.
    dialogs.deleteDialog(dialogs.find(4), [&] { listDone = true; });
    // The callbacks of the group and the secret chat fail the test if they ever run, so a deletion
    // that finishes by mistake is noticed even if the record is still held.
    dialogs.deleteDialog(dialogs.findByChatId(7), [] { ADD_FAILURE() << "the service's clearing never answers"; });
    dialogs.deleteDialog(dialogs.findBySecretId(9), [] { ADD_FAILURE() << "a secret chat is not deleted here"; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return listDone && deleted.count() == 1; }));
    // Lets work still queued for the other two dialogs run first; otherwise they could be found
    // merely because their removal had not happened yet.
    drainStageQueue();
    EXPECT_EQ(dialogs.find(4), nullptr);
    EXPECT_NE(dialogs.findByChatId(7), nullptr);
    EXPECT_NE(dialogs.findBySecretId(9), nullptr);

    // The capture has to exist before the call whose line it should catch. Neither a dialog nor a
    // callback is given, and the call must log that and return.
    plat::log::Capture log;
    dialogs.deleteDialog(nullptr, nullptr);
    EXPECT_TRUE(log.contains("dialog is nil, check this")) << log.joined();
}

TEST_F(DialogsReadAndDeleteTest, ASingleTopUpdateOfAPhotoJoinsTheMediaIndexAndMoves) {
    // The dialog is 100 older than the photo, so the update has to change both its top and its
    // date.
    dialogs.add({TL_conversation::create(TL_peerUser::create(5), 10, 0, chatstoretest::kNow - 100, nullptr, 10, 0, 0)});
    auto photo = textMessage(50, chatstoretest::kNow, TL_peerUser::create(5), "");
    photo->media = chatstoretest::photoMedia();
    EventRecorder media(MEDIA_RECEIVE);
    EventRecorder moved(DIALOG_MOVE_POSITION);
    EventRecorder perDialog("message_0_0_5");

    // The update arrives as a notification and not as a direct call, so the listener and the keys
    // it reads from the event are covered too.
    Notification::performData(MESSAGE_UPDATE_TOP_MESSAGE,
                              std::make_shared<UserInfo>(UserInfo{{KEY_MESSAGE, photo}, {"update_real_date", false}}));
    // One update must post exactly one event of each kind: for the media index, for the dialog's
    // new position and for the dialog itself.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return media.count() == 1 && moved.count() == 1 && perDialog.count() == 1; }));
    const auto* preview = media.events()[0].userInfo->get<PreviewObject>(KEY_PREVIEW_OBJECT);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->msgId, 50);
    EXPECT_EQ(preview->peerId, 5);
    EXPECT_EQ(dialogs.findByUserId(5)->top_message, 50);
    // The media table must hold a single row, message 50 of peer 5, matching the preview in the
    // event.
    EXPECT_EQ(sql("select message_id, peer_id from media;"), "50|5\n");
}

}  // namespace
}  // namespace chattest
