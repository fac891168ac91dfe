#pragma once
// A codec instance and the factory that makes it. Codecs are negotiated by
// encoding name, clock rate and channel count as written in SDP.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sipengine/media/AudioFrame.h"
#include "sipengine/media/Status.h"

namespace lumoro::media {

struct CodecInfo {
    std::string encodingName;  // "PCMA", "opus", ...
    unsigned clockRate = 8000;
    unsigned channels = 1;
    int payloadType = -1;  // static type, or the one the codec offers for dynamic ones
};

// Format parameters (fmtp) as name → value, names kept as written.
using FormatParams = std::vector<std::pair<std::string, std::string>>;

struct CodecParams {
    CodecInfo info;
    unsigned avgBitrate = 64000;
    unsigned maxBitrate = 64000;
    unsigned frameMs = 20;
    unsigned pcmBits = 16;
    unsigned framesPerPacket = 1;
    bool vad = false;
    bool plc = true;
    FormatParams decoderFmtp;  // what we write into our own SDP
    FormatParams encoderFmtp;  // what the remote side asked for
};

class AudioCodec {
public:
    virtual ~AudioCodec() = default;
    virtual int open(const CodecParams& params) = 0;
    virtual int close() { return kSuccess; }
    // Splits one RTP payload into frames; `capacity` is the most frames wanted.
    virtual int parse(const std::vector<uint8_t>& payload, uint32_t rtpTimestamp, size_t capacity,
                      std::vector<AudioFrame>& frames);
    virtual int encode(const AudioFrame& pcm, size_t maxBytes, AudioFrame& out) = 0;
    virtual int decode(const AudioFrame& in, size_t maxBytes, AudioFrame& pcm) = 0;
    // Makes up a frame for one that never arrived; codecs without their own
    // concealment answer kNotSupported and the stream conceals instead.
    virtual int recover(size_t maxBytes, AudioFrame& pcm) { return kNotSupported; }
    // PCM samples in one 20 ms frame, at the codec's sampling rate.
    virtual unsigned samplesPerFrame() const = 0;
    unsigned pcmRate() const { return samplesPerFrame() * 50; }
    // RTP timestamp advance per frame (differs from the sample count for G.722).
    virtual unsigned rtpTimestampStep() const { return samplesPerFrame(); }
    // Position of a parsed frame in the stream, in frames.
    virtual int64_t frameIndexOf(const AudioFrame& frame) const
    {
        return static_cast<int64_t>(frame.timestamp / rtpTimestampStep());
    }
};

class CodecFactory {
public:
    virtual ~CodecFactory() = default;
    virtual int testAlloc(const CodecInfo& info) const = 0;
    virtual CodecParams defaultParams(const CodecInfo& info) const = 0;
    virtual std::vector<CodecInfo> enumerate() const = 0;
    virtual std::unique_ptr<AudioCodec> allocate(const CodecInfo& info) = 0;
};

bool equalsIgnoreCase(const std::string& a, const std::string& b);

}  // namespace lumoro::media
