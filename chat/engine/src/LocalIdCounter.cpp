/*
 * Hands out increasing ids that are not repeated after a restart, by recording a limit in the user
 * defaults before any id up to it is used. last_ is the latest id given, recordedUpTo_ the limit
 * already written and requested_ the limit being written. A restart continues from the recorded
 * limit and skips what was left of the block.
 */
#include "chat/engine/LocalIdCounter.h"

#include <algorithm>
#include <limits>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"

namespace lumoro {

LocalIdCounter::LocalIdCounter(plat::UserDefaults& defaults, int32_t blockSize, Range range)
    : defaults_(defaults), blockSize_(std::max<int32_t>(1, blockSize)), range_(range) {}

// The queued recording uses `this`, so destruction waits for it.
LocalIdCounter::~LocalIdCounter() {
    std::unique_lock lock(mutex_);
    recorded_.wait(lock, [this] { return !recording_; });
}

int32_t LocalIdCounter::next() {
    std::unique_lock lock(mutex_);
    if (!loaded_) loadLocked();
    if (last_ >= range_.largest) {
        LUM_LOG_ERROR("local message ids of \"%s\" are used up; starting again at %lld", range_.defaultsKey,
                      static_cast<long long>(range_.first + 1));
        last_ = range_.first;
    }
    // Waits only when the recorded block is used up.
    while (last_ >= recordedUpTo_) {
        recordAheadLocked();
        recorded_.wait(lock, [this] { return !recording_; });
    }
    const int64_t id = ++last_;
    // Entering a block: record the one after it while this one is used.
    if (requested_ < last_ + blockSize_) recordAheadLocked();
    return static_cast<int32_t>(id);
}

void LocalIdCounter::prepare() {
    std::lock_guard lock(mutex_);
    if (!loaded_) loadLocked();
    if (requested_ <= last_) recordAheadLocked();
}

void LocalIdCounter::loadLocked() {
    last_ = std::max<int64_t>(defaults_.integer(range_.defaultsKey, range_.first), range_.first);
    recordedUpTo_ = requested_ = last_;
    loaded_ = true;
}

// Starts recording one block beyond the ids handed out or requested so far,
// unless a recording is under way.
void LocalIdCounter::recordAheadLocked() {
    if (recording_) return;
    requested_ = std::min<int64_t>(std::max(requested_, last_) + blockSize_, range_.largest);
    recording_ = true;
    const int64_t value = requested_;
    plat::DispatchQueue::global()->async([this, value] { record(value); });
}

void LocalIdCounter::record(int64_t value) {
    // Written before taking the mutex, so next() can go on serving recorded ids meanwhile.
    defaults_.set(range_.defaultsKey, value);
    std::lock_guard lock(mutex_);
    recordedUpTo_ = std::max(recordedUpTo_, value);
    recording_ = false;
    recorded_.notify_all();
}

}  // namespace lumoro
