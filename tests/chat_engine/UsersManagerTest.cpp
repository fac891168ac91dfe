// The users cache: merges, statuses, the signed-in user, the display texts
// and what a logout leaves behind.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "chat/engine/SharedManager.h"
#include "chat/engine/UserCategory.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {
namespace {

class UsersManagerTest : public ChatEngineTest {
protected:
    std::shared_ptr<SVUser> contact(int32_t id, std::string first, std::string last, std::string phone = "") {
        return TL_userContact::create(id, std::move(first), std::move(last), 0, std::move(phone), nullptr, nullptr);
    }
    // The writes are made on the stage queue, so it is drained first; only then is the recorded
    // list complete. The ids come back in the order written, with repeats.
    std::vector<int32_t> written() {
        drainStageQueue();
        std::lock_guard lock(store->mutex);
        return store->users;
    }
    // A cache of the test's own, so users added here do not reach the shared one.
    UsersManager users;
};

TEST_F(UsersManagerTest, AnEmptyUserBecomesDeletedAndANewNameReplacesBothNamesOnce) {
    // Listens from before the first add, so the single event awaited below also shows that adding
    // new users posts no name change.
    EventRecorder names(USER_UPDATE_NAME);
    users.add({TL_userEmpty::create(9), contact(5, "Ann", "Lee", "4930111")});
    EXPECT_EQ(users.find(9)->first_name, "Deleted");
    EXPECT_EQ(users.find(9)->last_name, "");
    // A deleted user is stored like any other, and the writes follow the order of the list passed
    // to `add`.
    EXPECT_EQ(written(), (std::vector<int32_t>{9, 5}));

    users.add({contact(5, "Anna", "Lee", "4930999")});
    // The incoming copy carried a new first name and a new phone. The merge takes the name and
    // leaves the phone that was already held.
    auto held = users.find(5);
    EXPECT_EQ(held->first_name, "Anna");
    EXPECT_EQ(held->phone, "4930111") << "a held phone is never replaced";
    EXPECT_EQ(fullName(held), "Anna Lee");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return names.count() == 1; }));

    users.addFromDB({contact(77, "From", "Disk")});
    EXPECT_NE(users.find(77), nullptr);
    // The second 5 is the rename. 77 is missing because it came through `addFromDB`.
    EXPECT_EQ(written(), (std::vector<int32_t>{9, 5, 5})) << "users read from the store are not written back";
}

TEST_F(UsersManagerTest, AKindChangePostsTheNameAndThePerUserEvent) {
    // Added before the recorders exist, so they see only what the second add causes.
    users.add({contact(5, "Ann", "Lee")});
    EventRecorder names(USER_UPDATE_NAME);
    // The event's name ends in the user's id, so only listeners for user 5 hear it.
    EventRecorder kind("user_USER_CHANGE_TYPE_5");
    // Both names are the same as before, so the name event here comes from the change of kind
    // alone.
    users.add({TL_userForeign::create(5, "Ann", "Lee", 1, nullptr, nullptr)});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return names.count() == 1 && kind.count() == 1; }));
    EXPECT_EQ(type(users.find(5)), user_type::kForeign);
}

TEST_F(UsersManagerTest, OnlyAMoveBetweenOnlineAndOfflineCountsYetEveryStatusIsAnnounced) {
    users.add({contact(5, "Ann", "Lee")});
    users.setUserStatus(TL_userStatusOnline::create(kNow + 100), 5);
    // That status's own announcement is delivered before the recording starts.
    drainStageQueue();
    testsupport::pumpFor(0.02);
    EventRecorder statuses(USER_STATUS);
    users.setUserStatus(TL_userStatusOnline::create(kNow + 200), 5);  // later online: no change
    users.setUserStatus(TL_userStatusOffline::create(kNow), 5);        // offline: a change
    users.setUserStatus(TL_userStatusOffline::create(kNow), 404);      // not held: ignored
    // The two events are the later online status and the move offline. The status for 404 adds
    // none.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return statuses.count() == 2; }));
    drainStageQueue();
    std::lock_guard lock(store->mutex);
    // The store is drained and locked before it is read, because the last-seen write happens on
    // the stage queue.
    EXPECT_EQ(store->lastSeenWrites, (std::vector<int32_t>{5})) << "only the move offline is stored";
    EXPECT_EQ(lastSeenUpdate(users.find(5)), kNow);
}

// The signed-in user counts whatever the status; others while the clock is
// before their status time; ids not held count as offline.
TEST_F(UsersManagerTest, AnOnlineCountTakesTheSignedInUserAlwaysAndOthersUntilTheirStatusTime) {
    users.add({TL_userSelf::create(1, "Me", "", "", nullptr, TL_userStatusOffline::create(kNow - 100), false),
               TL_userContact::create(2, "Ann", "", 0, "", nullptr, TL_userStatusOnline::create(kNow + 60)),
               TL_userContact::create(3, "Bo", "", 0, "", nullptr, TL_userStatusOffline::create(kNow - 5)),
               contact(4, "Cy", "")});
    const std::vector<int32_t> ids{1, 2, 3, 4, 404};
    // Counted are user 1, the signed-in one, despite an offline status, and user 2, whose status
    // runs until kNow + 60. Users 3 and 4 and the unknown id 404 add nothing.
    EXPECT_EQ(users.onlineCount(ids), 2);
    // The engine reads its clock from this fixture field, so setting it moves time without
    // waiting.
    now = kNow + 59;
    EXPECT_EQ(users.onlineCount(ids), 2);
    now = kNow + 60;
    EXPECT_EQ(users.onlineCount(ids), 1) << "online until the status time, not at it";
    // The signed-in user counts only when the list names it, so an empty list gives zero.
    EXPECT_EQ(users.onlineCount({}), 0);
}

TEST_F(UsersManagerTest, NamesAreEscapedAndCutAtACharacterInListsButWholeInTheSecretTitle) {
    const std::string forty(40, 'x');
    // 29 units, then a character of two units that a cut at 30 would split.
    const std::string astral = std::string(29, 'a') + "\xF0\x9F\x98\x80" + "tail";
    users.add({contact(1, forty, ""), contact(2, "<b>", "Lee"), contact(3, astral, "")});
    // The limit is 30 characters, and the secret title below it ignores the limit.
    EXPECT_EQ(fullName(users.find(1)), std::string(30, 'x'));
    EXPECT_EQ(encryptedTitleName(users.find(1)), forty);
    EXPECT_EQ(fullName(users.find(2)), "&lt;b&gt; Lee");
    // The character after the 29 letters takes units 30 and 31. A cut at 30 would leave half of
    // it, so the whole character is dropped and 29 remain.
    EXPECT_EQ(fullName(users.find(3)), std::string(29, 'a'));
    // Names made only of spaces count as no name and give the text for a deleted user.
    EXPECT_EQ(dialogFullName(*contact(4, "  ", " ")), "User.Deleted");
    EXPECT_EQ(phoneWithFormat(*contact(4, "A", "B", "493012345678")), "+49 30 12345678");
    // Without a phone number a fixed text is returned, not an empty string.
    EXPECT_EQ(phoneWithFormat(*contact(4, "A", "B")), "User.Hidden");
}

TEST_F(UsersManagerTest, RequestsNameAContactByItsIdAndAnyOtherUserWithItsAccessHash) {
    // The casts check the kind of peer: a result of another type becomes null and fails before its
    // fields are read.
    auto contactPeer = std::dynamic_pointer_cast<TL_inputPeerContact>(inputPeer(contact(7, "A", "B")));
    ASSERT_NE(contactPeer, nullptr);
    EXPECT_EQ(contactPeer->user_id, 7);
    auto foreign = TL_userForeign::create(8, "C", "D", 4242, nullptr, nullptr);
    auto foreignPeer = std::dynamic_pointer_cast<TL_inputPeerForeign>(inputPeer(foreign));
    ASSERT_NE(foreignPeer, nullptr);
    EXPECT_EQ(foreignPeer->user_id, 8);
    EXPECT_EQ(foreignPeer->access_hash, 4242);
    // A missing user gives an empty peer object, not a null pointer, so a request can still be
    // built from it.
    EXPECT_NE(std::dynamic_pointer_cast<TL_inputPeerEmpty>(inputPeer(nullptr)), nullptr);
}

TEST_F(UsersManagerTest, TheStatusTextsAndTheSignedInUserWhoIsAlwaysOnline) {
    auto self = TL_userSelf::create(8001, "Me", "Self", "", nullptr, TL_userStatusOffline::create(1), false);
    users.add({self, contact(5, "Ann", "Lee")});
    // Adding a user of the signed-in kind also makes it the current user, and both lookups return
    // the same object.
    EXPECT_EQ(users.userSelf(), users.find(8001));
    struct Case {
        std::shared_ptr<SVUserStatus> status;
        std::string text;
    };
    // An offline status with time zero has no moment to show, so it gives the plain offline text.
    // The online one lies 60 seconds ahead of the fixed clock and so still holds.
    const std::vector<Case> cases = {
        {TL_userStatusEmpty::create(), "Account.Invisible"},
        {TL_userStatusOffline::create(0), "Account.Offline"},
        {TL_userStatusOnline::create(kNow + 60), "Account.Online"},
    };
    for (const auto& each : cases) {
        // This user is never added to the cache: the text depends only on the user object and the
        // clock.
        auto user = contact(6, "B", "C");
        user->status = each.status;
        EXPECT_EQ(lastSeen(user), each.text);
    }
}

TEST_F(UsersManagerTest, TheUpdaterPicksOnlyStaleForeignAndOtherUsersAndALogoutForgetsEverything) {
    users.add({contact(1, "A", "A"), TL_userForeign::create(2, "B", "B", 0, nullptr, nullptr),
               TL_userRequest::create(3, "C", "C", 0, "", nullptr, nullptr)});
    // All three get the same old status, so what separates them below is their kind alone.
    for (int32_t id : {1, 2, 3}) users.setUserStatus(TL_userStatusOffline::create(kNow - 10), id);
    drainStageQueue();
    // The updater is run on the stage queue. The `true` makes the call wait, so `due` is filled
    // before its size is read.
    auto pick = [&] {
        std::vector<std::shared_ptr<SVInputUser>> due;
        ASQueue::dispatchOnStageQueue([&] { due = users.statusUpdater(); }, true);
        return due.size();
    };
    now = kNow + 299;
    // At 299 seconds nothing is due; at 301 the foreign and the request user are, and the contact
    // is still left out.
    EXPECT_EQ(pick(), 0u);
    now = kNow + 301;
    EXPECT_EQ(pick(), 2u);

    users.add({TL_userSelf::create(8001, "Me", "Self", "", nullptr, nullptr, false)});
    users.protocolUpdated();
    // The drop reaches this cache although it is the fixture's own and not the shared one.
    DroppableManager::dropAll();
    EXPECT_TRUE(users.all().empty());
    EXPECT_EQ(users.userSelf(), nullptr) << "the next account must not see the last one's user";
}

// The upload queue of the senders, as the account picture reaches it.
class RecordingUploads : public AccountPhotoUploads {
public:
    // Progress is called before this returns, so a test can check the fraction without pumping.
    void upload(const std::optional<std::filesystem::path>& file, const std::optional<Bytes>& data, int32_t type,
                Progress progress) override {
        files.push_back(file);
        // Missing data is noted as zero, which keeps the three lists in step: one index describes
        // one call.
        sizes.push_back(data ? data->size() : 0);
        types.push_back(type);
        if (progress) progress(0.5);
    }
    std::vector<std::optional<std::filesystem::path>> files;
    std::vector<size_t> sizes;
    std::vector<int32_t> types;
};

TEST_F(UsersManagerTest, TheAccountPictureGoesToTheUploadQueueAsAPhoto) {
    // Hides the fixture's cache of the same name; this test works on the shared one.
    auto& users = UsersManager::sharedManager();
    plat::log::Capture log;
    // No upload queue is set yet, so the call only logs. It also passes no callbacks, which must
    // be accepted.
    users.updateAccountPhoto("/tmp/me.jpg", nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.contains("the account picture is not sent: no upload queue")) << log.joined();

    auto uploads = std::make_shared<RecordingUploads>();
    UsersManager::setAccountPhotoUploads(uploads);
    double progressed = 0;
    // The completion fails the test if it is ever run; only the progress callback is passed on.
    users.updateAccountPhoto("/tmp/me.jpg", [] { ADD_FAILURE() << "the upload's completion does nothing"; },
                             [&](double fraction) { progressed = fraction; }, nullptr);
    users.updateAccountPhotoByJpeg(Bytes(10, 0xff), nullptr, nullptr, nullptr);
    // Cleared before the checks, because a failed ASSERT returns at once and would leave the queue
    // set for later tests. The local pointer keeps the records readable.
    UsersManager::setAccountPhotoUploads(nullptr);
    ASSERT_EQ(uploads->types, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(uploads->files[0], std::filesystem::path("/tmp/me.jpg"));
    // The JPEG bytes arrive without a path, and the file call before them without data.
    EXPECT_FALSE(uploads->files[1].has_value());
    EXPECT_EQ(uploads->sizes[1], 10u);
    EXPECT_EQ(progressed, 0.5);
}

}  // namespace
}  // namespace chattest
