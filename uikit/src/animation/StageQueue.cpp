#include "uikit/animation/StageQueue.h"

#include <mutex>

namespace lumoro {

namespace {
std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}
plat::DispatchQueuePtr& installedQueue() {
    static plat::DispatchQueuePtr queue;
    return queue;
}
}  // namespace

void setStageQueue(plat::DispatchQueuePtr queue) {
    std::lock_guard<std::mutex> lock(queueMutex());
    installedQueue() = std::move(queue);
}

plat::DispatchQueuePtr stageQueue() {
    std::lock_guard<std::mutex> lock(queueMutex());
    return installedQueue() ? installedQueue() : plat::DispatchQueue::main();
}

}  // namespace lumoro
