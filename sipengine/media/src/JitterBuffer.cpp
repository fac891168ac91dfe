#include "sipengine/media/JitterBuffer.h"

#include <algorithm>

namespace lumoro::media {
namespace {

// Re-evaluate the prefetch level once a second of 20 ms frames.
constexpr unsigned kAdaptPeriod = 50;
// A gap this long in frames means the sender restarted or jumped: start over.
constexpr int64_t kResyncGap = 200;
// Frames beyond a turn's own kept waiting at the tightest turn of a period.
constexpr unsigned kSpareFrames = 1;
// This many turns in a row with nothing to play ends the talk spurt.
constexpr unsigned kLostBeforeRebuffer = 10;

}  // namespace

JitterBuffer::JitterBuffer(JitterBufferLimits limits) : limits_(limits)
{
    limits_.frameMs = std::max(1u, limits_.frameMs);
    prefetch_ = std::clamp(framesFor(limits_.initialPrefetchMs), framesFor(limits_.minPrefetchMs), framesFor(limits_.maxPrefetchMs));
}

unsigned JitterBuffer::framesFor(unsigned ms) const
{
    return std::max(1u, (ms + limits_.frameMs - 1) / limits_.frameMs);
}

void JitterBuffer::put(int64_t frameIndex, AudioFrame frame)
{
    std::lock_guard lock(mutex_);
    ++stats_.received;
    ++putsSinceGet_;
    if (next_ && (frameIndex > *next_ + kResyncGap || frameIndex < *next_ - kResyncGap)) {
        frames_.clear();
        next_.reset();
        prefetching_ = true;
    }
    if (next_ && frameIndex < *next_ && !prefetching_) {
        ++stats_.late;
        return;
    }
    if (!frames_.emplace(frameIndex, std::move(frame)).second) {
        ++stats_.duplicates;
        return;
    }
    if (!next_ || (prefetching_ && frameIndex < *next_)) next_ = frames_.begin()->first;
    shrinkIfOverfull();
}

void JitterBuffer::shrinkIfOverfull()
{
    const unsigned maxFrames = framesFor(limits_.maxBufferMs);
    while (frames_.size() > maxFrames) {
        frames_.erase(frames_.begin());
        ++stats_.discarded;
        next_ = frames_.begin()->first;
    }
}

void JitterBuffer::adapt()
{
    // The prefetch level follows the largest burst of arrivals seen in the
    // last period: bursty networks get more buffer, smooth ones less delay.
    const unsigned wanted = std::clamp(burst_ + 1, framesFor(limits_.minPrefetchMs), framesFor(limits_.maxPrefetchMs));
    if (wanted > prefetch_) {
        prefetch_ = wanted;
    } else if (wanted < prefetch_) {
        --prefetch_;
    }
    burst_ = 0;
    // The start-up prefetch (or a burst since) can leave more queued than the
    // arrivals need, and playout alone never drains it. When every turn of
    // the last period played and found more waiting than its own frame and
    // one spare (or the least prefetch, if more), the next turn's frame is
    // dropped: the delay comes down a frame a period to one frame of slack.
    const unsigned shallowest = shallowestSpan_;
    shallowestSpan_ = kNoTurnYet;
    const unsigned keep = std::max(framesFor(limits_.minPrefetchMs), 1 + kSpareFrames);
    if (!prefetching_ && shallowest != kNoTurnYet && shallowest > keep) {
        if (frames_.erase(*next_)) ++stats_.discarded;
        ++*next_;
    }
}

JitterResult JitterBuffer::get(AudioFrame& out)
{
    std::lock_guard lock(mutex_);
    burst_ = std::max(burst_, putsSinceGet_);
    putsSinceGet_ = 0;
    if (++getsSinceAdapt_ >= kAdaptPeriod) {
        getsSinceAdapt_ = 0;
        if (next_) adapt();
    }
    if (!next_) {
        shallowestSpan_ = 0;
        return JitterResult::Buffering;
    }
    if (prefetching_) {
        const int64_t span = frames_.empty() ? 0 : frames_.rbegin()->first - *next_ + 1;
        if (span < static_cast<int64_t>(prefetch_)) {
            shallowestSpan_ = 0;
            return JitterResult::Buffering;
        }
        prefetching_ = false;
    }
    const int64_t waiting = frames_.empty() ? 0 : frames_.rbegin()->first - *next_ + 1;
    shallowestSpan_ = std::min(shallowestSpan_, static_cast<unsigned>(std::max<int64_t>(0, waiting)));
    auto it = frames_.find(*next_);
    ++*next_;
    if (it == frames_.end()) {
        ++stats_.lost;
        if (++consecutiveLost_ >= kLostBeforeRebuffer && frames_.empty()) {
            // The talk spurt ended (or the peer went quiet): fill up again
            // before playing the next one.
            prefetching_ = true;
            next_.reset();
            consecutiveLost_ = 0;
            return JitterResult::Buffering;
        }
        return JitterResult::Lost;
    }
    consecutiveLost_ = 0;
    out = std::move(it->second);
    frames_.erase(it);
    return JitterResult::Frame;
}

void JitterBuffer::reset()
{
    std::lock_guard lock(mutex_);
    frames_.clear();
    next_.reset();
    prefetching_ = true;
    shallowestSpan_ = 0;
}

JitterStats JitterBuffer::stats() const
{
    std::lock_guard lock(mutex_);
    JitterStats stats = stats_;
    stats.prefetchFrames = prefetch_;
    stats.bufferedFrames = static_cast<unsigned>(frames_.size());
    return stats;
}

}  // namespace lumoro::media
