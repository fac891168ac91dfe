// Whether the phone is online, from the registration's and the push
// channel's news: offline while a registration is under way, refused or
// lost, or while the service connection is down; what the banner says
// then; watchers told once per change, on the main thread, in the order the
// news was told from any thread.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/PhoneOnlineWatch.h"
#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PushChannelNames.h"
#include "platform/core/MainQueue.h"
#include "telephony/TelephonyNames.h"
#include "testsupport/TestEnvironment.h"

namespace {

using lumoro::PhoneOnlineWatch;
using Banner = lumoro::ConnectionStatusViewControllerView;

void tell(lumoro::NotificationCenter& center, const std::string& news) {
    if (news == "open") center.post(lumoro::kWebSocketDidOpenNote);
    else if (news == "lost") center.post(lumoro::kWebSocketDidCloseNote);
    else center.post(lumoro::SIPREGISTRATIONSTATE, {}, lumoro::UserInfo::fromValue({{"state", news}}));
}

// Everything queued to the main thread so far has run.
void settle() {
    bool ran = false;
    plat::dispatchMain([&] { ran = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ran; }, 10));
}

struct NewsCase {
    std::vector<std::string> news;
    bool offline;
    int32_t banner;
};

TEST(PhoneOnlineWatch, TellsOfflineAndTheBannersStateFromTheNews) {
    const NewsCase cases[] = {
        {{}, false, Banner::Connected},  // nothing heard: nothing claimed
        {{"open"}, false, Banner::Connected},
        {{"registering"}, true, Banner::Connecting},
        {{"registering", "registered"}, false, Banner::Connected},
        {{"registering", "unregistered"}, true, Banner::WaitingNetwork},
        {{"registered", "registering"}, true, Banner::Connecting},
        {{"registered", "open", "lost"}, true, Banner::WaitingNetwork},
        {{"registering", "lost"}, true, Banner::WaitingNetwork},
        {{"registered", "lost", "open"}, false, Banner::Connected},
        {{"registered", "unregistered", "registering", "registered"}, false, Banner::Connected},
        {{"unregistered", "nonsense"}, true, Banner::WaitingNetwork},
    };
    for (const NewsCase& c : cases) {
        std::string trace;
        for (const std::string& news : c.news) trace += news + " ";
        SCOPED_TRACE(trace);
        lumoro::NotificationCenter center;
        auto watch = PhoneOnlineWatch::make(center);
        for (const std::string& news : c.news) tell(center, news);
        settle();
        EXPECT_EQ(watch->isOffline(), c.offline);
        EXPECT_EQ(watch->bannerState(), c.banner);
    }
}

TEST(PhoneOnlineWatch, WatchersHearEachChangeOnceOnTheMainThreadInTheOrderTold) {
    lumoro::NotificationCenter center;
    auto watch = PhoneOnlineWatch::make(center);
    std::vector<int32_t> heard;
    bool onMain = true;
    auto token = watch->watch([&] {
        onMain = onMain && plat::isMainThread();
        heard.push_back(watch->bannerState());
    });
    // The stack's thread tells the registration, the main thread the push channel.
    std::thread stack([&] {
        tell(center, "registering");
        tell(center, "registered");
        tell(center, "registered");  // no change: not told again
    });
    stack.join();
    settle();
    tell(center, "open");  // online already: no change
    tell(center, "lost");
    settle();
    std::thread again([&] { tell(center, "unregistered"); });
    again.join();
    tell(center, "open");
    settle();
    EXPECT_EQ(heard, (std::vector<int32_t>{Banner::Connecting, Banner::Connected, Banner::WaitingNetwork}));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(watch->isOffline()) << "the push channel is back, the registration is not";

    token.reset();
    tell(center, "registered");
    settle();
    EXPECT_EQ(heard.size(), 3u) << "a dropped token hears nothing";
    EXPECT_FALSE(watch->isOffline());
}

// News queued for a watch that is gone finds nothing to change.
TEST(PhoneOnlineWatch, NewsAfterTheWatchIsGoneIsDropped) {
    lumoro::NotificationCenter center;
    auto watch = PhoneOnlineWatch::make(center);
    tell(center, "registering");
    watch.reset();
    settle();
    tell(center, "registered");
    settle();
}

}  // namespace
