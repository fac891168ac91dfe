/*
 * Forwards tasks to the main queue, with or without waiting, and schedules delayed ones on the
 * caller's own queue.
 */
#include "foundation/LoopingUtils.h"

#include <cstdint>

#include "platform/core/DispatchQueue.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

void LoopingUtils::runOnMainQueueAsync(plat::Task callback) { plat::runOnMainQueue(std::move(callback)); }

void LoopingUtils::runOnMainQueueWithoutDeadlocking(const plat::Task& callback) { plat::dispatchMainSync(callback); }

void dispatch_after_seconds(float delay, plat::Task callback) {
    auto queue = plat::DispatchQueue::current();
    // A caller outside a dispatch queue has no current one, so its task goes to the global queue.
    if (!queue) queue = plat::DispatchQueue::global();
    const float nanoseconds = delay * 1000000000.0f;
    // Out-of-range delays would make the conversion undefined: clamp them.
    const float longest = 9.0e18f;
    // Negative and NaN delays fail the comparison and become 0; 1.5 becomes 1500000000 and is
    // passed on as 1.5 seconds.
    const auto wholeNanoseconds =
        nanoseconds > 0 ? static_cast<int64_t>(nanoseconds < longest ? nanoseconds : longest) : int64_t{0};
    plat::dispatchAfter(static_cast<double>(wholeNanoseconds) / 1e9, queue, std::move(callback));
}

}  // namespace lumoro
