#pragma once
// Orders the RTP packets of a video stream and hands out whole pictures:
// packets are grouped by time stamp; a picture is whole when its packets run
// without a gap from the end of the previous picture to the one carrying the
// marker bit. A picture still incomplete after the loss wait (while later
// ones arrive), or too many pictures held, is given up and the next picture
// handed out says so, so the decoder can wait for a key frame; a picture
// complete in itself whose link to the previous one is missing is handed
// out after the loss wait, marked the same way.
//
// Thread-safe: the receive thread puts, the decoding thread pops.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sipengine/media/RtpSession.h"

namespace lumoro::video {

struct VideoJitterConfig {
    int64_t lossWaitMs = 100;   // how long an incomplete picture may hold up later ones
    size_t maxPictures = 60;
    size_t maxPackets = 3000;
};

struct JitterPicture {
    uint32_t timestamp = 0;
    std::vector<std::vector<uint8_t>> payloads;  // in sequence order
    bool lossBefore = false;  // pictures (or packets) were lost since the last one handed out
    bool overflow = false;    // the buffer overflowed and was emptied since the last one
};

struct VideoJitterStats {
    uint64_t packets = 0;
    uint64_t pictures = 0;
    uint64_t dropped = 0;     // pictures given up
    uint64_t late = 0;        // packets of pictures already handed out or given up
    uint64_t duplicates = 0;
    uint64_t overflows = 0;
};

class VideoJitterBuffer {
public:
    explicit VideoJitterBuffer(VideoJitterConfig config = {});
    void put(const media::RtpPacket& packet, int64_t nowMs);
    std::optional<JitterPicture> pop(int64_t nowMs);
    void reset();
    VideoJitterStats stats() const;

private:
    struct Picture {
        std::map<int64_t, std::vector<uint8_t>> packets;  // by extended sequence
        bool marker = false;
        int64_t markerSequence = 0;
        int64_t firstArrivalMs = 0;
    };
    int64_t extendSequence(uint16_t sequence);
    int64_t extendTimestamp(uint32_t timestamp);
    bool whole(const Picture& picture) const;
    bool selfContained(const Picture& picture) const;
    size_t packetCount() const;

    VideoJitterConfig config_;
    mutable std::mutex mutex_;
    std::map<int64_t, Picture> pictures_;  // by extended time stamp
    bool haveSequence_ = false;
    int64_t highestSequence_ = 0;
    bool haveTimestamp_ = false;
    int64_t highestTimestamp_ = 0;
    bool haveReleased_ = false;
    int64_t releasedEnd_ = 0;       // last sequence handed out or given up
    int64_t releasedTimestamp_ = 0;
    bool lossPending_ = false;
    bool overflowPending_ = false;
    VideoJitterStats stats_;
};

}  // namespace lumoro::video
