#pragma once
// The process-wide table of video windows: 36 entries, ids 0-35, for the
// stream windows of calls and the cameras' preview windows. A call's entry
// is the window its stream shows in: the stack's own, or the one the
// stream brought (the conference engine's).

#include <memory>
#include <mutex>

#include "sipengine/video/VideoWindowHandle.h"

namespace lumoro::video {

inline constexpr int kMaxVideoWindows = 36;
inline constexpr int kTooManyWindows = 70010;

class VideoWindowTable {
public:
    static VideoWindowTable& shared();
    // The new window's id, -1 when the table is full.
    int add(std::shared_ptr<VideoWindowHandle> window);
    std::shared_ptr<VideoWindowHandle> get(int id) const;
    void remove(int id);
    int count() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<VideoWindowHandle> windows_[kMaxVideoWindows];
};

}  // namespace lumoro::video
