/*
 * Hands each video frame to every registered destination in turn, on the thread that calls
 * putFrame; one lock guards the map and the token counter.
 */
#include "sipengine/video/VideoTee.h"

namespace lumoro::video {

int VideoTee::addDestination(Destination destination)
{
    std::lock_guard guard(lock_);
    // A full tee answers 0 and keeps nothing, so 0 must not be taken for a token.
    if (destinations_.size() >= kMaxTeeDestinations) return 0;
    const int token = nextToken_++;
    destinations_[token] = std::move(destination);
    return token;
}

void VideoTee::removeDestination(int token)
{
    std::lock_guard guard(lock_);
    destinations_.erase(token);
}

size_t VideoTee::destinationCount() const
{
    std::lock_guard guard(lock_);
    return destinations_.size();
}

void VideoTee::putFrame(const VideoFrame& frame)
{
    // Delivered under the lock: removing a destination waits for it.
    std::lock_guard guard(lock_);
    for (auto& [token, destination] : destinations_) destination(frame);
}

}  // namespace lumoro::video
