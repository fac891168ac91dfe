// G.711 A-law and u-law over librem's tables.
extern "C" {
#include <re/re_types.h>
#include <rem/rem_g711.h>
}

#include "sipengine/media/CodecRegistry.h"

namespace lumoro::media {
namespace {

class G711Codec : public AudioCodec {
public:
    explicit G711Codec(bool alaw) : alaw_(alaw) {}
    int open(const CodecParams&) override { return kSuccess; }
    unsigned samplesPerFrame() const override { return 160; }

    int encode(const AudioFrame& pcm, size_t maxBytes, AudioFrame& out) override
    {
        const size_t samples = pcm.bytes.size() / 2;
        if (maxBytes < samples) return kTooSmall;
        out.bytes.resize(samples);
        auto* in = reinterpret_cast<const int16_t*>(pcm.bytes.data());
        for (size_t i = 0; i < samples; ++i) out.bytes[i] = alaw_ ? g711_pcm2alaw(in[i]) : g711_pcm2ulaw(in[i]);
        out.type = FrameType::Audio;
        out.timestamp = pcm.timestamp;
        return kSuccess;
    }

    int decode(const AudioFrame& in, size_t maxBytes, AudioFrame& pcm) override
    {
        if (maxBytes < in.bytes.size() * 2) return kTooSmall;
        pcm.bytes.resize(in.bytes.size() * 2);
        auto* out = reinterpret_cast<int16_t*>(pcm.bytes.data());
        for (size_t i = 0; i < in.bytes.size(); ++i) out[i] = alaw_ ? g711_alaw2pcm(in.bytes[i]) : g711_ulaw2pcm(in.bytes[i]);
        pcm.type = FrameType::Audio;
        pcm.timestamp = in.timestamp;
        return kSuccess;
    }

private:
    bool alaw_;
};

class G711Factory : public CodecFactory {
public:
    int testAlloc(const CodecInfo& info) const override
    {
        return (isAlaw(info) || isUlaw(info)) && info.clockRate == 8000 ? kSuccess : kCodecUnsupported;
    }
    CodecParams defaultParams(const CodecInfo& info) const override
    {
        CodecParams params;
        params.info = info;
        params.avgBitrate = params.maxBitrate = 64000;
        params.plc = false;
        return params;
    }
    std::vector<CodecInfo> enumerate() const override { return {{"PCMU", 8000, 1, 0}, {"PCMA", 8000, 1, 8}}; }
    std::unique_ptr<AudioCodec> allocate(const CodecInfo& info) override
    {
        if (testAlloc(info) != kSuccess) return nullptr;
        return std::make_unique<G711Codec>(isAlaw(info));
    }

private:
    static bool isAlaw(const CodecInfo& info) { return equalsIgnoreCase(info.encodingName, "PCMA"); }
    static bool isUlaw(const CodecInfo& info) { return equalsIgnoreCase(info.encodingName, "PCMU"); }
};

}  // namespace

std::shared_ptr<CodecFactory> makeG711Factory() { return std::make_shared<G711Factory>(); }

}  // namespace lumoro::media
