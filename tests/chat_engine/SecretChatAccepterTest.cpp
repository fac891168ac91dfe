// The list of secret chats waiting to be accepted: kept on the stage queue,
// saved in the user defaults, read back by a later run, and worked through
// only while the application is online.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/SecretChatAccepter.h"
#include "foundation/Notification.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {
namespace {

class SecretChatAccepterTest : public ChatEngineTest {
protected:
    // The online source is static and, in the last test, captures a local variable by reference,
    // so it must not stay set after the test.
    void TearDown() override {
        SecretChatAccepter::setOnlineSource(nullptr);
        ChatEngineTest::TearDown();
    }
    testsupport::TempDir dir;
    // Built from dir, so it has to be declared after it.
    std::filesystem::path file = dir / "defaults.json";
};

TEST_F(SecretChatAccepterTest, AnIdAddedTwiceLeavesWithOneRemovalAndTheListSurvivesARestart) {
    {
        plat::UserDefaults defaults{file};
        auto accepter = SecretChatAccepter::make(defaults);
        accepter->add(7);
        accepter->add(9);
        accepter->add(7);
        EXPECT_EQ(accepter->ids(), (std::vector<int32_t>{7, 9, 7}));
        // One removal takes out both 7s, the first and the last, and leaves 9. Removing 12, which
        // isn't in the list, changes nothing.
        accepter->remove(7);
        EXPECT_EQ(accepter->ids(), (std::vector<int32_t>{9}));
        accepter->remove(12);
        EXPECT_EQ(accepter->ids(), (std::vector<int32_t>{9}));
        accepter->add(3);
    }
    // The first defaults and accepter are gone by now, so 9 and 3 can only come from the file.
    plat::UserDefaults again{file};
    EXPECT_EQ(SecretChatAccepter::make(again)->ids(), (std::vector<int32_t>{9, 3}));
}

TEST_F(SecretChatAccepterTest, AnUnreadableSavedListStartsEmpty) {
    // One bad entry empties the whole list: the 1 beside "two" isn't kept. 2^40 is a number but
    // doesn't fit the 32-bit ids.
    for (const plat::Value& saved : {plat::Value("not a list"), plat::Value::array({1, "two"}),
                                     plat::Value::array({int64_t{1} << 40}), plat::Value::object()}) {
        plat::UserDefaults defaults{file};
        defaults.set(SecretChatAccepter::kDefaultsKey, saved);
        EXPECT_TRUE(SecretChatAccepter::make(defaults)->ids().empty()) << plat::writeJson(saved);
    }
}

TEST_F(SecretChatAccepterTest, TheKeyStatesAreLookedUpOnlyWhileOnlineAndOnTheStageQueue) {
    // Atomic, as the source may be asked on the stage queue while the test changes it.
    std::atomic<bool> online{false};
    SecretChatAccepter::setOnlineSource([&] { return online.load(); });
    plat::UserDefaults defaults{file};
    auto accepter = SecretChatAccepter::make(defaults);
    accepter->add(4);
    accepter->add(5);
    EXPECT_EQ(accepter->lookups(), 0u) << "offline: nothing";
    online = true;
    // The accepter learns of the change from this notification; the two lookups are one for each
    // waiting id.
    Notification::performObject("USER_ONLINE_CHANGED");
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        drainStageQueue();
        return accepter->lookups() == 2;
    }, 20));
    EXPECT_EQ(accepter->ids(), (std::vector<int32_t>{4, 5})) << "looking up removes nothing";
}

}  // namespace
}  // namespace chattest
