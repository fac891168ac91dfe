// Posting through the helper: never at once, always on the main thread, in
// the order asked, with the object and the user info handed over.

#include <gtest/gtest.h>

#include <thread>

#include "chat/engine/NotificationHelper.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace lumoro;

// What one delivery carried. A text stays empty when the object or user info is absent or of
// another type.
struct Heard {
    std::string text;
    std::string userInfo;
    bool onMain = false;
};

class NotificationHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures this, so it must be removed in TearDown, before the fixture is
        // destroyed. The token identifies the observer for that removal; its int value is not
        // used.
        NotificationCenter::defaultCenter().addObserver(token, kName, [this](const NotificationEvent& event) {
            Heard one;
            // The pointer form of any_cast gives null on another type and does not throw, so a
            // wrong object shows up as an empty text in the comparison.
            if (const auto* text = std::any_cast<std::string>(&event.object)) one.text = *text;
            if (event.userInfo) {
                if (const auto* value = event.userInfo->get<std::string>("k")) one.userInfo = *value;
            }
            one.onMain = plat::isMainThread();
            heard.push_back(one);
        });
    }
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(token.get()); }

    static constexpr const char* kName = "NotificationHelperTestNote";
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::vector<Heard> heard;  // main thread only
};

TEST_F(NotificationHelperTest, APostFromTheMainThreadIsDeliveredLaterWithItsObjectAndUserInfo) {
    auto info = std::make_shared<UserInfo>(UserInfo{{"k", std::string("v")}});
    NotificationHelper::postNotification(kName, info, std::string("first"));
    NotificationHelper::postNotification(kName, nullptr, std::string("second"));
    // Nothing has run the main queue between the posts and this check, so a handler already called
    // would mean a synchronous post. Delivery can happen only inside pumpUntil below.
    EXPECT_TRUE(heard.empty());  // not posted synchronously
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[0].text, "first");
    EXPECT_EQ(heard[0].userInfo, "v");
    EXPECT_EQ(heard[1].text, "second");
    EXPECT_EQ(heard[1].userInfo, "");
    EXPECT_TRUE(heard[0].onMain);
}

TEST_F(NotificationHelperTest, APostFromAnotherThreadReachesTheObserversOnTheMainThread) {
    // Joined at once, so the posting thread has ended before the queue is pumped, and delivery
    // cannot depend on it. The handler then runs on the main thread, which is why heard needs no
    // lock.
    std::thread([] { NotificationHelper::postNotification(kName, nullptr, std::string("worker")); }).join();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0].text, "worker");
    EXPECT_TRUE(heard[0].onMain);
}

}  // namespace
