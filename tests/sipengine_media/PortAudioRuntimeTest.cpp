#include "sipengine/media/PortAudioRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "testsupport/ChildProcess.h"

using namespace std::chrono_literals;
using lumoro::media::PortAudioRuntime;

namespace {

// An initialisation stuck on a lock, as JACK's is with a stale one, held
// until the test lets it go.
struct StuckInitialisation {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};

    PortAudioRuntime::Initialise initialise()
    {
        return [this, released = released] {
            ++runs;
            released.wait();
            return true;
        };
    }
};

}  // namespace

TEST(PortAudioRuntimeTest, AStuckInitialisationCostsOneBoundedWaitAndSoundComesWhenItEnds)
{
    StuckInitialisation stuck;
    PortAudioRuntime runtime(stuck.initialise(), 100ms);

    const auto first = std::chrono::steady_clock::now();
    EXPECT_FALSE(runtime.ready());
    EXPECT_GE(std::chrono::steady_clock::now() - first, 100ms);

    // Having given up once, callers no longer wait.
    const auto second = std::chrono::steady_clock::now();
    EXPECT_FALSE(runtime.ready());
    EXPECT_LT(std::chrono::steady_clock::now() - second, 100ms);

    stuck.release.set_value();
    EXPECT_TRUE(testsupport::waitFor([&] { return runtime.ready(); }, 10));
    EXPECT_EQ(stuck.runs.load(), 1);
}

TEST(PortAudioRuntimeTest, InitialisesOnceForEveryCallerAndKeepsAFailure)
{
    for (const bool result : {true, false}) {
        std::atomic<int> runs{0};
        PortAudioRuntime runtime([&] { ++runs; return result; }, 10s);
        runtime.start();
        std::vector<std::future<bool>> callers;
        for (int i = 0; i < 8; ++i) callers.push_back(std::async(std::launch::async, [&] { return runtime.ready(); }));
        for (auto& caller : callers) EXPECT_EQ(caller.get(), result);
        EXPECT_EQ(runs.load(), 1);
    }
}

TEST(PortAudioRuntimeTest, ARuntimeMayGoWhileItsInitialisationStillRuns)
{
    StuckInitialisation stuck;
    {
        PortAudioRuntime runtime(stuck.initialise(), 10ms);
        EXPECT_FALSE(runtime.ready());
    }
    stuck.release.set_value();
    EXPECT_TRUE(testsupport::waitFor([&] { return stuck.runs.load() == 1; }, 10));
}
