/*
 * Keeps shared window handles in a fixed array, the index serving as id, under one mutex; a null
 * slot is free, so a removed id is given out again.
 */
#include "sipengine/video/VideoWindowTable.h"

namespace lumoro::video {

VideoWindowTable& VideoWindowTable::shared()
{
    static VideoWindowTable table;
    return table;
}

int VideoWindowTable::add(std::shared_ptr<VideoWindowHandle> window)
{
    std::lock_guard lock(mutex_);
    for (int id = 0; id < kMaxVideoWindows; ++id) {
        if (!windows_[id]) {
            windows_[id] = std::move(window);
            return id;
        }
    }
    return -1;
}

std::shared_ptr<VideoWindowHandle> VideoWindowTable::get(int id) const
{
    std::lock_guard lock(mutex_);
    return id >= 0 && id < kMaxVideoWindows ? windows_[id] : nullptr;
}

void VideoWindowTable::remove(int id)
{
    // Declared before the lock, so destroyed after the unlock: a handle whose last reference this
    // is gets destroyed without the mutex held.
    std::shared_ptr<VideoWindowHandle> gone;
    std::lock_guard lock(mutex_);
    if (id >= 0 && id < kMaxVideoWindows) gone = std::move(windows_[id]);
}

int VideoWindowTable::count() const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& w : windows_) n += w != nullptr;
    return n;
}

}  // namespace lumoro::video
