#pragma once
// The Opus codec adapter. It offers one codec, "opus" at the internal clock
// rate with one channel, payload type 113. A packet may hold several frames:
// it is decoded once and its frames are served from the decoded buffer.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sipengine/media/AudioCodec.h"

struct OpusEncoder;
struct OpusDecoder;

namespace lumoro::media {

constexpr int kOpusPayloadType = 113;

// opus library error → media status.
int opusErrorToStatus(int opusError);

// What the encoder ended up configured with (read back from libopus).
struct OpusEncoderSettings {
    bool inbandFec = false;
    int packetLossPercent = 0;
    int bitrate = 0;  // OPUS_AUTO (-1000) while no fmtp set it
    int maxBandwidth = 0;  // OPUS_BANDWIDTH_* value
    bool dtx = false;
    int complexity = 0;
};

class OpusCodec : public AudioCodec {
public:
    OpusCodec();
    ~OpusCodec() override;

    int open(const CodecParams& params) override;
    int close() override;
    int parse(const std::vector<uint8_t>& payload, uint32_t rtpTimestamp, size_t capacity,
              std::vector<AudioFrame>& frames) override;
    int encode(const AudioFrame& pcm, size_t maxBytes, AudioFrame& out) override;
    int decode(const AudioFrame& in, size_t maxBytes, AudioFrame& pcm) override;
    int recover(size_t maxBytes, AudioFrame& pcm) override;
    unsigned samplesPerFrame() const override { return clockRate_ / 50; }
    // On the wire Opus always counts at 48 kHz, whatever rate it runs at.
    unsigned rtpTimestampStep() const override { return 960; }
    int64_t frameIndexOf(const AudioFrame& frame) const override
    {
        return static_cast<int64_t>(frame.timestamp / samplesPerFrame());
    }

    OpusEncoderSettings encoderSettings() const;
    // Whole-packet decodes done so far (one per packet, not per frame).
    int packetDecodes() const { return packetDecodes_; }
    bool ready() const { return encoderReady_ && decoderReady_; }

private:
    unsigned bytesPerSample_ = 2;
    unsigned clockRate_ = 48000;
    bool encoderReady_ = false;
    bool decoderReady_ = false;
    OpusEncoder* encoder_ = nullptr;
    OpusDecoder* decoder_ = nullptr;
    std::vector<int16_t> decodeBuffer_;
    int64_t decodedBytes_ = 0;
    int cachedSamplesPerFrame_ = 0;
    uint32_t cachedPacketKey_ = 0;
    std::vector<uint8_t> cachedPacket_;
    int packetDecodes_ = 0;
};

class OpusCodecFactory : public CodecFactory {
public:
    // The rate the codec runs at internally (0 until set; 48000 when still 0 at init).
    static void setInternalClockRate(unsigned rate);
    static unsigned internalClockRate();

    int testAlloc(const CodecInfo& info) const override;
    CodecParams defaultParams(const CodecInfo& info) const override;
    std::vector<CodecInfo> enumerate() const override;
    std::unique_ptr<AudioCodec> allocate(const CodecInfo& info) override;
};

// Registers the Opus factory (fixing the internal rate at 48000 when unset).
std::shared_ptr<CodecFactory> makeOpusFactory();

}  // namespace lumoro::media
