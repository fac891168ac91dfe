#pragma once
// The sending side of a stream's RTP: the video channel's sequence number
// and timestamp, and the header template the non-video packets (control,
// data, loss notices) carry: marker set, sequence number 0, the channel's
// first timestamp and its SSRC, never advanced.
//
// Used by the stream's sending thread only, except for the template, which
// any thread may stamp (its fields never change after set-up), and the
// sequence hand-over of a primary move, which runs while the old primary's
// thread has ended.

#include <atomic>
#include <cstdint>

namespace lumoro::videoengine {

class RtpChannel {
public:
    RtpChannel(uint32_t ssrc, uint16_t firstSequence, uint32_t firstTimestamp);

    // Writes the next video header (sequence + 1); the timestamp advances by
    // `timestampStep` first (0 for the later packets of a frame).
    uint16_t writeVideoHeader(uint8_t* out, uint8_t payloadType, bool marker, uint32_t timestampStep);
    // pjmedia_rtp_encode_retran_rtp: the template with this payload type and marker.
    void writeTemplateHeader(uint8_t* out, uint8_t payloadType, bool marker = true) const;

    uint32_t ssrc() const { return ssrc_; }
    uint16_t lastSequence() const { return lastSequence_; }
    void setLastSequence(uint16_t sequence) { lastSequence_ = sequence; }
    uint32_t timestamp() const { return timestamp_; }
    void advanceTimestamp(uint32_t step) { timestamp_ += step; }

private:
    uint32_t ssrc_;
    std::atomic<uint16_t> lastSequence_;
    std::atomic<uint32_t> timestamp_;
    uint32_t templateTimestamp_;
};

}  // namespace lumoro::videoengine
