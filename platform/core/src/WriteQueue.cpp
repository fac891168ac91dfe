#include "platform/core/WriteQueue.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/core/DispatchQueue.h"

namespace plat {
namespace {

pid_t gMaker = 0;

// Made on first use and kept to the end: an exit handler drains it. A child
// forked meanwhile has no thread of the queue's and, ending, leaves it.
DispatchQueue& writeQueue() {
    static std::shared_ptr<DispatchQueue>* queue = [] {
        auto* made = new std::shared_ptr<DispatchQueue>(DispatchQueue::serial("lumoro.write"));
        gMaker = ::getpid();
        std::atexit([] {
            if (::getpid() == gMaker) WriteQueue::drain();
        });
        return made;
    }();
    return **queue;
}

}  // namespace

void WriteQueue::async(Task write) { writeQueue().async(std::move(write)); }

void WriteQueue::drain() {
    DispatchQueue& queue = writeQueue();
    if (queue.isCurrent()) return;
    queue.sync([] {});
}

bool WriteQueue::isCurrent() { return writeQueue().isCurrent(); }

}  // namespace plat
