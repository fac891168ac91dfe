#pragma once
// The highest resident set of a process while something runs: sampled every
// few milliseconds on a thread of its own from construction until peak().
//
//   benchsupport::ResidentPeak sampled;           // this process
//   ... the work ...
//   const double megabytes = sampled.peak();

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "benchsupport/ResidentMemory.h"

namespace benchsupport {

class ResidentPeak {
public:
    explicit ResidentPeak(pid_t pid = ::getpid()) : status_("/proc/" + std::to_string(pid) + "/status") {
        sample();
        thread_ = std::thread([this] {
            while (!done_) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the sampling period
            }
        });
    }
    ~ResidentPeak() { stop(); }
    ResidentPeak(const ResidentPeak&) = delete;
    ResidentPeak& operator=(const ResidentPeak&) = delete;

    // Stops sampling; the highest resident set seen, in megabytes.
    double peak() {
        stop();
        sample();
        return peakKilobytes_ / 1024.0;
    }

private:
    void sample() { peakKilobytes_ = std::max(peakKilobytes_.load(), residentKilobytesOf(status_)); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }

    std::string status_;
    std::atomic<double> peakKilobytes_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace benchsupport
