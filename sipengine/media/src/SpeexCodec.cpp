// Speex narrow, wide and ultra-wide band over libspeex.
#include <speex/speex.h>

#include "sipengine/media/CodecRegistry.h"

namespace lumoro::media {
namespace {

// The modes are asked of libspeex by number rather than read from its
// variables: reached only through functions, the library is loaded by the
// first call that needs it instead of before the program starts. The
// parentheses call the function itself, not speex.h's macro of the same
// name, which reads the narrow-band variable.
const SpeexMode* modeOfId(int id) { return (speex_lib_get_mode)(id); }

const SpeexMode* modeFor(unsigned rate)
{
    switch (rate) {
    case 8000: return modeOfId(SPEEX_MODEID_NB);
    case 16000: return modeOfId(SPEEX_MODEID_WB);
    case 32000: return modeOfId(SPEEX_MODEID_UWB);
    default: return nullptr;
    }
}

class SpeexCodec : public AudioCodec {
public:
    explicit SpeexCodec(unsigned rate) : rate_(rate) {}
    ~SpeexCodec() override { close(); }

    int open(const CodecParams&) override
    {
        close();
        const SpeexMode* mode = modeFor(rate_);
        if (!mode) return kCodecUnsupported;
        encoder_ = speex_encoder_init(mode);
        decoder_ = speex_decoder_init(mode);
        if (!encoder_ || !decoder_) return kCodecFailed;
        int quality = 8;
        speex_encoder_ctl(encoder_, SPEEX_SET_QUALITY, &quality);
        int enhance = 1;
        speex_decoder_ctl(decoder_, SPEEX_SET_ENH, &enhance);
        speex_bits_init(&encodeBits_);
        speex_bits_init(&decodeBits_);
        return kSuccess;
    }

    int close() override
    {
        if (encoder_) {
            speex_encoder_destroy(encoder_);
            speex_bits_destroy(&encodeBits_);
        }
        if (decoder_) {
            speex_decoder_destroy(decoder_);
            speex_bits_destroy(&decodeBits_);
        }
        encoder_ = decoder_ = nullptr;
        return kSuccess;
    }

    unsigned samplesPerFrame() const override { return rate_ / 50; }

    int encode(const AudioFrame& pcm, size_t maxBytes, AudioFrame& out) override
    {
        if (!encoder_) return kInvalidOperation;
        if (pcm.bytes.size() < samplesPerFrame() * 2) return kCodecPcmTooShort;
        speex_bits_reset(&encodeBits_);
        speex_encode_int(encoder_, reinterpret_cast<spx_int16_t*>(const_cast<uint8_t*>(pcm.bytes.data())), &encodeBits_);
        out.bytes.resize(maxBytes);
        const int written = speex_bits_write(&encodeBits_, reinterpret_cast<char*>(out.bytes.data()), static_cast<int>(maxBytes));
        out.bytes.resize(written);
        out.type = FrameType::Audio;
        out.timestamp = pcm.timestamp;
        return kSuccess;
    }

    int decode(const AudioFrame& in, size_t maxBytes, AudioFrame& pcm) override
    {
        if (!decoder_) return kInvalidOperation;
        if (maxBytes < samplesPerFrame() * 2) return kTooSmall;
        speex_bits_read_from(&decodeBits_, reinterpret_cast<const char*>(in.bytes.data()), static_cast<int>(in.bytes.size()));
        pcm.bytes.resize(samplesPerFrame() * 2);
        if (speex_decode_int(decoder_, &decodeBits_, reinterpret_cast<spx_int16_t*>(pcm.bytes.data())) != 0) {
            pcm.bytes.clear();
            pcm.type = FrameType::None;
            return kCodecBadBitstream;
        }
        pcm.type = FrameType::Audio;
        pcm.timestamp = in.timestamp;
        return kSuccess;
    }

    int recover(size_t maxBytes, AudioFrame& pcm) override
    {
        if (!decoder_) return kInvalidOperation;
        if (maxBytes < samplesPerFrame() * 2) return kTooSmall;
        pcm.bytes.resize(samplesPerFrame() * 2);
        speex_decode_int(decoder_, nullptr, reinterpret_cast<spx_int16_t*>(pcm.bytes.data()));
        pcm.type = FrameType::Audio;
        return kSuccess;
    }

private:
    unsigned rate_;
    void* encoder_ = nullptr;
    void* decoder_ = nullptr;
    SpeexBits encodeBits_{};
    SpeexBits decodeBits_{};
};

class SpeexFactory : public CodecFactory {
public:
    int testAlloc(const CodecInfo& info) const override
    {
        return equalsIgnoreCase(info.encodingName, "speex") && modeFor(info.clockRate) && info.channels == 1
                   ? kSuccess
                   : kCodecUnsupported;
    }
    CodecParams defaultParams(const CodecInfo& info) const override
    {
        CodecParams params;
        params.info = info;
        params.avgBitrate = params.maxBitrate = info.clockRate == 8000 ? 15000 : 28000;
        return params;
    }
    std::vector<CodecInfo> enumerate() const override
    {
        return {{"speex", 16000, 1, 98}, {"speex", 8000, 1, 99}, {"speex", 32000, 1, 100}};
    }
    std::unique_ptr<AudioCodec> allocate(const CodecInfo& info) override
    {
        if (testAlloc(info) != kSuccess) return nullptr;
        return std::make_unique<SpeexCodec>(info.clockRate);
    }
};

}  // namespace

std::shared_ptr<CodecFactory> makeSpeexFactory() { return std::make_shared<SpeexFactory>(); }

}  // namespace lumoro::media
