#pragma once
// Giving freed memory back to the system after a burst.
//
// After a burst of work (a thousand messages read off the push socket at
// once) glibc's allocator keeps most of what the burst freed, so the
// resident set stays at the burst's peak for the rest of the session. Work
// that comes in bursts calls `request()`; once the requests have stopped for
// the quiet time, one trim runs on a thread of its own (`malloc_trim`, which
// hands the free pages of every arena back). Work that never pauses (a
// steady stream of messages) is trimmed as it goes, once every busy time.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

class AllocatorTrim {
public:
    // The process's own, trimming with malloc_trim after 2 s of quiet, and
    // every 10 s while the requests go on.
    static AllocatorTrim& shared();

    // `busy` 0: a burst is trimmed only once it is over.
    AllocatorTrim(std::function<void()> trim, std::chrono::milliseconds quiet,
                  std::chrono::milliseconds busy = std::chrono::milliseconds(0));
    ~AllocatorTrim();
    AllocatorTrim(const AllocatorTrim&) = delete;
    AllocatorTrim& operator=(const AllocatorTrim&) = delete;

    // Cheap; any thread.
    void request();

private:
    void run();

    std::function<void()> trim_;
    std::chrono::milliseconds quiet_;
    std::chrono::milliseconds busy_;
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned long requests_ = 0;
    bool ending_ = false;
    bool idle_ = false;
    std::thread thread_;
};

}  // namespace plat
