#pragma once
// A tee: one picture put to it goes to each of its destinations (at most 37:
// the streams sending a camera and its preview's renderer), in the order
// they were added. Removing a destination waits for a delivery in progress,
// so the destination may go right after.

#include <functional>
#include <map>
#include <mutex>

#include "sipengine/video/VideoFrame.h"

namespace lumoro::video {

inline constexpr size_t kMaxTeeDestinations = 37;

class VideoTee {
public:
    using Destination = std::function<void(const VideoFrame& frame)>;

    // A token for removing it; 0 when the tee has no room.
    int addDestination(Destination destination);
    void removeDestination(int token);
    size_t destinationCount() const;
    void putFrame(const VideoFrame& frame);

private:
    mutable std::mutex lock_;
    std::map<int, Destination> destinations_;
    int nextToken_ = 1;
};

}  // namespace lumoro::video
