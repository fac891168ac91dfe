/*
 * Logs every non-null request given to it and passes it to one process-wide observer, if one is
 * set.
 */
#include "chat/engine/DroppedRequests.h"

#include <mutex>

#include "platform/core/Log.h"

namespace lumoro {

namespace {
std::mutex& observerMutex() {
    static std::mutex mutex;
    return mutex;
}
DroppedRequests::Observer& observer() {
    static auto* held = new DroppedRequests::Observer();
    return *held;
}
}  // namespace

void DroppedRequests::drop(const std::shared_ptr<TLApiObject>& request) {
    if (!request) return;
    // The observer is copied under the lock and called after it is released, so it may itself call
    // setObserver without deadlock.
    Observer look;
    {
        std::lock_guard lock(observerMutex());
        look = observer();
    }
    LUM_LOG_DEBUG("no transport for %s: the request is dropped", request->className());
    if (look) look(request);
}

void DroppedRequests::setObserver(Observer watcher) {
    std::lock_guard lock(observerMutex());
    observer() = std::move(watcher);
}

}  // namespace lumoro
