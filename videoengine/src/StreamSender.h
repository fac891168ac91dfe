#pragma once
// The sending side of a conference stream. The picture handed over (the
// camera's, later the composition's) is encoded on the thread that hands it
// over: through the application's encoder hook, whose output comes back
// into the stream's encoded-frame ring, or through the stream's own encoder
// when the application does not encode. The "viddelivery" thread answers
// the peer's loss notices (from the group's sent store, or the relay store
// on a downstream leg), sends the notices the receive callback queued, and,
// on the primary (or a stream outside the group), packetises each encoded
// frame of the ring and sends every packet on its own leg and on each
// ordinary secondary leg, keeping it in the sent store; between the packets
// of a frame it answers notices again. With nothing to do it waits until woken.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "sipengine/engine/BufferRing.h"
#include "videoengine/FecEncoder.h"
#include "videoengine/LossNotice.h"
#include "videoengine/RtpWire.h"

namespace lumoro::videoengine {

class ConferenceStream;

// The buffer a packet is built in (header and payload).
inline constexpr size_t kPacketBufferBytes = 2000;

class StreamSender {
public:
    static constexpr int kRingBuffers = 12;
    static constexpr int kMaxQueuedForEncoder = 7;
    static constexpr size_t kRawFrameBytes = 3139200;
    static constexpr size_t kEncodedFrameBytes = 1000000;
    static constexpr size_t kLargestFanOut = 1899;

    explicit StreamSender(ConferenceStream& stream);
    ~StreamSender();
    StreamSender(const StreamSender&) = delete;
    StreamSender& operator=(const StreamSender&) = delete;

    void start();
    // Sets thread_quit and waits for the thread.
    void stop();
    void wake();

    // The composition's (here the camera's) picture: encoded on the caller's thread.
    void handOff(const uint8_t* picture, size_t size);
    // pjmedia_vid_set_encoded_buffer's copy into the ring; 0 or 70004 when too large.
    int putEncoded(const uint8_t* data, size_t size);
    void forceKeyFrame() { forceKey_ = true; wake(); }
    // pjmedia_vid_stream_put_encoded_frame: a remote camera's RTP payload sent behind this stream's own
    // header (the source's marker; the sequence follows the source's gaps below 31). 0, or 70004 for a
    // payload that is empty or does not fit a packet.
    int relay(const uint8_t* payload, size_t length, const RtpHeaderView& source);
    // Makes the encoded-frame ring and buffers (a stream that becomes primary).
    void prepareRing();

private:
    void run();
    void waitForWork(int milliseconds);
    bool retransmitMissing();
    bool sendQueuedNotices();
    // Forced key frames (asked for) reach the application's encoder too; it keeps its own interval.
    enum class KeyFrame { No, Interval, Forced };
    KeyFrame keyFrameDue();
    void encodeInPlace(uint8_t* picture, size_t size, int width, int height);
    void encodeWithOwnEncoder(const uint8_t* picture, int width, int height, bool key);
    // The application's encoder takes this stream's pictures (the primary's; a slides line encodes its own).
    bool usesApplicationEncoder() const;
    int queuedFrames();
    bool takeEncodedFrame(size_t& length);
    void sendFrame(const uint8_t* annexB, size_t length, bool encodedHere);
    // Under packetLock_: sends the packet, keeps it in the sent store, probes and counts.
    void sendVideoPacket(const uint8_t* packet, size_t length);
    void sendProbe();
    const uint8_t* nv12(const uint8_t* i420, int width, int height);

    ConferenceStream& stream_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::mutex wakeLock_;
    std::condition_variable wakeUp_;
    bool work_ = false;

    std::mutex encodeLock_;     // one picture at a time into the encoder
    std::vector<uint8_t> raw_;  // the picture as it goes to the encoder
    int keyframeCount_ = 0;
    int blackTicks_ = 0;

    std::mutex ringLock_;       // the encoded-frame ring, between the encoder's output and this thread
    gqueue ring_;
    BufferPool pool_;
    bool ringReady_ = false;
    std::vector<uint8_t> encoded_;

    std::vector<uint8_t> conversion_;
    std::mutex packetLock_;     // the video channel and the packet accounting, between this thread and a relay
    std::array<uint8_t, kPacketBufferBytes> packet_{};
    std::array<uint8_t, kPacketBufferBytes> relayPacket_{};
    bool relayed_ = false;      // the relay state, under packetLock_
    uint16_t lastSourceSequence_ = 0;
    uint32_t lastSourceTimestamp_ = 0;
    std::array<uint8_t, kLossNoticeBytes> notice_{};
    std::atomic<bool> forceKey_{false};
    uint32_t sentCount_ = 0;
    uint64_t sendErrors_ = 0;
    uint32_t timestampStep_ = 6000;
    FecEncoder fec_;

};

}  // namespace lumoro::videoengine
