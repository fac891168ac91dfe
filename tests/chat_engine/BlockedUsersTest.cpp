// The blocked-users list: applying blocks and unblocks, the actions, loading.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "chat/engine/BlockedUsersManager.h"
#include "store/SettingsArchiver.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {
namespace {

using BlockedUsersTest = ChatEngineTest;

TEST_F(BlockedUsersTest, BlockingWritesOneRowPostsAndASecondBlockRewritesItsTime) {
    BlockedUsersManager list;
    EXPECT_FALSE(list.isBlocked(7));
    EXPECT_TRUE(list.all().empty());
    EventRecorder events(USER_BLOCK);

    list.updateBlocked(7, true);
    EXPECT_TRUE(list.isBlocked(7));
    EXPECT_EQ(store->blockedRows, (std::map<int32_t, int32_t>{{7, kNow}}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return events.count() == 1; }));
    EXPECT_TRUE(events.allOnMainThread());

    now = kNow + 30;
    list.updateBlocked(7, true);
    EXPECT_EQ(list.find(7)->date, kNow + 30);
    EXPECT_EQ(store->blockedRows, (std::map<int32_t, int32_t>{{7, kNow + 30}}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return events.count() == 2; }));
    EXPECT_EQ((*events.events()[1].userInfo->get<std::shared_ptr<TL_contactBlocked>>(KEY_USER))->date, kNow + 30);

    list.updateBlocked(8, false);
    list.updateBlocked(7, false);
    EXPECT_FALSE(list.isBlocked(7));
    EXPECT_TRUE(store->blockedRows.empty());
    EXPECT_EQ(store->blockedDeletes, 1) << "unblocking a user not in the list deletes nothing";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return events.count() == 3; }));
    testsupport::pumpFor(0.05);
    EXPECT_EQ(events.count(), 3u);
}

TEST_F(BlockedUsersTest, TheActionsAnswerOnceFailingAtOnceWithoutACarrier) {
    BlockedUsersManager list;
    std::vector<bool> answers;
    list.block(404, [&](bool ok) { answers.push_back(ok); });
    list.unblock(404, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    model->addUser(5, "Ann", "Lee");
    list.block(5, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false})) << "no carrier: the block fails at once";
    EXPECT_FALSE(list.isBlocked(5));

    // A carrier's no changes nothing; its yes blocks, then unblocks.
    std::vector<bool> carried;
    bool apply = false;
    list.setCarrier([&](bool block, std::shared_ptr<TLApiObject> request, BlockedUsersManager::Completion answer) {
        carried.push_back(block);
        EXPECT_TRUE(request);
        answer(apply);
    });
    list.block(5, [&](bool ok) { answers.push_back(ok); });
    EXPECT_FALSE(list.isBlocked(5));
    apply = true;
    list.block(5, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(list.isBlocked(5));
    list.unblock(5, [&](bool ok) { answers.push_back(ok); });
    EXPECT_FALSE(list.isBlocked(5));
    EXPECT_EQ(carried, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false, true, true}));
}

TEST_F(BlockedUsersTest, AWholeListIsStoredAndLaterLoadedFromTheStore) {
    BlockedUsersManager list;
    list.updateBlocked(3, true);
    list.compleRemoteLoad({TL_contactBlocked::create(11, 100), TL_contactBlocked::create(12, 200)});
    EXPECT_FALSE(list.isBlocked(3)) << "the received list replaces the kept one";
    EXPECT_EQ(list.all().size(), 2u);
    EXPECT_TRUE(SettingsArchiver::instance().checkMaskedSetting(settings_bit::kBlockedUsersLoaded));

    BlockedUsersManager restarted;
    restarted.remoteLoad();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return restarted.isBlocked(11) && restarted.isBlocked(12); }));
    EXPECT_EQ(restarted.find(12)->date, 200);
}

}  // namespace
}  // namespace chattest
