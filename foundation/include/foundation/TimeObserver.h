#pragma once
// A timing log: named groups of steps, measured on one serial queue
// ("testUtilitesQueue") so that group updates never overlap. Lines go to the
// platform log as "<function> [Line <n>] group[<name>], <message>".

#include <string>

#include "platform/core/DispatchQueue.h"

namespace lumoro {

class TimeObserver {
public:
    // The serial queue the groups are kept on, made on first use.
    static const plat::DispatchQueuePtr& testQueue();
};

// Starts a group, or restarts an existing one from the current moment.
void test_start_group(const std::string& name);
// Logs the seconds since the group's last moment and records now (starting
// the group first when it does not exist).
void test_step_group(const std::string& name);
// Logs the group's total time and removes it.
void test_release_group(const std::string& name);
// Writes one line of the timing log. `queue` is the queue the timing
// function was called on; it is accepted and not printed.
void test_log(const std::string& message, const std::string& group, const plat::DispatchQueuePtr& queue);

}  // namespace lumoro
