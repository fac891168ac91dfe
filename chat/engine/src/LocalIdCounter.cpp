#include "chat/engine/LocalIdCounter.h"

#include <algorithm>
#include <limits>

#include "platform/core/Log.h"

namespace lumoro {

LocalIdCounter::LocalIdCounter(plat::UserDefaults& defaults, int32_t blockSize)
    : defaults_(defaults), blockSize_(std::max<int32_t>(1, blockSize)) {}

int32_t LocalIdCounter::next() {
    std::lock_guard lock(mutex_);
    if (!loaded_) {
        last_ = std::max<int64_t>(defaults_.integer(kDefaultsKey, kFirstLocalId), kFirstLocalId);
        reserved_ = last_;
        loaded_ = true;
    }
    if (last_ >= reserved_) reserveBlock();
    return static_cast<int32_t>(++last_);
}

// Records the end of the next block before any id of it is handed out.
void LocalIdCounter::reserveBlock() {
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    if (last_ >= kLargest) {
        LUM_LOG_ERROR("local message ids are used up; starting again at %d", kFirstLocalId + 1);
        last_ = kFirstLocalId;
    }
    reserved_ = std::min<int64_t>(last_ + blockSize_, kLargest);
    defaults_.set(kDefaultsKey, reserved_);
}

}  // namespace lumoro
