/*
 * Starts upload operations one after another on a serial queue and holds the process-wide upload
 * transport. The transport has its own mutex, apart from the queue, so it can be replaced or read
 * from another thread.
 */
#include "chat/engine/QueueManager.h"

#include <mutex>

namespace lumoro {

namespace {
std::mutex& transportMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<UploadPartTransport>& installedTransport() {
    static auto* held = new std::shared_ptr<UploadPartTransport>();
    return *held;
}
}  // namespace

QueueManager::QueueManager() : queue_(plat::DispatchQueue::serial("lumoro.uploads")) {}

QueueManager& QueueManager::sharedManager() {
    static auto* manager = new QueueManager();
    return *manager;
}

void QueueManager::add(const std::shared_ptr<UploadOperation>& operation) {
    if (!operation) return;
    // The lambda holds its own reference, so the operation lives at least until start returns.
    queue_->async([operation] { operation->start(); });
}

void QueueManager::setTransport(std::shared_ptr<UploadPartTransport> transport) {
    std::lock_guard lock(transportMutex());
    installedTransport() = std::move(transport);
}

std::shared_ptr<UploadPartTransport> QueueManager::transport() {
    std::lock_guard lock(transportMutex());
    return installedTransport();
}

}  // namespace lumoro
