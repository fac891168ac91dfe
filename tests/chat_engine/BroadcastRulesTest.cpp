// Broadcast lists: member changes with their store writes and title event,
// recipients, titles and member line, and the list's dialog.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "chat/engine/BroadcastRules.h"

namespace chattest {
namespace {

using BroadcastTest = ChatEngineTest;

// Both helpers change the list in place. The counts of store writes and title events run on
// through the whole test, so each expected number includes the earlier steps.
TEST_F(BroadcastTest, AddingMembersKeepsOrderStoresOnceAndRenamesOnlyAnUntitledList) {
    EventRecorder titles(BROADCAST_UPDATE_TITLE);
    auto untitled = TL_broadcast::create(9, {5, 7}, "", 100);
    // Member 7 is already in the list, so {5, 7} plus {7, 9} gives {5, 7, 9}: the duplicate is
    // dropped and the new member goes to the end.
    addParticipants(untitled, {7, 9});
    EXPECT_EQ(untitled->participants, (std::vector<int32_t>{5, 7, 9}));
    // One call means one write, however many members it brings.
    ASSERT_EQ(store->broadcasts.size(), 1u);
    EXPECT_EQ(store->broadcasts[0], untitled);
    ASSERT_EQ(titles.count(), 1u);
    EXPECT_EQ(*titles.events()[0].userInfo->get<std::shared_ptr<TL_broadcast>>(KEY_BROADCAST), untitled);

    auto titled = TL_broadcast::create(10, {5}, "Team", 100);
    // A list with its own title does not show its member count, so the change is stored but no
    // title event follows.
    addParticipants(titled, {6});
    EXPECT_EQ(store->broadcasts.size(), 2u);
    EXPECT_EQ(titles.count(), 1u);

    removeParticipant(titled, 5);
    EXPECT_EQ(titled->participants, (std::vector<int32_t>{6}));
    EXPECT_EQ(store->broadcasts.size(), 3u);
    EXPECT_EQ(titles.count(), 1u);
}

TEST_F(BroadcastTest, UntitledListsShowTheMemberCount) {
    // The table stays installed beyond this test unless it is taken out again, hence the install
    // of nullptr at the end.
    LocalizedStringTable::install(std::make_shared<MapTable>(MapTable::Texts{
        {"Broadcast.participantTitle", "%d recipient"}, {"Broadcast.participantsTitle", "%d recipients"}}));
    auto one = TL_broadcast::create(1, {5}, "", 0);
    auto none = TL_broadcast::create(2, {}, "", 0);
    auto two = TL_broadcast::create(3, {5, 6}, "", 0);
    EXPECT_EQ(partString(*one), "1 recipient");
    // The plural text starts at two: 0 and 1 both use the singular key.
    EXPECT_EQ(partString(*none), "0 recipient");
    EXPECT_EQ(partString(*two), "2 recipients");
    EXPECT_EQ(titleForChatInfo(*two)->utf8(), "2 recipients");
    EXPECT_EQ(titleForMessage(two)->utf8(), "2 recipients");
    auto row = dialogTitle(two);
    EXPECT_EQ(row->utf8(),
              "\xEF\xBF\xBC"
              "2 recipients")
        << "the chat icon leads";
    // Compares pointers: the second call returns the row already built.
    EXPECT_EQ(getDIALOGTITLE(two), row);
    EXPECT_EQ(titleForChatInfo(*TL_broadcast::create(4, {5}, "Team", 0))->utf8(), "Team");
    LocalizedStringTable::install(nullptr);
}

TEST_F(BroadcastTest, MembersUnknownToTheUsersCacheAreLeftOut) {
    model->addUser(5, "Ann", "Lee");
    model->addUser(6, "", "Moss");
    // User 99 was never added to the cache. User 6 has no first name, so the line shows "Moss"
    // without a leading space.
    auto list = TL_broadcast::create(1, {5, 99, 6}, "", 0);
    EXPECT_EQ(statusForMessagesHeaderView(*list)->utf8(), "Ann, Moss");
    auto recipients = inputContacts(*list);
    ASSERT_EQ(recipients.size(), 2u);
    // With 99 skipped, the rest keep their order and 6 moves up to index 1.
    EXPECT_EQ(std::dynamic_pointer_cast<TL_inputUserContact>(recipients[1])->user_id, 6);
}

TEST_F(BroadcastTest, TheDialogComesFromTheCacheElseTheStore) {
    auto list = TL_broadcast::create(9, {5}, "", 0);
    // A miss in both places gives null and adds nothing to the cache.
    EXPECT_EQ(conversation(*list), nullptr);
    EXPECT_TRUE(model->added.empty());
    auto stored = TL_conversation::create(TL_peerBroadcast::create(9), 3, 0, 3, nullptr, 0, 0, 0);
    store->storedDialogs[9] = stored;
    EXPECT_EQ(conversation(*list), stored);
    ASSERT_EQ(model->added.size(), 1u);
    EXPECT_EQ(conversation(*list), stored);
    EXPECT_EQ(model->added.size(), 1u) << "found in the cache the second time";
}

}  // namespace
}  // namespace chattest
