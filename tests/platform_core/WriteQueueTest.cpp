// The process's write queue: writes run one at a time in the order queued,
// drain() waits for every one queued so far, and a write that drains (as a
// store's wait does from inside a write) goes on at once.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/WriteQueue.h"

namespace {

TEST(WriteQueue, WritesRunInOrderOffTheCallerAndDrainWaitsForThem) {
    std::mutex mutex;
    std::vector<int> order;
    bool offCaller = true;
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 50; ++i) {
        plat::WriteQueue::async([&, i] {
            std::lock_guard lock(mutex);
            offCaller = offCaller && std::this_thread::get_id() != caller && plat::WriteQueue::isCurrent();
            order.push_back(i);
        });
    }
    plat::WriteQueue::drain();
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(offCaller);
    EXPECT_FALSE(plat::WriteQueue::isCurrent());
}

TEST(WriteQueue, ADrainFromAWriteGoesOnAndAForkedChildEndsWithoutTheQueue) {
    bool drained = false;
    plat::WriteQueue::async([&] {
        plat::WriteQueue::drain();
        drained = true;
    });
    plat::WriteQueue::drain();
    EXPECT_TRUE(drained);
    // The child has no thread of the queue's; its exit must not wait for one.
    const pid_t child = ::fork();
    if (child == 0) std::exit(0);
    int status = -1;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the forked child did not end";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
