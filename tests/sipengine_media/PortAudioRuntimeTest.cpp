/*
 * Checks how PortAudioRuntime shares one initialisation among many callers, using injected
 * functions that count their runs in place of the real PortAudio calls. acquire() gives a hold, or
 * null when the initialisation failed or outlasted the bounded wait. The end function runs once
 * the last hold is gone, after an optional linger during which a new hold keeps the runtime up.
 */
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
    // Taken from release, so it must be declared after it.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};

    PortAudioRuntime::Initialise initialise()
    {
        // The future is copied into the function, but the counter is reached through this, so the
        // object has to live until the count has been raised.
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
    EXPECT_FALSE(runtime.acquire());
    EXPECT_GE(std::chrono::steady_clock::now() - first, 100ms);

    // Having given up once, callers no longer wait.
    const auto second = std::chrono::steady_clock::now();
    EXPECT_FALSE(runtime.acquire());
    EXPECT_LT(std::chrono::steady_clock::now() - second, 100ms);

    stuck.release.set_value();
    // The initialisation finishes on its own thread, so the first tries after the release may
    // still get null. The single run counted below shows that the late result is used instead of
    // starting over.
    EXPECT_TRUE(testsupport::waitFor([&] { return runtime.acquire() != nullptr; }, 10));
    EXPECT_EQ(stuck.runs.load(), 1);
}

TEST(PortAudioRuntimeTest, InitialisesOnceForEveryCallerAndKeepsAFailure)
{
    for (const bool result : {true, false}) {
        std::atomic<int> runs{0};
        PortAudioRuntime runtime([&] { ++runs; return result; }, 10s);
        runtime.start();
        // Each caller keeps its hold, so PortAudio stays up for all of them.
        std::vector<std::future<PortAudioRuntime::Hold>> callers;
        for (int i = 0; i < 8; ++i) callers.push_back(std::async(std::launch::async, [&] { return runtime.acquire(); }));
        std::vector<PortAudioRuntime::Hold> holds;
        for (auto& caller : callers) holds.push_back(caller.get());
        for (const auto& hold : holds) EXPECT_EQ(hold != nullptr, result);
        // Holds for the failing pass too: eight callers get null from one run, so a failure is
        // remembered and not retried.
        EXPECT_EQ(runs.load(), 1);
    }
}

TEST(PortAudioRuntimeTest, ARuntimeMayGoWhileItsInitialisationStillRuns)
{
    StuckInitialisation stuck;
    {
        // The runtime is destroyed while its initialisation is blocked. Its destructor must not
        // wait for it, because the release comes only after this scope.
        PortAudioRuntime runtime(stuck.initialise(), 10ms);
        EXPECT_FALSE(runtime.acquire());
    }
    stuck.release.set_value();
    // Waits for the count before stuck goes away; after that the function uses only its own copy
    // of the future.
    EXPECT_TRUE(testsupport::waitFor([&] { return stuck.runs.load() == 1; }, 10));
}

TEST(PortAudioRuntimeTest, EndsWhenTheLastHoldGoesAndInitialisesAgainForTheNext)
{
    std::atomic<int> runs{0}, ends{0};
    PortAudioRuntime runtime([&] { ++runs; return true; }, 10s, [&] { ++ends; });
    PortAudioRuntime::Hold first = runtime.acquire();
    PortAudioRuntime::Hold second = runtime.acquire();
    ASSERT_TRUE(first && second);
    first.reset();
    EXPECT_EQ(ends.load(), 0);  // still held
    second.reset();
    EXPECT_EQ(ends.load(), 1);

    // The hold is a temporary that dies with this statement, so the one line causes both the
    // second run and the second end.
    EXPECT_TRUE(runtime.acquire());
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(ends.load(), 2);
}

TEST(PortAudioRuntimeTest, AFailedInitialisationIsNeverEnded)
{
    std::atomic<int> ends{0};
    PortAudioRuntime runtime([] { return false; }, 10s, [&] { ++ends; });
    EXPECT_FALSE(runtime.acquire());
    EXPECT_FALSE(runtime.acquire());
    EXPECT_EQ(ends.load(), 0);
}

TEST(PortAudioRuntimeTest, AHoldTakenWhileItLingersKeepsItAndTheEndComesAfterTheLinger)
{
    std::atomic<int> runs{0}, ends{0};
    PortAudioRuntime lingering([&] { ++runs; return true; }, 10s, [&] { ++ends; }, 10s);
    // The hold is dropped at once, which starts the 10 s linger; the next acquire() falls inside
    // it and needs no new run.
    lingering.acquire().reset();
    EXPECT_TRUE(lingering.acquire());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ends.load(), 0);

    std::atomic<int> shortEnds{0};
    PortAudioRuntime brief([] { return true; }, 10s, [&] { ++shortEnds; }, 20ms);
    brief.acquire().reset();
    // Nobody calls the runtime again here, so the end has to come by itself when the 20 ms are
    // over.
    EXPECT_TRUE(testsupport::waitFor([&] { return shortEnds.load() == 1; }, 10));
}
