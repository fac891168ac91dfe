// Media rows, profile photos, self-destruct timers, blocked users, tasks
// (also across processes) and broadcast lists.
#include "ChatStoreFixture.h"

namespace chatstoretest {
namespace {

using Timers = std::vector<Destructor>;

// The arguments of a timer are its time to live, its max_id and its chat. A timer applies from its
// max_id upwards until one with a greater max_id takes over, and chats do not share timers.
TEST_F(ChatStoreTest, TheTimerInForceIsTheGreatestMaxIdNotAboveTheMessage) {
    store->insertDestructor(Destructor::initWithTLL(5, 10, 7));
    store->insertDestructor(Destructor::initWithTLL(30, 20, 7));
    // The same timer twice makes two rows, hence the count of 3 for chat 7 and 4 overall.
    store->insertDestructor(Destructor::initWithTLL(30, 20, 7));
    store->insertDestructor(Destructor::initWithTLL(9, 1, 8));
    auto forMessage = [&](int32_t id) {
        return await<std::optional<Destructor>>([&](auto done) { store->selfDestructorFor(7, id, done); });
    };
    // Of 10 and 20, only 10 is not above 15. The bound is inclusive, so message 20 already gets
    // the timer of 20.
    EXPECT_EQ(forMessage(15), Destructor::initWithTLL(5, 10, 7));
    EXPECT_EQ(forMessage(20), Destructor::initWithTLL(30, 20, 7));
    // Chat 8 has a timer at 1, which would cover message 5, but it must not leak into chat 7.
    EXPECT_EQ(forMessage(5), std::nullopt);
    EXPECT_EQ(await<Timers>([&](auto done) { store->selfDestructors(7, done); }).size(), 3u);
    auto all = await<Timers>([&](auto done) { store->selfDestructors(done); });
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.front().max_id, 20);
    EXPECT_EQ(all.back().max_id, 1);

    store->insertMessages({textMessage(1, kNow, TL_peerUser::create(5)), textMessage(2, kNow, TL_peerUser::create(5))},
                          nullptr);
    // Id 99 has no row and is passed over; message 2 is not named and keeps the value that means
    // no time is set.
    store->updateDestructTime(kNow + 9, {1, 99});
    waitForQueue();
    EXPECT_EQ(count("select destruct_time from messages where n_id = 1"), kNow + 9);
    EXPECT_EQ(count("select destruct_time from messages where n_id = 2"), Storage::kNoDestructTime);
}

TEST_F(ChatStoreTest, MediaOfAGroupAndProfilePhotosListNewestFirst) {
    auto group = TL_peerChat::create(3);
    // The ids are stored out of order and share one date, so the expected order can come only from
    // the id.
    for (int32_t id : {4, 6, 5}) {
        auto message = textMessage(id, kNow, group);
        message->media = photoMedia();
        store->insertMedia(message);
    }
    // A second row for message 6 overwrites the first, so three items remain and the first carries
    // the new text.
    auto replaced = textMessage(6, kNow, group, "again");
    store->insertMedia(replaced);
    auto items = await<std::vector<PreviewObject>>([&](auto done) { store->media(*group, done); });
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].msgId, 6);
    // A group's rows are listed under its negated id, which keeps chat 3 apart from user 3.
    EXPECT_EQ(items[0].peerId, -3);
    EXPECT_EQ(std::dynamic_pointer_cast<TL_localMessage>(items[0].media)->message, "again");

    for (int64_t photo : {1, 2, 3}) store->insertUserProfilePhoto(8, TL_photoEmpty::create(photo));
    store->deleteLastUserProfilePhoto(8);
    auto pictures = await<std::vector<PreviewObject>>([&](auto done) { store->pictures(8, done); });
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<SVPhoto>(pictures[0].media)->n_id, 3);
}

TEST_F(ChatStoreTest, BlockedUsersAreReplacedAndDeletedByUserId) {
    store->insertBlockedUsers({TL_contactBlocked::create(3, 1), TL_contactBlocked::create(4, 1),
                               TL_contactBlocked::create(5, 1)});
    // User 3 is already stored with date 1; the new entry overwrites that row and leaves 4 and 5
    // alone.
    store->insertBlockedUsers({TL_contactBlocked::create(3, 9)});
    store->deleteBlockedUsers({});
    // The dates given here are 0 while the stored ones are 1, so the delete has to match on the
    // user id alone. The empty list before it deletes nothing.
    store->deleteBlockedUsers({TL_contactBlocked::create(4, 0), TL_contactBlocked::create(5, 0)});
    auto users = await<BlockedList>([&](auto done) { store->blockedList(done); });
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->user_id, 3);
    EXPECT_EQ(users[0]->date, 9);
}

TEST_F(ChatStoreTest, ATaskStoredByAnotherProcessReadsBackWithItsPeer) {
    // The probe's stderr is merged into its output so that a failed run can be explained by the
    // assertion message.
    auto probe = testsupport::runCommand(std::string(CHAT_STORE_PROBE) + " '" + dir.path().string() + "' " + kAccount +
                                         " write-task 2>&1");
    ASSERT_EQ(probe.status, 0) << probe.output;
    auto tasks = await<std::vector<StoredTask>>([&](auto done) { store->selectTasks(done); });
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].taskId, 7u);
    // The probe sets just the id and the peer, so this name is not one it supplied.
    EXPECT_EQ(tasks[0].name, "ReadHistroryTask");
    // The peer is rebuilt from the row, so its contents are compared and not its pointer.
    EXPECT_TRUE(schemaEquals(tasks[0].params["peer"].get(), TL_peerUser::create(42).get()));

    store->removeTask(99);
    store->removeTask(7);
    EXPECT_TRUE(await<std::vector<StoredTask>>([&](auto done) { store->selectTasks(done); }).empty());
}

TEST_F(ChatStoreTest, BroadcastListsComeOldestFirst) {
    // The dates run 30, 10, 20 against ids 1, 2, 3, so neither id order nor insertion order gives
    // the expected list.
    for (auto [id, date] : {std::pair{1, 30}, {2, 10}, {3, 20}})
        store->insertBroadcast(TL_broadcast::create(id, {5, 6}, "list", date));
    auto lists = store->broadcastList();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ((std::vector{lists[0]->date, lists[1]->date, lists[2]->date}), (std::vector{10, 20, 30}));
    EXPECT_EQ(lists[0]->participants, (std::vector<int32_t>{5, 6}));
    store->deleteBroadcast(*lists[0]);
    EXPECT_EQ(store->broadcastList().size(), 2u);
}

// The list screen renames a list right after handing it over: the row keeps
// the title of the hand-over, and the store's thread never reads the list.
TEST_F(ChatStoreTest, ABroadcastRowHoldsTheListAsItWasWhenHandedOver) {
    auto list = TL_broadcast::create(4, {5, 6}, "as saved", 40);
    // With the queue held, the rename surely happens before the row is written. Without that, the
    // row could be written first and the test would pass even if the store kept a reference to the
    // list.
    auto release = holdQueue();
    store->insertBroadcast(list);
    list->setTitle("renamed afterwards, a title too long for the small-string buffer");
    list->participants.push_back(7);
    release();
    auto lists = store->broadcastList();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->title, "as saved");
    EXPECT_EQ(lists[0]->participants, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(count("select count(*) from broadcasts where title = 'as saved'"), 1);
}

}  // namespace
}  // namespace chatstoretest
