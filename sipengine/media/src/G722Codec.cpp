// G.722 over spandsp. SDP says 8000 Hz (a historic mistake kept by every
// implementation) while the audio is sampled at 16 kHz: 320 samples → 160 bytes.
#include <spandsp.h>

#include "sipengine/media/CodecRegistry.h"

namespace lumoro::media {
namespace {

// At 16 kHz these 320 samples last 20 ms.
constexpr unsigned kG722Samples = 320;

class G722Codec : public AudioCodec {
public:
    ~G722Codec() override { close(); }
    int open(const CodecParams&) override
    {
        // Frees the states of an earlier open(), which the two assignments below would otherwise
        // leak.
        close();
        encoder_ = g722_encode_init(nullptr, 64000, 0);
        decoder_ = g722_decode_init(nullptr, 64000, 0);
        // If just one of the two states could be created, it stays held until close() or the
        // destructor frees it.
        return encoder_ && decoder_ ? kSuccess : kCodecFailed;
    }
    int close() override
    {
        if (encoder_) g722_encode_free(encoder_);
        if (decoder_) g722_decode_free(decoder_);
        encoder_ = nullptr;
        decoder_ = nullptr;
        return kSuccess;
    }
    unsigned samplesPerFrame() const override { return kG722Samples; }
    // RTP timestamps follow the 8000 Hz SDP clock, not the sampling rate, so a frame of 320
    // samples moves them on by 160.
    unsigned rtpTimestampStep() const override { return kG722Samples / 2; }

    int encode(const AudioFrame& pcm, size_t maxBytes, AudioFrame& out) override
    {
        if (!encoder_) return kInvalidOperation;
        const int samples = static_cast<int>(pcm.bytes.size() / 2);
        // At 64 kbit/s two samples share one byte, so 320 samples (640 bytes of PCM) need room for
        // 160 bytes.
        if (maxBytes < static_cast<size_t>(samples) / 2) return kTooSmall;
        out.bytes.resize(samples / 2 + 1);
        const int written = g722_encode(encoder_, out.bytes.data(), reinterpret_cast<const int16_t*>(pcm.bytes.data()), samples);
        // The buffer was sized one byte over; this trims it to what the encoder wrote.
        out.bytes.resize(written);
        out.type = FrameType::Audio;
        out.timestamp = pcm.timestamp;
        return kSuccess;
    }

    int decode(const AudioFrame& in, size_t maxBytes, AudioFrame& pcm) override
    {
        if (!decoder_) return kInvalidOperation;
        // Each coded byte yields two 16-bit samples, four bytes of PCM: 160 bytes in, 640 out.
        if (maxBytes < in.bytes.size() * 4) return kTooSmall;
        pcm.bytes.resize(in.bytes.size() * 4);
        const int samples = g722_decode(decoder_, reinterpret_cast<int16_t*>(pcm.bytes.data()), in.bytes.data(),
                                        static_cast<int>(in.bytes.size()));
        // The decoder returns a count of samples, hence the doubling to get bytes.
        pcm.bytes.resize(samples * 2);
        pcm.type = FrameType::Audio;
        pcm.timestamp = in.timestamp;
        return kSuccess;
    }

private:
    g722_encode_state_t* encoder_ = nullptr;
    g722_decode_state_t* decoder_ = nullptr;
};

class G722Factory : public CodecFactory {
public:
    int testAlloc(const CodecInfo& info) const override
    {
        // Compares with the SDP clock, so an entry that gives the real 16000 Hz is refused.
        return equalsIgnoreCase(info.encodingName, "G722") && info.clockRate == 8000 ? kSuccess : kCodecUnsupported;
    }
    CodecParams defaultParams(const CodecInfo& info) const override
    {
        CodecParams params;
        params.info = info;
        params.avgBitrate = params.maxBitrate = 64000;
        params.plc = false;
        return params;
    }
    std::vector<CodecInfo> enumerate() const override { return {{"G722", 8000, 1, 9}}; }
    std::unique_ptr<AudioCodec> allocate(const CodecInfo& info) override
    {
        // The codec is handed out unopened: encode() and decode() return kInvalidOperation until
        // open() has succeeded.
        if (testAlloc(info) != kSuccess) return nullptr;
        return std::make_unique<G722Codec>();
    }
};

}  // namespace

std::shared_ptr<CodecFactory> makeG722Factory() { return std::make_shared<G722Factory>(); }

}  // namespace lumoro::media
