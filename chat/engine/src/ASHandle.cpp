#include "chat/engine/ASHandle.h"

#include "platform/core/MainQueue.h"

namespace lumoro {

ASHandle::ASHandle(const std::shared_ptr<ASWatcher>& delegate, bool releaseOnMainThread)
    : releaseOnMainThread_(releaseOnMainThread), delegate_(delegate) {}

void ASHandle::reset() {
    std::lock_guard lock(mutex_);
    delegate_.reset();
}

bool ASHandle::hasDelegate() const {
    std::lock_guard lock(mutex_);
    return !delegate_.expired();
}

std::shared_ptr<ASWatcher> ASHandle::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void ASHandle::setDelegate(const std::shared_ptr<ASWatcher>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

bool ASHandle::releaseOnMainThread() const {
    std::lock_guard lock(mutex_);
    return releaseOnMainThread_;
}

void ASHandle::setReleaseOnMainThread(bool release) {
    std::lock_guard lock(mutex_);
    releaseOnMainThread_ = release;
}

// The event's reference to the watcher ends on the main queue when asked.
void ASHandle::letGo(std::shared_ptr<ASWatcher> watcher) const {
    if (!watcher) return;
    if (releaseOnMainThread() && !plat::isMainThread()) {
        plat::dispatchMain([held = std::move(watcher)]() mutable { held.reset(); });
    }
}

void ASHandle::requestAction(const std::string& action, const ASOptions& options) {
    auto watcher = delegate();
    if (watcher) watcher->actionStageActionRequested(action, options);
    letGo(std::move(watcher));
}

void ASHandle::receiveActorMessage(const std::string& path, const std::string& messageType, const std::any& message) {
    auto watcher = delegate();
    if (watcher) watcher->actorMessageReceived(path, messageType, message);
    letGo(std::move(watcher));
}

void ASHandle::notifyResourceDispatched(const std::string& path, const std::any& resource, const std::any& arguments) {
    auto watcher = delegate();
    if (watcher) watcher->actionStageResourceDispatched(path, resource, arguments);
    letGo(std::move(watcher));
}

}  // namespace lumoro
