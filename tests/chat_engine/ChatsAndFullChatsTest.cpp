// The chats cache's merges, the full chats' reloads and online counts, and
// the online watcher.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "chat/engine/ChatCategory.h"
#include "chat/engine/ChatFullCategory.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/OnlineNotificationManager.h"
#include "chat/engine/UsersManager.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {
namespace {

// The managers are shared instances that outlive a test. They are emptied before and after each
// one, and the stage queue is drained so that work still waiting there does not run into the next
// test.
class ChatsAndFullChatsTest : public ChatEngineTest {
protected:
    void SetUp() override {
        ChatEngineTest::SetUp();
        DroppableManager::dropAll();
        drainStageQueue();
    }
    void TearDown() override {
        // Done before the base fixture's own tear-down, so that remaining work on the queue still
        // finds the set-up it was started under.
        DroppableManager::dropAll();
        drainStageQueue();
        ChatEngineTest::TearDown();
    }
    // An onlineUntil of 0 gives a user who is offline, last seen 100 seconds ago. The cast is
    // needed because the two branches of the conditional would otherwise have no common type.
    static std::shared_ptr<SVUser> user(int32_t id, int32_t onlineUntil) {
        return TL_userContact::create(id, "U", std::to_string(id), 0, "", nullptr,
                                      onlineUntil ? std::static_pointer_cast<SVUserStatus>(TL_userStatusOnline::create(onlineUntil))
                                                  : TL_userStatusOffline::create(kNow - 100));
    }
    // Needs at least one member: front() on an empty list is undefined.
    static std::shared_ptr<TL_chatFull> fullChat(int32_t id, std::vector<int32_t> members) {
        TLObjectList participants;
        for (int32_t member : members) participants.push_back(TL_chatParticipant::create(member, 1, kNow));
        return TL_chatFull::create(id, TL_chatParticipants::create(id, members.front(), participants, 1), nullptr,
                                   nullptr);
    }
    ChatsManager& chats = ChatsManager::sharedManager();
    FullChatManager& fullChats = FullChatManager::sharedManager();
    UsersManager& users = UsersManager::sharedManager();
};

TEST_F(ChatsAndFullChatsTest, AHeldChatTakesNewValuesInPlaceAndAnnouncesEachVisibleChangeOnce) {
    auto held = TL_chat::create(7, "Team", nullptr, 3, kNow, false, 1);
    chats.add({held, TL_chatEmpty::create(8)});
    // An empty chat is not taken into the cache.
    EXPECT_EQ(chats.find(8), nullptr);

    EventRecorder titles(CHAT_UPDATE_TITLE);
    EventRecorder kinds(CHAT_UPDATE_TYPE);
    // The same id with a new title and count: the values are copied into the held object, so
    // pointers to it elsewhere see them too.
    chats.add({TL_chat::create(7, "Team 2", nullptr, 4, kNow + 1, false, 2)});
    EXPECT_EQ(chats.findChat(7), held) << "the held object stays";
    EXPECT_EQ(held->title, "Team 2");
    EXPECT_EQ(held->participants_count, 4);

    auto leftAndForbidden = TL_chat::create(7, "Team 2", nullptr, 4, kNow + 1, true, 2);
    // The kind is set by hand on a chat of the normal class, so only the kind and the left flag
    // differ from the held one. The title is the same and posts nothing.
    setType(std::static_pointer_cast<SVChat>(leftAndForbidden), chat_type::kForbidden);
    chats.add({leftAndForbidden});
    chats.add({TL_chat::create(7, "Team 2", nullptr, 4, kNow + 1, true, 2)});  // the kind goes back: one more
    ASSERT_TRUE(testsupport::pumpUntil([&] { return titles.count() == 1 && kinds.count() == 2; }));
    // The wait above ends as soon as the numbers fit. This extra time lets a surplus event arrive
    // before the counts are checked again.
    testsupport::pumpFor(0.05);
    EXPECT_EQ(titles.count(), 1u);
    EXPECT_EQ(kinds.count(), 2u);
    EXPECT_TRUE(held->left);

    chats.add({TL_encryptedChat::create(7, 1, kNow, 1, 2, {}, 99)});
    EXPECT_EQ(chats.findChat(7), held) << "one key space: a secret chat does not take a held group's id";
}

TEST_F(ChatsAndFullChatsTest, TheOnlineCountIsUnknownWithoutAFullChatAndAChangeAfterTheFirstCountIsAnnounced) {
    // -1 says "not known", as distinct from 0, which says that nobody is online.
    EXPECT_EQ(fullChats.getOnlineCount(7), -1);
    EXPECT_EQ(fullChats.fullChatMembersCheckerByChatId(7), nullptr);
    users.add({user(1, kNow + 60), user(2, 0), user(3, 0)});
    fullChats.add({fullChat(7, {1, 2, 3, 404})});  // 404 is not a known user: pruned

    EventRecorder statuses(CHAT_STATUS);
    // Only user 1, online until kNow + 60, counts. The checker holds three members because 404 is
    // gone.
    EXPECT_EQ(fullChats.getOnlineCount(7), 1);
    EXPECT_EQ(fullChats.fullChatMembersCheckerByChatId(7)->allCount(), 3u);
    // Two changes of status, but one event: user 9 is not in the chat, and user 2 raises the count
    // from 1 to 2 of 3.
    users.setUserStatus(TL_userStatusOffline::create(kNow - 50), 9);  // not a participant
    users.setUserStatus(TL_userStatusOnline::create(kNow + 90), 2);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return statuses.count() == 1; }));
    testsupport::pumpFor(0.05);
    ASSERT_EQ(statuses.count(), 1u) << "the first count posts nothing";
    const auto& info = *statuses.events()[0].userInfo;
    EXPECT_EQ(*info.get<int32_t>(KEY_CHAT_ID), 7);
    EXPECT_EQ(*info.get<int32_t>("online"), 2);
    EXPECT_EQ(*info.get<size_t>("all"), 3u);
}

TEST_F(ChatsAndFullChatsTest, ARemovedMemberLeavesTheListTheCountAndTheStoreOnce) {
    users.add({user(1, kNow + 60), user(2, kNow + 60), user(3, 0)});
    chats.add({TL_chat::create(7, "Team", nullptr, 3, kNow, false, 1)});
    fullChats.add({fullChat(7, {1, 2, 3})});
    // The first count posts nothing, so it has to be made before the removal can show up as a
    // change.
    EXPECT_EQ(fullChats.getOnlineCount(7), 2);  // the panel's first count
    EventRecorder statuses(CHAT_STATUS);
    auto remove = [&](int32_t chatId, int32_t userId) {
        // An optional, so that "not answered yet" differs from an answer of false.
        std::optional<bool> answer;
        fullChats.removeParticipant(chatId, userId, [&](bool removed) { answer = removed; });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };

    EXPECT_TRUE(remove(7, 2));
    std::vector<int32_t> left;
    // The list holds base objects, so each one is cast to reach its user id. The remaining members
    // keep their order.
    for (const auto& object : fullChats.find(7)->participants->participants)
        left.push_back(std::dynamic_pointer_cast<SVChatParticipant>(object)->user_id);
    EXPECT_EQ(left, (std::vector<int32_t>{1, 3}));
    // The chat's own count follows the list, from 3 to 2.
    EXPECT_EQ(chats.findChat(7)->participants_count, 2);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return statuses.count() == 1; })) << "the panels rebuild";
    EXPECT_EQ(*statuses.events()[0].userInfo->get<size_t>("all"), 2u);
    {
        // The fake store can be written from another thread, so its fields are read under its
        // mutex. The braces release it before the next removal, which could otherwise block on it.
        std::lock_guard lock(store->mutex);
        ASSERT_EQ(store->fullChats.size(), 1u);
        EXPECT_EQ(store->fullChats[0]->participants->participants.size(), 2u);
        EXPECT_EQ(store->chats, (std::vector<int32_t>{7}));
    }

    // Removed twice, or from a chat without a member list: nothing more changes.
    EXPECT_TRUE(remove(7, 2));
    EXPECT_FALSE(remove(8, 2));
    // First the work on the stage queue is finished, then the events it may have posted get time
    // to arrive. Only then do unchanged counts mean anything.
    drainStageQueue();
    testsupport::pumpFor(0.05);
    EXPECT_EQ(statuses.count(), 1u);
    EXPECT_EQ(chats.findChat(7)->participants_count, 2);
    std::lock_guard lock(store->mutex);
    EXPECT_EQ(store->fullChats.size(), 1u);
}

TEST_F(ChatsAndFullChatsTest, AReloadIsDueAfterThreeHundredSecondsAndOnlyOnceTheStoredOnesAreIn) {
    auto held = fullChat(7, {1});
    // The time is set by hand, so the age of the full chat is exactly what the test clock says:
    // 299 seconds is too young, 301 is due.
    setLastUpdateTime(held, kNow);
    fullChats.add({held});
    fullChats.loadIfNeed(7);
    EXPECT_TRUE(fullChats.requestedReloads().empty()) << "nothing before the stored full chats are in";
    fullChats.setIsLoad(true);
    now = kNow + 299;
    fullChats.loadIfNeed(7);
    EXPECT_TRUE(fullChats.requestedReloads().empty());
    now = kNow + 301;
    fullChats.loadIfNeed(7);
    // There is no full chat 8 at all, so its reload is asked for at once, whatever the time.
    fullChats.loadIfNeed(8);
    EXPECT_EQ(fullChats.requestedReloads(), (std::vector<int32_t>{7, 8}));
}

TEST_F(ChatsAndFullChatsTest, TheWatcherTicksWhileUsersAreWatchedWithOneAnnouncementEach) {
    // A watcher of the test's own, so the shared state of the other tests has no part in what is
    // counted.
    OnlineNotificationManager watcher;
    auto first = user(1, 0);
    auto second = user(2, 0);
    watcher.addUser(first);
    // A user added twice is watched once, and null is ignored. Four calls leave two users, hence
    // two events below.
    watcher.addUser(first);
    watcher.addUser(nullptr);
    watcher.addUser(second);
    EXPECT_TRUE(watcher.isTicking());
    EventRecorder statuses(USER_STATUS);
    // One round is run by hand on the stage queue, so the test does not depend on the timer.
    ASQueue::dispatchOnStageQueue([&] { watcher.notify(); }, true);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return statuses.count() == 2; }));
    // The announcements come in the order in which the users were added.
    EXPECT_EQ(*statuses.events()[0].userInfo->get<int32_t>(KEY_USER_ID), 1);
    EXPECT_EQ(*statuses.events()[1].userInfo->get<int32_t>(KEY_USER_ID), 2);
    // Added twice, but one removal is enough. With the last user gone the ticking stops.
    watcher.removeUser(first);
    watcher.removeUser(second);
    EXPECT_FALSE(watcher.isTicking());
}

}  // namespace
}  // namespace chattest
