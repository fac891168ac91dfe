#pragma once
// A shared holder of two serial utility queues (the directory search runs
// through the first). The "parallel" queue is serial too: its callbacks run
// one after another, though side by side with those of the serial queue.

#include "platform/core/DispatchQueue.h"

namespace lumoro {

class DDSundriesCenter {
public:
    static DDSundriesCenter& instance();

    void pushTaskToSerialQueue(plat::Task task);
    void pushTaskToParallelQueue(plat::Task task);
    // Runs the task on the serial queue and waits for it (inline when called
    // from a task already on that queue, so it never waits for itself).
    void pushTaskToSynchronizationSerialQUeue(const plat::Task& task);

    const plat::DispatchQueuePtr& serialQueue() const { return serialQueue_; }
    const plat::DispatchQueuePtr& parallelQueue() const { return parallelQueue_; }

private:
    DDSundriesCenter();

    plat::DispatchQueuePtr serialQueue_;
    plat::DispatchQueuePtr parallelQueue_;
};

}  // namespace lumoro
