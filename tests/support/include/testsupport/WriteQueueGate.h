#pragma once
// Holds the process's write queue (plat::WriteQueue) busy from its making
// until open(), so a test can look at a store while the writes it handed to
// the queue have not run yet.

#include <future>
#include <memory>

#include "platform/core/WriteQueue.h"

namespace testsupport {

class WriteQueueGate {
public:
    WriteQueueGate() {
        auto running = std::make_shared<std::promise<void>>();
        std::future<void> started = running->get_future();
        plat::WriteQueue::async([running, wait = opened_.get_future().share()] {
            running->set_value();
            wait.wait();
        });
        started.wait();
    }
    ~WriteQueueGate() { open(); }
    WriteQueueGate(const WriteQueueGate&) = delete;
    WriteQueueGate& operator=(const WriteQueueGate&) = delete;

    // Lets the queued writes run and waits until they have.
    void open() {
        if (isOpen_) return;
        isOpen_ = true;
        opened_.set_value();
        plat::WriteQueue::drain();
    }

private:
    std::promise<void> opened_;
    bool isOpen_ = false;
};

}  // namespace testsupport
