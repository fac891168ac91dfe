#pragma once
// The receive callback of a conference stream (on_rx_rtp), on the line's
// receive thread: sorts each packet from the peer by payload type (records,
// loss notices, parity, desktop share, sub-streams, main video) and runs
// main video through the duplicate, answer, lateness and gap checks into
// the jitter buffer, relaying it to the downstream legs. Sequence numbers
// are compared modulo 65,536, so a wrap is not a restart.

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "videoengine/FecDecoder.h"
#include "videoengine/RtpWire.h"
#include "videoengine/SubStreamReceiver.h"

namespace lumoro::videoengine {

class ConferenceStream;

struct ReceiveState {
    bool haveRecSeq = false;
    uint16_t lastRecSeq = 0;
    int lastPt = 0;
    uint16_t lastSeenSeq = 50000;
    uint32_t lastDecodedTs = 0;   // 0: nothing decoded yet
    uint16_t lastDecodedSeq = 0;  // 0: nothing decoded yet
    uint32_t maxRxTs = 0;
    bool havePeerSsrc = false;
    uint32_t peerSsrc = 0;
    uint32_t rxSeen = 0;
    uint32_t rxLost = 0;
    uint32_t lastLoss = 0;
    uint32_t resendLoss = 0;
    uint64_t totalLoss = 0;
    uint64_t totalSeen = 0;
    double lossRate = 0;
    double averageLossRate = 0;
    int64_t lastPacketMs = 0;
    int64_t lastMainVideoMs = 0;
};

class StreamReceiver {
public:
    explicit StreamReceiver(ConferenceStream& stream);
    ~StreamReceiver();

    void onRxRtp(const uint8_t* data, int size);
    // The reset command: jitter buffer, last decoded time stamp, numbering, requests.
    void reset();
    // Read on the receive thread, or by whoever feeds the packets itself.
    const ReceiveState& state() const { return rx_; }
    FecDecoder& fec() { return fec_; }

    // check_exbuf: the receiver of an index 1 to 35, made on first use and marked in use.
    SubStreamReceiver* subStream(int index);
    // The receiver of an index if made, without making one.
    SubStreamReceiver* existingSubStream(int index) const;
    int subStreamsInUse() const;
    std::vector<ActiveSubStream> activeSubStreams() const;
    // decode_all_ex, on the stream's decoding thread.
    void decodeSubStreams(int64_t nowMs);

private:
    void onMainVideo(const uint8_t* data, size_t size, uint8_t payloadType);
    void onDesktopShare(const uint8_t* data, size_t size);
    void onSubStream(const uint8_t* data, size_t size, uint8_t payloadType);
    void onNotice(const uint8_t* data, size_t size);
    void acceptVideo(const uint8_t* data, size_t size, uint8_t payloadType);
    void lateReset(uint16_t sequence);
    void countGapAndAdvance(uint16_t sequence, bool newer);
    void queueNotice(uint16_t first, uint16_t last, uint8_t record, uint8_t payloadType);
    void relayDownstream(const uint8_t* data, size_t size, uint16_t sequence);
    void askAgain(uint16_t sequence, uint8_t payloadType);

    ConferenceStream& stream_;
    ReceiveState rx_;
    FecDecoder fec_;
    std::array<uint8_t, 2048> spare_{};
    mutable std::mutex subLock_;
    std::array<std::unique_ptr<SubStreamReceiver>, SubStreamReceiver::kLastIndex + 1> subStreams_;
};

}  // namespace lumoro::videoengine
