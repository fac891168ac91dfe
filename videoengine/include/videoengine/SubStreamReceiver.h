#pragma once
// The receiver of one sub-stream of a stream (payload types 12 to 71, index
// = payload type mod 12): its own jitter buffer and sequence tracking, the
// loss notices of its gaps, its label text and its slot in the stream's
// remote-frame table. Made on the first packet of its index; the display
// decodes its pictures from `jitter`.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "sipengine/video/VideoJitterBuffer.h"
#include "videoengine/SubStreamDecoder.h"

namespace lumoro::videoengine {

// A receiver in use: its position (the sub-stream index) and its frame index.
struct ActiveSubStream {
    int position = 0;
    int frameIndex = -1;
};

struct SubStreamReceiver {
    static constexpr int kFirstIndex = 1;
    static constexpr int kLastIndex = 35;
    static constexpr size_t kJitterPackets = 400;

    explicit SubStreamReceiver(int frameIndex);
    ~SubStreamReceiver();
    // The jitter buffer emptied and the numbering forgotten.
    void reset();

    int frameIndex = -1;
    std::atomic<bool> inUse{true};
    video::VideoJitterBuffer jitter;

    // Receive thread only.
    bool haveLastSeq = false;
    uint16_t lastSeq = 0;
    bool haveRecSeq = false;
    uint16_t lastRecSeq = 0;
    bool haveRequested = false;
    uint16_t lastRequested = 0;
    uint32_t lastDecodedTs = 0;
    uint32_t maxRxTs = 0;
    int waitKeyframe = 1;
    uint32_t rxSeen = 0;
    uint32_t rxLost = 0;
    std::atomic<int64_t> lastPacketMs{0};  // also read by the decoding thread

    // The decoding thread only.
    SubStreamDecoder decoder;

    mutable std::mutex labelLock;
    std::string label;  // at most 99 characters
};

}  // namespace lumoro::videoengine
