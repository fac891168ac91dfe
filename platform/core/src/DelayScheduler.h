#pragma once
// One thread that hands delayed tasks to their queues when they fall due.

#include <chrono>

#include "platform/core/Task.h"

namespace plat::detail {

using DelayClock = std::chrono::steady_clock;
void scheduleAt(DelayClock::time_point when, Task task);

}  // namespace plat::detail
