// What the view tests' main promises every test: no thread of ours still
// running from the start. Tests change the environment (setenv), and getenv
// on another thread may read the array such a setenv frees.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

TEST(ViewTestMain, EveryTestStartsWithTheMainThreadAlone) {
    const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(threads, 1);
}
