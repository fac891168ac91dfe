#pragma once
// A serial queue that runs a block at once, on the caller's thread, when the
// caller already runs on that queue, and otherwise queues it, synchronously
// or not as asked. `globalQueue` is the chat engine's stage queue
// ("GlobalQueue"): the in-memory chat model is touched only in its blocks.
// `mainQueue` wraps the main queue with the same rule.

#include <string>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Task.h"

namespace lumoro {

class ASQueue {
public:
    // A new serial queue with that label.
    explicit ASQueue(const std::string& name);
    // An instance without a queue: dispatching to it does nothing.
    ASQueue() = default;
    ASQueue(const ASQueue&) = delete;
    ASQueue& operator=(const ASQueue&) = delete;

    // The main-queue wrapper and the stage queue, made once and kept for the
    // process. Making the stage queue also hands it to the kit's ticks.
    static ASQueue& mainQueue();
    static ASQueue& globalQueue();

    static void dispatchOnStageQueue(plat::Task block, bool synchronous = false);

    plat::DispatchQueuePtr nativeQueue() const { return queue_; }
    const std::string& name() const { return name_; }
    bool isMainQueue() const { return isMainQueue_; }
    // Whether the caller runs on this queue (the innermost one it runs on).
    bool isCurrentQueue() const;

    // Runs `block` at once when the caller is on this queue; otherwise
    // queues it and, when `synchronous`, waits until it has run. An empty
    // block, or an instance without a queue, does nothing.
    void dispatchOnQueue(plat::Task block, bool synchronous = false);

private:
    plat::DispatchQueuePtr queue_;
    std::string name_;
    bool isMainQueue_ = false;
};

}  // namespace lumoro
