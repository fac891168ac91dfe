#include "platform/core/AllocatorTrim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "testsupport/ChildProcess.h"

using namespace std::chrono_literals;

TEST(AllocatorTrimTest, ABurstOfRequestsTrimsOnceAfterItsQuietTime)
{
    std::atomic<int> trims{0};
    std::atomic<bool> burstOver{false};
    std::atomic<bool> trimmedDuringBurst{false};
    plat::AllocatorTrim trim([&] { ++trims; if (!burstOver) trimmedDuringBurst = true; }, 1s);

    // Requests 20 ms apart: never a quiet time among them (the spacing is what is tested).
    for (int i = 0; i < 10; ++i) {
        trim.request();
        std::this_thread::sleep_for(20ms);
    }
    burstOver = true;
    EXPECT_TRUE(testsupport::waitFor([&] { return trims.load() == 1; }, 10));
    EXPECT_FALSE(trimmedDuringBurst.load());

    // A later burst trims again, once.
    for (int i = 0; i < 100; ++i) trim.request();
    EXPECT_TRUE(testsupport::waitFor([&] { return trims.load() == 2; }, 10));
}

TEST(AllocatorTrimTest, EndingWhileABurstWaitsNeitherTrimsNorHangs)
{
    std::atomic<int> trims{0};
    {
        plat::AllocatorTrim trim([&] { ++trims; }, 1h);
        trim.request();
    }
    EXPECT_EQ(trims.load(), 0);
}

// Requests that never pause are trimmed as they go, once per busy time.
TEST(AllocatorTrimTest, RequestsThatNeverPauseAreTrimmedOncePerBusyTime)
{
    std::atomic<int> trims{0};
    // A quiet time longer than the busy time: each trim then waits at least
    // a whole busy time whatever a stalled request does, so only the busy
    // time can bring trims while the requests go on.
    plat::AllocatorTrim trim([&] { ++trims; }, 1s, 600ms);

    // Requests 20 ms apart (the spacing is what is tested: never a quiet
    // time among them) until two trims have come.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(testsupport::waitFor([&] {
        trim.request();
        std::this_thread::sleep_for(20ms);
        return trims.load() >= 2;
    }, 20));
    // Each came a whole busy time after the one before.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * 600ms);
}
