/*
 * Measures wall-clock time between steps of named groups and logs it. The start, step and release
 * functions note the caller's queue, then run synchronously on one serial queue, which alone
 * touches the map of recorded moments, so callers on different threads take turns. A start records
 * the first moment, a step appends another, and a release logs the whole span and drops the group.
 */
#include "foundation/TimeObserver.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/core/Log.h"

namespace lumoro {
namespace {

using Clock = std::chrono::system_clock;
using Moments = std::vector<Clock::time_point>;

struct TimingLog {
    std::map<std::string, Moments> groups;  // touched only on the test queue
    plat::DispatchQueuePtr queue = plat::DispatchQueue::serial("testUtilitesQueue");
};

TimingLog& timingLog() {
    // Created on first use and never deleted, so the map and queue still exist while other statics
    // are being destroyed.
    static auto* log = new TimingLog();
    return *log;
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Runs on the test queue.
void startGroup(const std::string& name, const plat::DispatchQueuePtr& caller) {
    auto& groups = timingLog().groups;
    auto found = groups.find(name);
    if (found != groups.end()) {
        // A restart begins again from now; an emptied group would leave the
        // next step without a moment to measure from.
        found->second.assign(1, Clock::now());
        return;
    }
    groups[name] = Moments{Clock::now()};
    test_log("inited", name, caller);
}

}  // namespace

const plat::DispatchQueuePtr& TimeObserver::testQueue() { return timingLog().queue; }

void test_log(const std::string& message, const std::string& group, const plat::DispatchQueuePtr& queue) {
    (void)queue;
    LUM_LOG_RAW(plat::log::Level::Info, "%s [Line %d] group[%s], %s", __func__, __LINE__, group.c_str(),
                message.c_str());
}

void test_start_group(const std::string& name) {
    auto caller = plat::DispatchQueue::current();
    TimeObserver::testQueue()->sync([&] { startGroup(name, caller); });
}

void test_step_group(const std::string& name) {
    auto caller = plat::DispatchQueue::current();
    TimeObserver::testQueue()->sync([&] {
        auto& groups = timingLog().groups;
        // This block is already on the test queue, so startGroup is called directly. A step
        // without a start thus measures from just now and reports close to zero seconds.
        if (groups.find(name) == groups.end()) startGroup(name, caller);
        Moments& moments = groups[name];
        const auto now = Clock::now();
        const double seconds = moments.empty() ? 0.0 : secondsBetween(moments.back(), now);
        char line[128];
        // The count is taken before this moment is added: with only the start recorded, the first
        // step prints 1.
        std::snprintf(line, sizeof line, "operation take: %f, step: %lu", seconds,
                      static_cast<unsigned long>(moments.size()));
        test_log(line, name, caller);
        moments.push_back(now);
    });
}

void test_release_group(const std::string& name) {
    auto caller = plat::DispatchQueue::current();
    TimeObserver::testQueue()->sync([&] {
        auto& groups = timingLog().groups;
        auto found = groups.find(name);
        double total = 0.0;
        if (found == groups.end()) {
            test_log("not inited", name, caller);
        } else if (!found->second.empty()) {
            // The span ends at the last step, not at the release: a start at 0 s, steps at 2 s and
            // 5 s and a release at 9 s give 5.
            total = secondsBetween(found->second.front(), found->second.back());
        }
        char line[96];
        std::snprintf(line, sizeof line, "total time taked: %f", total);
        test_log(line, name, caller);
        if (found != groups.end()) groups.erase(found);
    });
}

}  // namespace lumoro
