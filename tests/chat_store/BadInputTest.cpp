// Rows the store did not write as it writes them: blobs that do not decode,
// tasks of unknown kinds or with damaged parameters. Each is left out and
// logged; the other rows still read.
#include "ChatStoreFixture.h"
#include "platform/core/Log.h"

namespace chatstoretest {
namespace {

// Blobs that do not decode: cut, of an unknown constructor, a vector claiming
// 0x7fffffff elements, and no bytes at all.
Blob cut(Blob blob) {
    blob.resize(blob.size() / 2);
    return blob;
}
std::vector<Blob> badBlobs(const Blob& good) {
    return {cut(good), Blob{0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}, Blob{0x15, 0xc4, 0xb5, 0x1c, 0xff, 0xff, 0xff, 0x7f}, {}};
}

class BadInputTest : public ChatStoreTest {
protected:
    Blob blobOf(const std::shared_ptr<TLObject>& object) {
        return *TLClassStore::sharedManager().serialize(object);
    }
    plat::log::Capture log;
};

TEST_F(BadInputTest, MessagesWhoseBlobsDoNotDecodeAreLeftOutOfEveryRead) {
    auto peer = TL_peerUser::create(5);
    store->insertMessage(textMessage(1, kNow, peer), nullptr);
    auto bad = badBlobs(blobOf(textMessage(2, kNow, peer)));
    for (size_t at = 0; at < bad.size(); ++at) {
        exec("insert into messages (n_id, peer_id, date, serialized, destruct_time, filter_mask, message_text) "
             "values (?, 5, ?, ?, 2147483647, 130, 'hello')",
             {int64_t(10 + at), int64_t{kNow + 1}, bad[at]});
    }
    exec("insert into messages (n_id, peer_id, date, serialized, destruct_time, filter_mask) values (20, 5, ?, ?, "
         "2147483647, 130)",
         {int64_t{kNow + 2}, blobOf(TL_peerUser::create(3))});  // a blob of another class

    EXPECT_EQ(idsOf(await<MessageList>([&](auto done) { store->messages(*peer, 0, 50, true, 2, done); })),
              (std::vector{1}));
    EXPECT_EQ(store->messageById(10), nullptr);
    EXPECT_EQ(store->messageById(20), nullptr);
    auto last = await<MessagePtr>([&](auto done) { store->lastMessageForPeer(*peer, done); });
    EXPECT_EQ(last, nullptr);  // the newest row does not decode
    auto found = await<MessageList>([&](auto done) {
        store->searchMessagesBySearchString("hello", 0, [done](int32_t, MessageList list) { done(list); });
    });
    EXPECT_EQ(idsOf(found), (std::vector{1}));
    EXPECT_TRUE(log.contains("The messages row 10 holds a blob that does not decode"));
    EXPECT_TRUE(log.contains("The messages row 20 holds a TL_peerUser"));
    EXPECT_EQ(count("select count(*) from messages"), 6);  // nothing stored is lost
}

TEST_F(BadInputTest, OtherTablesSkipTheirUndecodableRowsToo) {
    auto good = TL_broadcast::create(1, {5}, "list", 1);
    store->insertBroadcast(good);
    store->insertUser(TL_userContact::create(1, "A", "B", 1, "1", nullptr, nullptr), nullptr);
    auto bad = badBlobs(blobOf(good));
    for (size_t at = 0; at < bad.size(); ++at) {
        exec("insert into broadcasts (n_id, serialized, title, date) values (?, ?, 't', 2)", {int64_t(10 + at), bad[at]});
        exec("insert into chats (n_id, serialized) values (?, ?)", {int64_t(10 + at), bad[at]});
        exec("insert into dialogs (peer_id, type, notify_settings, last_message_date) values (?, 0, ?, 1)",
             {int64_t(10 + at), bad[at]});
    }
    exec("insert into users (n_id, type, first_name, last_name, phone, photo) values (2, 0, 'x', 'y', 'z', x'0102')");
    exec("insert into users (n_id, type, first_name, last_name, phone) values (3, 9, 'x', 'y', 'z')");

    EXPECT_EQ(store->broadcastList().size(), 1u);
    EXPECT_TRUE(await<std::vector<std::shared_ptr<SVChat>>>([&](auto done) { store->chats(done); }).empty());
    auto dialogs = await<std::pair<DialogList, MessageList>>([&](auto done) {
        store->dialogsWithOffset(0, 50, [done](DialogList d, MessageList m) { done({d, m}); });
    });
    ASSERT_EQ(dialogs.first.size(), 4u);  // the dialog stays, without the settings that do not read
    EXPECT_EQ(dialogs.first[0]->notify_settings, nullptr);
    auto users = await<std::vector<std::shared_ptr<SVUser>>>([&](auto done) { store->users(done); });
    ASSERT_EQ(users.size(), 2u);  // a photo that does not read leaves the user without one
    EXPECT_EQ(users[1]->photo, nullptr);
    EXPECT_TRUE(log.contains("The users row 3 has the unknown type 9"));
}

TEST_F(BadInputTest, TasksOfOtherKindsOrWithDamagedParametersAreLoggedAndDeleted) {
    StoredTask good;
    good.taskId = 1;
    good.params["peer"] = TL_peerChat::create(4);
    store->insertTask(good);
    exec("insert into tasks (task_id, params, extender) values (2, x'a0', 'NSFileManager')");
    exec("insert into tasks (task_id, params, extender) values (3, x'ff00ff', 'ReadHistroryTask')");
    exec("insert into tasks (task_id, params, extender) values (4, x'9fffffff', 'ReadHistroryTask')");  // cut array
    // A parameter whose blob does not decode is left out; the task stays.
    exec("insert into tasks (task_id, params, extender) values (5, x'a16470656572420102', 'ReadHistroryTask')");
    auto tasks = await<std::vector<StoredTask>>([&](auto done) { store->selectTasks(done); });
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].taskId, 1u);
    EXPECT_TRUE(tasks[1].params.empty());
    EXPECT_TRUE(log.contains("The tasks row 2 names no task kind"));
    EXPECT_EQ(count("select group_concat(task_id) from tasks"), 1);  // "1,5" reads as 1
    EXPECT_EQ(count("select count(*) from tasks"), 2);
}

}  // namespace
}  // namespace chatstoretest
