// Presence holders: one subscription per account however many hold it, the
// last holder's release drops it, a refused subscription is tried again by
// the next hold, and after a drop of all subscriptions no hold unsubscribes.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "telephony/PresenceHolders.h"

namespace {

// Stands in for the engine: the first callback logs the id and returns `answer`, the second only
// logs. Both capture `this`, so the object has to stay where it was built. `holders` is declared
// last and therefore destroyed first, while the lock and the lists its callbacks use still exist.
struct EngineCalls {
    std::mutex lock;
    std::vector<std::string> subscribed, unsubscribed;
    // What the next subscribe call returns; the tests take 0 and 4 as accepted and -1 as refused.
    int answer = 0;
    lumoro::PresenceHolders holders{[this](const std::string& id) {
                                        std::lock_guard guard(lock);
                                        subscribed.push_back(id);
                                        return answer;
                                    },
                                    [this](const std::string& id) {
                                        std::lock_guard guard(lock);
                                        unsubscribed.push_back(id);
                                    }};
};

TEST(PresenceHolders, CountsHoldersPerAccountAndReleasesOnlyOnesOwn) {
    EngineCalls engine;
    auto a = engine.holders.hold("bob");
    auto b = engine.holders.hold("bob");
    auto c = engine.holders.hold("carol");
    EXPECT_EQ(engine.subscribed, (std::vector<std::string>{"bob", "carol"}));
    EXPECT_EQ(engine.holders.holders("bob"), 2u);
    // Bob goes from two holders to one here; the unsubscribe comes only with `b` below.
    a.reset();
    EXPECT_TRUE(engine.unsubscribed.empty()) << "another holder still shows bob";
    EXPECT_TRUE(engine.holders.isSubscribed("bob"));
    b.reset();
    EXPECT_EQ(engine.unsubscribed, std::vector<std::string>{"bob"});
    EXPECT_EQ(engine.holders.holders("bob"), 0u);
    auto again = engine.holders.hold("bob");
    EXPECT_EQ(engine.subscribed.size(), 3u) << "a new first holder subscribes again";
    // An empty account id yields a null hold.
    EXPECT_EQ(engine.holders.hold(""), nullptr);
}

TEST(PresenceHolders, ARefusedSubscriptionIsTriedByTheNextHoldAndNeverDropped) {
    EngineCalls engine;
    engine.answer = -1;
    auto first = engine.holders.hold("bob");
    EXPECT_FALSE(engine.holders.isSubscribed("bob"));
    engine.answer = 4;
    auto second = engine.holders.hold("bob");
    EXPECT_TRUE(engine.holders.isSubscribed("bob"));
    EXPECT_EQ(engine.subscribed.size(), 2u);
    // Only the subscribe callback reads this, so the releases below still drop the subscription
    // that was accepted with 4.
    engine.answer = -1;
    first.reset();
    second.reset();
    EXPECT_EQ(engine.unsubscribed, std::vector<std::string>{"bob"});
    // The temporary hold is refused and released at once, so the list keeps bob as its one entry.
    engine.holders.hold("dave").reset();
    EXPECT_EQ(engine.unsubscribed.size(), 1u) << "nothing to drop for a refused subscription";
}

TEST(PresenceHolders, AfterAllWereDroppedElsewhereHoldsGoQuietly) {
    EngineCalls engine;
    auto hold = engine.holders.hold("bob");
    // The hold is still alive here; its later release must find no subscription left to drop.
    engine.holders.forgetSubscriptions();
    hold.reset();
    EXPECT_TRUE(engine.unsubscribed.empty());
}

TEST(PresenceHolders, HoldsFromManyThreadsSubscribeOnce) {
    EngineCalls engine;
    std::vector<std::thread> threads;
    std::mutex keptLock;
    std::vector<lumoro::PresenceHoldPtr> kept;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 50; ++n) {
                auto hold = engine.holders.hold("bob");
                // The guard is declared after `hold`, so the lock is freed before the local
                // pointer goes. The copy in `kept` keeps the holder counted, giving 8 x 50 = 400.
                std::lock_guard guard(keptLock);
                kept.push_back(hold);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(engine.subscribed.size(), 1u);
    EXPECT_EQ(engine.holders.holders("bob"), 400u);
    // Releases all 400 holds, and only the last may unsubscribe.
    kept.clear();
    EXPECT_EQ(engine.unsubscribed.size(), 1u);
}

TEST(PresenceHolders, AHoldOutlivingItsHoldersDoesNothing) {
    // Declared outside the block so that it outlives the engine; its release must not call the
    // callbacks, whose captured object is gone.
    lumoro::PresenceHoldPtr hold;
    {
        EngineCalls engine;
        hold = engine.holders.hold("bob");
    }
    hold.reset();
}

}  // namespace
