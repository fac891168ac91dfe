#pragma once
// Main-queue helpers that carry the event bus's delivery and that screens use
// to hop onto the main thread.

#include "platform/core/Task.h"

namespace lumoro {

class LoopingUtils {
public:
    // On the main thread: runs the callback before returning. Elsewhere:
    // queues it on the main queue and returns at once.
    static void runOnMainQueueAsync(plat::Task callback);
    // On the main thread: runs the callback at once. Elsewhere: runs it on
    // the main queue and waits until it has run.
    static void runOnMainQueueWithoutDeadlocking(const plat::Task& callback);
};

// Runs the callback once, after `delay` seconds, on the queue running the
// caller (the main queue on the main thread, the caller's serial queue, or the
// global queue for a thread that belongs to no queue). The delay becomes
// nanoseconds in single precision, as callers have always relied on.
void dispatch_after_seconds(float delay, plat::Task callback);

}  // namespace lumoro
