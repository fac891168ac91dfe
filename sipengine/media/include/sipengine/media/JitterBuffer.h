#pragma once
// Adaptive frame jitter buffer. Frames are keyed by their frame index (RTP
// timestamp / samples per frame); the buffer holds back playout until the
// prefetch level is reached, adapts that level to the arrival jitter it sees
// and reports missing frames so the stream can conceal them.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "sipengine/media/AudioFrame.h"

namespace lumoro::media {

struct JitterBufferLimits {
    unsigned frameMs = 20;
    unsigned minPrefetchMs = 20;
    unsigned maxPrefetchMs = 180;
    unsigned initialPrefetchMs = 60;
    unsigned maxBufferMs = 380;
};

enum class JitterResult {
    Frame,      // a frame came out
    Lost,       // its turn came but it never arrived: conceal
    Buffering,  // still filling up to the prefetch level: play silence
};

struct JitterStats {
    uint64_t received = 0;
    uint64_t late = 0;        // arrived after their turn
    uint64_t duplicates = 0;
    uint64_t lost = 0;        // turns with nothing to play
    uint64_t discarded = 0;   // dropped to shrink an overfull buffer
    unsigned prefetchFrames = 0;
    unsigned bufferedFrames = 0;
};

class JitterBuffer {
public:
    explicit JitterBuffer(JitterBufferLimits limits = {});

    void put(int64_t frameIndex, AudioFrame frame);
    JitterResult get(AudioFrame& out);
    void reset();
    JitterStats stats() const;

private:
    unsigned framesFor(unsigned ms) const;
    void adapt();
    void shrinkIfOverfull();

    JitterBufferLimits limits_;
    mutable std::mutex mutex_;
    std::map<int64_t, AudioFrame> frames_;
    std::optional<int64_t> next_;
    bool prefetching_ = true;
    unsigned prefetch_;
    unsigned putsSinceGet_ = 0;
    unsigned burst_ = 0;          // most puts seen between two gets lately
    unsigned getsSinceAdapt_ = 0;
    unsigned consecutiveLost_ = 0;
    // The fewest frames waiting (the turn's own included) at a turn of the
    // current adapt period, 0 once a turn of it buffered: a period that
    // buffered keeps its delay.
    static constexpr unsigned kNoTurnYet = ~0u;
    unsigned shallowestSpan_ = 0;
    JitterStats stats_;
};

}  // namespace lumoro::media
