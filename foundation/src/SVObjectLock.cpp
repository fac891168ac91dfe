/*
 * Gives an object a lock that is created on first use and released only by the thread recorded as
 * its holder.
 */
#include "foundation/SVObjectLock.h"

#include "platform/core/Log.h"

namespace lumoro {

void SVObjectLockImpl::svTakeLock() {
    objectLock_.lock();
    holder_ = std::this_thread::get_id();
}

bool SVObjectLockImpl::svFreeLock() {
    if (holder_ != std::this_thread::get_id()) {
        LUM_LOG_WARN("unlock by a thread that does not hold the lock, ignored");
        return false;
    }
    // Cleared before unlocking, because right after the unlock another thread may already have
    // stored its own id here.
    holder_ = std::thread::id();
    objectLock_.unlock();
    return true;
}

SVObjectLockImpl& SVLockable::svObjectLock() const {
    std::call_once(lockOnce_, [this] {
        lock_ = std::make_unique<SVObjectLockImpl>();
        lockMade_ = true;
    });
    return *lock_;
}

void SVLockable::svLockObject() const { svObjectLock().svTakeLock(); }

void SVLockable::svUnlockObject() const {
    // An unlock on an object that was never locked returns here and does not create a lock.
    if (!lockMade_) return;
    svObjectLock().svFreeLock();
}

}  // namespace lumoro
