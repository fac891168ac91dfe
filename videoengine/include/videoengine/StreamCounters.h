#pragma once
// What a conference stream counted: datagrams taken and refused by kind,
// loss notices and retransmissions, control and data records, sending.
// Counted on the thread that handles each event; read from anywhere.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace lumoro::videoengine {

enum class StreamCounter : int {
    Datagrams,           // reached the receive callback from the peer
    ForeignSender,       // came from an address other than the line's peer
    TooShort,            // under 12 bytes
    DroppedQuitting,
    BadHeader,           // RTP decode error
    Duplicates,
    LateResets,          // outside the lateness window: jitter buffer reset
    SsrcChanges,
    BadPayloadType,
    HiddenMainVideo,     // main video while only the desktop share is shown
    DownstreamDropped,   // video on a downstream leg, not shown
    QueuedForDecoding,
    Relayed,             // copies sent on to downstream legs
    NoticesReceived,     // accepted loss notices
    NoticesRefused,      // notices outside the accepted range (empty ones included)
    ControlRecords,
    ShortRecords,        // control or data records shorter than their size
    DataRecords,
    ParityPackets,
    Rebuilt,             // packets rebuilt from parity
    SubStreamPackets,
    SubStreamRefused,    // bad sub-stream index
    SubStreamKeyWaits,   // sub-stream pictures refused while their decoder waits for a key frame
    Lost,                // gaps seen
    NoticesQueued,
    NoticeQueueFull,
    MissingQueueFull,
    AskedAgain,          // requested packets asked for once more
    NoticesSent,
    ProbesSent,          // empty notices after the first packets
    RetransmitRanges,    // ranges the peer asked for
    Retransmitted,       // packets sent again
    NotInStore,          // ranges whose packets were no longer kept
    VideoPackets,        // video packets sent on this stream's own transport
    FanOutPackets,       // copies sent on the ordinary secondary legs
    FramesPacketised,
    FramesToEncoder,     // pictures handed to the hardware encoder
    EncoderMissing,      // pictures dropped: no encoder hook
    EncodedRefused,      // encoded frames larger than a ring buffer
    KeyFramesAsked,      // key frames the encoder was told to make because a peer asked
    SendErrors,
    ControlSent,
    DataSent,
    kCount
};

class StreamCounters {
public:
    void add(StreamCounter c, uint64_t n = 1) { values_[size_t(c)].fetch_add(n, std::memory_order_relaxed); }
    uint64_t get(StreamCounter c) const { return values_[size_t(c)].load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<uint64_t>, size_t(StreamCounter::kCount)> values_{};
};

}  // namespace lumoro::videoengine
