#include "platform/core/AllocatorTrim.h"

#include <malloc.h>

namespace plat {

AllocatorTrim& AllocatorTrim::shared() {
    // Never destroyed: requests may come from threads that outlive main.
    static auto* trim = new AllocatorTrim([] { malloc_trim(0); }, std::chrono::seconds(2), std::chrono::seconds(10));
    return *trim;
}

AllocatorTrim::AllocatorTrim(std::function<void()> trim, std::chrono::milliseconds quiet,
                             std::chrono::milliseconds busy)
    : trim_(std::move(trim)), quiet_(quiet), busy_(busy) {}

AllocatorTrim::~AllocatorTrim() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void AllocatorTrim::request() {
    std::lock_guard lock(mutex_);
    ++requests_;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    // Only the thread's wait for a first request needs waking; in a burst it
    // looks at the count after each quiet time.
    if (idle_) changed_.notify_one();
}

void AllocatorTrim::run() {
    std::unique_lock lock(mutex_);
    unsigned long trimmedAt = 0;
    while (!ending_) {
        idle_ = true;
        changed_.wait(lock, [&] { return ending_ || requests_ != trimmedAt; });
        idle_ = false;
        // Waits out the burst: until a whole quiet time passes with no
        // request, or the busy time is up (the next trim then waits for
        // another burst, or another busy time of this one).
        const auto burstStart = std::chrono::steady_clock::now();
        for (unsigned long seen = requests_; !ending_;) {
            changed_.wait_for(lock, quiet_, [&] { return ending_; });
            if (requests_ == seen) break;
            seen = requests_;
            if (busy_.count() > 0 && std::chrono::steady_clock::now() - burstStart >= busy_) break;
        }
        if (ending_) break;
        trimmedAt = requests_;
        lock.unlock();
        trim_();
        lock.lock();
    }
}

}  // namespace plat
