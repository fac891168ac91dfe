// The organisation's presence carried over to the chat users of the same
// numbers: a change of state is announced once per user; the same state,
// an unlisted number and the signed-in user are left alone.
#include <gtest/gtest.h>

#include <set>

#include "ChatStoreFixture.h"
#include "chat/engine/SharedManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "directory/model/ChatUserPresence.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace lumoro;

// Feeds a presence list to the shared users manager and checks which users change and which are
// announced. The manager works on its own queue and posts to the main queue, so each step is
// followed by deliverPosted(), which drains both. Tear-down removes the observer first and settles
// the manager before the base fixture is taken down.
class ChatUserPresenceTest : public chatstoretest::ChatStoreTest {
protected:
    void TearDown() override {
        Notification::removeObserver(token.get());
        DroppableManager::dropAll();
        UsersManager::sharedManager().settle();
        ChatStoreTest::TearDown();
    }
    // Once the stage queue is done, whatever it posted is delivered on the main queue.
    static void deliverPosted() {
        // Settling comes first, so that the block below is queued behind everything the stage
        // queue has posted; once it has run, the earlier posts have run too.
        UsersManager::sharedManager().settle();
        bool delivered = false;
        plat::dispatchMain([&] { delivered = true; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return delivered; }));
    }
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

TEST_F(ChatUserPresenceTest, AChangedStateIsAnnouncedAndEveryOtherUserLeftAlone) {
    const int32_t now = chatstoretest::kNow;
    auto user = [&](int32_t id, const std::string& phone, std::shared_ptr<SVUserStatus> status) {
        return TL_userContact::create(id, "U", std::to_string(id), 0, phone, nullptr, std::move(status));
    };
    UsersManager& users = UsersManager::sharedManager();
    users.add({TL_userSelf::create(1, "Me", "", "7881000001", nullptr, TL_userStatusOffline::create(0), false),
               user(21, "7881000002", TL_userStatusOffline::create(0)),
               user(22, "7881000003", TL_userStatusOnline::create(now + 600)),
               user(23, "7881000004", TL_userStatusOffline::create(now - 100)),
               user(24, "7881000005", TL_userStatusOnline::create(now + 600))});
    // Anything posted by the add itself is delivered before the observer exists, so it cannot be
    // mistaken for an effect of the presence list.
    ASSERT_NO_FATAL_FAILURE(deliverPosted());
    // A multiset keeps duplicates: a user announced twice would give {21, 21, 22} and fail.
    std::multiset<int32_t> announced;
    Notification::addObserver(std::static_pointer_cast<const void>(token), USER_STATUS, [&](const NotificationEvent& event) {
        if (const auto* id = event.userInfo ? event.userInfo->get<int32_t>(KEY_USER_ID) : nullptr) announced.insert(*id);
    });

    // User 1 is the signed-in one and is listed as offline, yet must stay online; 23 is offline
    // already, and 24 is not listed.
    applyToChatUsers({{"7881000001", false}, {"7881000002", true}, {"7881000003", false}, {"7881000004", false}});
    ASSERT_NO_FATAL_FAILURE(deliverPosted());

    EXPECT_EQ(announced, (std::multiset<int32_t>{21, 22}));
    EXPECT_TRUE(isOnline(users.find(21), 1));
    EXPECT_EQ(users.find(21)->status->expires, now + kPresenceOnlineSeconds);
    EXPECT_FALSE(isOnline(users.find(22), 1));
    EXPECT_EQ(users.find(22)->status->was_online, now) << "last seen now";
    // An unchanged offline state keeps its old time and is not moved up to now.
    EXPECT_EQ(users.find(23)->status->was_online, now - 100);
    EXPECT_TRUE(isOnline(users.find(24), 1)) << "not listed";
    EXPECT_TRUE(isOnline(users.find(1), 1));
}

}  // namespace
