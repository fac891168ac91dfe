#pragma once
// A per-object lock any object can take. A class gains it by deriving from
// SVLockable; its lock object is made on first use (exactly once, also when
// several threads ask at the same moment) and lives as long as the object.
// The lock is not re-entrant: a thread that holds it frees it before taking
// it again.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace lumoro {

class SVObjectLockImpl {
public:
    SVObjectLockImpl() = default;
    SVObjectLockImpl(const SVObjectLockImpl&) = delete;
    SVObjectLockImpl& operator=(const SVObjectLockImpl&) = delete;

    // Waits while another thread holds the lock.
    void svTakeLock();
    // Frees a lock the calling thread holds. A thread that does not hold it
    // frees nothing (unlocking someone else's mutex is undefined); the call
    // is logged and answers false.
    bool svFreeLock();

private:
    std::mutex objectLock_;
    std::atomic<std::thread::id> holder_{};
};

class SVLockable {
public:
    SVLockable() = default;
    SVLockable(const SVLockable&) {}  // a copy gets a lock of its own
    SVLockable& operator=(const SVLockable&) { return *this; }
    virtual ~SVLockable() = default;

    void svLockObject() const;
    // Frees the object's lock; does nothing when the lock was never made.
    void svUnlockObject() const;

    // The object's lock object, made on first use.
    SVObjectLockImpl& svObjectLock() const;

private:
    mutable std::once_flag lockOnce_;
    mutable std::unique_ptr<SVObjectLockImpl> lock_;
    mutable std::atomic<bool> lockMade_{false};
};

}  // namespace lumoro
