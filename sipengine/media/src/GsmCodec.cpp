// GSM 06.10 full rate over libgsm: 160 samples to 33 bytes.
#include <gsm.h>

#include "sipengine/media/CodecRegistry.h"

namespace lumoro::media {
namespace {

// A frame is a 4-bit signature and 260 coded bits, 264 bits in all.
constexpr size_t kGsmFrameBytes = 33;
constexpr unsigned kGsmSamples = 160;

class GsmCodec : public AudioCodec {
public:
    ~GsmCodec() override { close(); }
    int open(const CodecParams&) override
    {
        close();
        // Each direction gets its own state, because libgsm carries filter history from frame to
        // frame and mixing the two would spoil both signals.
        encoder_ = gsm_create();
        decoder_ = gsm_create();
        return encoder_ && decoder_ ? kSuccess : kCodecFailed;
    }
    int close() override
    {
        // Tests each handle by itself, so a half-finished open() is cleaned up and a second
        // close() does nothing.
        if (encoder_) gsm_destroy(encoder_);
        if (decoder_) gsm_destroy(decoder_);
        encoder_ = decoder_ = nullptr;
        return kSuccess;
    }
    unsigned samplesPerFrame() const override { return kGsmSamples; }

    int encode(const AudioFrame& pcm, size_t maxBytes, AudioFrame& out) override
    {
        if (!encoder_) return kInvalidOperation;
        // The encoder reads exactly 160 samples, so fewer than 320 bytes would make it read past
        // the buffer. Anything beyond them is ignored.
        if (pcm.bytes.size() < kGsmSamples * 2) return kCodecPcmTooShort;
        if (maxBytes < kGsmFrameBytes) return kTooSmall;
        out.bytes.resize(kGsmFrameBytes);
        // The cast is there because libgsm takes its input through a non-const pointer.
        gsm_encode(encoder_, reinterpret_cast<gsm_signal*>(const_cast<uint8_t*>(pcm.bytes.data())), out.bytes.data());
        out.type = FrameType::Audio;
        out.timestamp = pcm.timestamp;
        return kSuccess;
    }

    int decode(const AudioFrame& in, size_t maxBytes, AudioFrame& pcm) override
    {
        if (!decoder_) return kInvalidOperation;
        // Keeps gsm_decode() from reading past a short payload; bytes after the first 33 are not
        // looked at.
        if (in.bytes.size() < kGsmFrameBytes) return kCodecBadBitstream;
        if (maxBytes < kGsmSamples * 2) return kTooSmall;
        pcm.bytes.resize(kGsmSamples * 2);
        // libgsm reports a frame without the GSM signature as an error. The output was already
        // sized, so it is emptied and marked None to keep a caller from playing it.
        if (gsm_decode(decoder_, const_cast<gsm_byte*>(in.bytes.data()), reinterpret_cast<gsm_signal*>(pcm.bytes.data())) < 0) {
            pcm.bytes.clear();
            pcm.type = FrameType::None;
            return kCodecBadBitstream;
        }
        pcm.type = FrameType::Audio;
        pcm.timestamp = in.timestamp;
        return kSuccess;
    }

private:
    gsm encoder_ = nullptr;
    gsm decoder_ = nullptr;
};

class GsmFactory : public CodecFactory {
public:
    int testAlloc(const CodecInfo& info) const override
    {
        return equalsIgnoreCase(info.encodingName, "GSM") && info.clockRate == 8000 ? kSuccess : kCodecUnsupported;
    }
    CodecParams defaultParams(const CodecInfo& info) const override
    {
        CodecParams params;
        params.info = info;
        // 33 bytes are 264 bits, and 50 frames a second make 13200 bit/s.
        params.avgBitrate = params.maxBitrate = 13200;
        params.plc = false;
        return params;
    }
    std::vector<CodecInfo> enumerate() const override { return {{"GSM", 8000, 1, 3}}; }
    std::unique_ptr<AudioCodec> allocate(const CodecInfo& info) override
    {
        if (testAlloc(info) != kSuccess) return nullptr;
        return std::make_unique<GsmCodec>();
    }
};

}  // namespace

std::shared_ptr<CodecFactory> makeGsmFactory() { return std::make_shared<GsmFactory>(); }

}  // namespace lumoro::media
