#pragma once
// One call's audio: a bridge port that encodes what the bridge gives it and
// sends it as RTP, and plays out what arrives through the jitter buffer,
// decoded and concealed where frames went missing. RFC 4733 digits ride on
// the same RTP session.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "sipengine/media/AudioCodec.h"
#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/JitterBuffer.h"
#include "sipengine/media/MediaPort.h"
#include "sipengine/media/Resampler.h"
#include "sipengine/media/RtpSession.h"

namespace lumoro::media {

struct AudioStreamConfig {
    std::string name;  // shown in the bridge's port list
    CodecInfo codec;   // as negotiated; payloadType is the one used on the wire
    FormatParams remoteFmtp;
    int dtmfPayloadType = -1;  // -1: no telephone-event
    bool plc = true;
    bool send = true;
    bool receive = true;
    JitterBufferLimits jitter;
};

struct AudioStreamStats {
    RtpStats rtp;
    JitterStats jitter;
    uint64_t framesPlayed = 0;
    uint64_t framesConcealed = 0;
    uint64_t decodeErrors = 0;
};

class AudioStream : public MediaPort {
public:
    static std::shared_ptr<AudioStream> create(const CodecRegistry& registry, unsigned bridgeRate, AudioStreamConfig config,
                                               std::shared_ptr<RtpSession> rtp, std::string& error);
    ~AudioStream() override;

    std::string name() const override { return config_.name; }
    bool getFrame(PcmBuffer& frame) override;
    void putFrame(const PcmBuffer& frame) override;
    bool needsClock() const override { return true; }

    void setDirection(bool send, bool receive);
    // Queues RFC 4733 digits; false when none was negotiated or a digit is unknown.
    bool sendDtmf(const std::string& digits);
    void setDtmfHandler(std::function<void(char)> handler);
    AudioStreamStats stats() const;
    FrameType lastJitterFrameType() const { return lastJitterType_; }
    const AudioStreamConfig& config() const { return config_; }
    RtpSession& rtp() { return *rtp_; }
    // Sends one already encoded frame as an RTP packet of the stream's
    // payload type; an empty frame ends the talk spurt. Answers a status.
    int sendEncodedFrame(const std::vector<uint8_t>& encoded);
    uint64_t secondaryPacketsSent() const { return secondarySent_; }
    // PCM (16-bit, bridge rate) handed in by the application, sent as if it
    // had come from the bridge; at most one frame is taken per call.
    void sendApplicationPcm(const uint8_t* bytes, size_t size);
    using DataHook = std::function<void(const int16_t* samples, size_t bytes, uint64_t timestamp)>;
    void setDataHooks(DataHook capture, DataHook playback);
    // The bridge slot the stream was given, kept for the callers that ask.
    void setConferenceSlot(int slot) { slot_ = slot; }
    int conferenceSlot() const { return slot_; }

private:
    AudioStream() = default;
    void onPacket(const RtpPacket& packet);
    void onDtmfPacket(const RtpPacket& packet);
    bool sendPendingDtmf();
    void conceal(PcmBuffer& frame);

    AudioStreamConfig config_;
    unsigned bridgeRate_ = 16000;
    std::shared_ptr<RtpSession> rtp_;
    std::unique_ptr<AudioCodec> encoder_;
    std::unique_ptr<AudioCodec> decoder_;
    std::mutex encodeMutex_;
    std::mutex decodeMutex_;
    std::unique_ptr<Resampler> toCodec_;
    std::unique_ptr<Resampler> toBridge_;
    std::unique_ptr<JitterBuffer> jitter_ = std::make_unique<JitterBuffer>();
    uint32_t timestamp_ = 0;
    bool firstPacket_ = true;
    std::atomic<bool> sending_{true};
    std::atomic<bool> receiving_{true};
    PcmBuffer lastGood_;
    unsigned concealedRun_ = 0;
    std::atomic<FrameType> lastJitterType_{FrameType::None};
    std::atomic<uint64_t> framesPlayed_{0};
    std::atomic<uint64_t> framesConcealed_{0};
    std::atomic<uint64_t> decodeErrors_{0};
    int slot_ = -1;
    std::atomic<uint64_t> secondarySent_{0};
    bool secondaryTalking_ = false;
    DataHook captureHook_;
    DataHook playbackHook_;

    struct DtmfEvent {
        uint8_t code = 0;
        uint32_t startTimestamp = 0;
        unsigned sentFrames = 0;
        unsigned endPackets = 0;
    };
    std::mutex dtmfMutex_;
    std::deque<uint8_t> dtmfQueue_;
    std::optional<DtmfEvent> dtmfActive_;
    std::function<void(char)> dtmfHandler_;
    uint32_t lastDtmfTimestamp_ = 0;
    bool haveDtmfTimestamp_ = false;
};

}  // namespace lumoro::media
