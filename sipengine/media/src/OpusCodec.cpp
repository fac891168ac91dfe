/*
 * Encodes and decodes Opus through libopus, one encoder and one decoder per codec object. parse()
 * turns an RTP payload into one entry per Opus frame, each tagged with a packet key and its index.
 * decode() uses that tag to decode the packet once and cut the later frames from the kept result,
 * while recover() fills in for lost audio. The factory offers a mono codec at a clock rate shared
 * by the whole process.
 */
#include "sipengine/media/OpusCodec.h"

#include <opus/opus.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/core/Log.h"

namespace lumoro::media {
namespace {

using plat::log::Level;

constexpr int kDecodeBufferSamples = 5760;  // 120 ms at 48 kHz, mono
// Zero means not set yet; internalClockRate() then reports 48000.
std::atomic<unsigned> gInternalClockRate{0};
std::atomic<uint32_t> gPacketCounter{0};

// Only the exact text "1" counts as on; "true" or "01" is off.
bool truthy(const std::string& value) { return value == "1"; }

// The comma expressions set the name and return the constant together. Each limit belongs to the
// lower band: 16000 is wideband, 16001 superwideband. Above 48000 the result is 0 and the name is
// left untouched, so the caller must test the result first.
int bandwidthForPlaybackRate(long rate, const char** name)
{
    if (rate <= 8000) return *name = "OPUS_BANDWIDTH_NARROWBAND", OPUS_BANDWIDTH_NARROWBAND;
    if (rate <= 12000) return *name = "OPUS_BANDWIDTH_MEDIUMBAND", OPUS_BANDWIDTH_MEDIUMBAND;
    if (rate <= 16000) return *name = "OPUS_BANDWIDTH_WIDEBAND", OPUS_BANDWIDTH_WIDEBAND;
    if (rate <= 24000) return *name = "OPUS_BANDWIDTH_SUPERWIDEBAND", OPUS_BANDWIDTH_SUPERWIDEBAND;
    if (rate <= 48000) return *name = "OPUS_BANDWIDTH_FULLBAND", OPUS_BANDWIDTH_FULLBAND;
    return 0;
}

// Text that is no number, or one too large for a long, gives -1, which both callers reject.
// Trailing text is tolerated: "24000x" reads as 24000.
long toNumber(const std::string& text)
{
    try {
        return std::stol(text);
    } catch (...) {
        return -1;
    }
}

}  // namespace

int opusErrorToStatus(int opusError)
{
    switch (opusError) {
    case OPUS_BAD_ARG: return kInvalidArgument;
    case OPUS_BUFFER_TOO_SMALL: return kCodecPcmTooShort;
    case OPUS_INTERNAL_ERROR: return kCodecFailed;
    case OPUS_INVALID_PACKET: return kCodecBadBitstream;
    case OPUS_UNIMPLEMENTED: return kNotSupported;
    case OPUS_INVALID_STATE: return kInvalidOperation;
    case OPUS_ALLOC_FAIL: return kCodecFailed;
    default: return kMediaError;
    }
}

OpusCodec::OpusCodec() = default;

OpusCodec::~OpusCodec()
{
    close();
}

int OpusCodec::open(const CodecParams& params)
{
    close();
    LUM_LOG_RAW(Level::Debug, "Clock rate is %d ", static_cast<int>(params.info.clockRate));
    clockRate_ = params.info.clockRate;
    // A channel count of 0 is taken as mono.
    const int channels = static_cast<int>(std::max(1u, params.info.channels));
    int error = OPUS_OK;
    encoder_ = opus_encoder_create(static_cast<opus_int32>(clockRate_), channels, OPUS_APPLICATION_VOIP, &error);
    if (!encoder_ || error != OPUS_OK) {
        LUM_LOG_RAW(Level::Error, "Unable to init encoder : %d", error);
        encoder_ = nullptr;
        return kInvalidArgument;
    }
    opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(2));
    opus_encoder_ctl(encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    // Names are compared without regard to case, and unknown ones are skipped. Only encoderFmtp is
    // read here; decoderFmtp has no effect on the encoder.
    for (const auto& [name, value] : params.encoderFmtp) {
        if (equalsIgnoreCase(name, "useinbandfec")) {
            LUM_LOG_RAW(Level::Debug, "opus_codec_open, STR_FMTP_USE_INBAND_FEC: %d", truthy(value) ? 1 : 0);
            opus_encoder_ctl(encoder_, OPUS_SET_INBAND_FEC(truthy(value) ? 1 : 0));
        } else if (equalsIgnoreCase(name, "maxaveragebitrate")) {
            const long rate = toNumber(value);
            // These are the limits libopus accepts; a rate outside them is ignored and the encoder
            // keeps its own choice.
            if (rate >= 6000 && rate <= 510000) {
                LUM_LOG_RAW(Level::Debug, "opus_codec_open, OPUS_SET_BITRATE: %ld", rate);
                opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(static_cast<opus_int32>(rate)));
            }
        } else if (equalsIgnoreCase(name, "maxplaybackrate")) {
            const char* bandName = nullptr;
            const long rate = toNumber(value);
            if (rate < 0) continue;
            if (const int band = bandwidthForPlaybackRate(rate, &bandName)) {
                LUM_LOG_RAW(Level::Debug, "opus_codec_open, %s: %ld", bandName, rate);
                opus_encoder_ctl(encoder_, OPUS_SET_MAX_BANDWIDTH(band));
            }
        } else if (equalsIgnoreCase(name, "usedtx")) {
            opus_encoder_ctl(encoder_, OPUS_SET_DTX(truthy(value) ? 1 : 0));
        }
    }
    // Loss resilience is always wanted on our calls, whatever the peer asked.
    opus_encoder_ctl(encoder_, OPUS_SET_INBAND_FEC(1));
    // libopus spends bits on in-band FEC only if it expects loss, so the FEC switch alone would
    // add no redundancy.
    opus_encoder_ctl(encoder_, OPUS_SET_PACKET_LOSS_PERC(30));
    encoderReady_ = true;

    // 16-bit PCM gives 2. The lower bound keeps the divisions in encode() and recover() from
    // dividing by zero.
    bytesPerSample_ = std::max(1u, params.pcmBits / 8);
    decodeBuffer_.assign(kDecodeBufferSamples, 0);
    // Forgets the last packet of an earlier stream, so decode() cannot hand out its samples after
    // a reopen.
    decodedBytes_ = 0;
    cachedPacketKey_ = 0;
    decoder_ = opus_decoder_create(static_cast<opus_int32>(clockRate_), channels, &error);
    if (!decoder_ || error != OPUS_OK) {
        LUM_LOG_RAW(Level::Error, "Unable to init decoder : %d", error);
        decoder_ = nullptr;
        return kInvalidArgument;
    }
    decoderReady_ = true;
    return kSuccess;
}

int OpusCodec::close()
{
    if (encoderReady_ || decoderReady_) LUM_LOG_RAW(Level::Trace, "OPUS codec closed");
    encoderReady_ = decoderReady_ = false;
    // Goes by the pointers, not the ready flags, so an encoder left by an open() whose decoder
    // failed is freed too.
    if (encoder_) opus_encoder_destroy(encoder_);
    if (decoder_) opus_decoder_destroy(decoder_);
    encoder_ = nullptr;
    decoder_ = nullptr;
    return kSuccess;
}

// Splits a payload into at most capacity frames; further ones are dropped. An empty or unreadable
// payload leaves the list empty.
int OpusCodec::parse(const std::vector<uint8_t>& payload, uint32_t rtpTimestamp, size_t capacity,
                     std::vector<AudioFrame>& frames)
{
    frames.clear();
    if (payload.empty()) return kCodecBadBitstream;
    int count = opus_packet_get_nb_frames(payload.data(), static_cast<opus_int32>(payload.size()));
    if (count < 0) {
        // A packet libopus cannot read is not split into frames; the stream
        // conceals the gap instead.
        LUM_LOG_RAW(Level::Warn, "opus_codec_parse, invalid packet (err=%d)", count);
        return kCodecBadBitstream;
    }
    if (count == 0) {
        LUM_LOG_RAW(Level::Debug, "opus_codec_parse, frame count=0\xEF\xBC\x8C reset to 1");
        count = 1;
    }
    const int samplesPerFrame = opus_packet_get_samples_per_frame(payload.data(), static_cast<opus_int32>(clockRate_));
    // The key names the packet: a running packet number stands where an
    // address would, so a reused receive buffer cannot alias two packets.
    const uint32_t packetNumber = gPacketCounter.fetch_add(1) & 0xff;
    // Timestamp bits fill the top half, the packet number the next byte, and the frame index the
    // lowest byte. Timestamp 0x12345, packet 7, frame 2 gives 0x23450702.
    const uint32_t key = ((rtpTimestamp & 0xffffu) << 16) | (packetNumber << 8);
    // Opus RTP timestamps run at 48 kHz whatever the codec rate, so they are rescaled: 96000
    // becomes 32000 at 16 kHz. The 64-bit product cannot overflow.
    const uint64_t base = static_cast<uint64_t>(rtpTimestamp) * clockRate_ / 48000;
    for (int i = 0; i < count && frames.size() < capacity; ++i) {
        AudioFrame frame;
        frame.type = FrameType::Audio;
        // Every entry carries the whole packet, since libopus decodes packets, not single frames.
        // Whichever entry reaches decode() first can supply the rest.
        frame.bytes = payload;
        frame.bitInfo = key | static_cast<uint32_t>(i);
        frame.timestamp = base + static_cast<uint64_t>(i) * samplesPerFrame;
        frames.push_back(std::move(frame));
    }
    return kSuccess;
}

int OpusCodec::encode(const AudioFrame& pcm, size_t maxBytes, AudioFrame& out)
{
    if (!encoderReady_ || pcm.bytes.empty() || maxBytes == 0) return kInvalidArgument;
    // With 16-bit PCM, 640 bytes are 320 samples, 20 ms at 16 kHz. libopus takes only certain
    // frame lengths; others fail and come back as kInvalidArgument.
    const int samples = static_cast<int>(pcm.bytes.size() / bytesPerSample_);
    out.bytes.resize(maxBytes);
    const opus_int32 result = opus_encode(encoder_, reinterpret_cast<const opus_int16*>(pcm.bytes.data()), samples,
                                          out.bytes.data(), static_cast<opus_int32>(maxBytes));
    if (result < 0) {
        LUM_LOG_RAW(Level::Error, "Impossible to encode packet %d", result);
        out.bytes.clear();
        out.type = FrameType::None;
        return opusErrorToStatus(result);
    }
    out.bytes.resize(result);
    out.type = FrameType::Audio;
    out.timestamp = pcm.timestamp;
    return kSuccess;
}

int OpusCodec::decode(const AudioFrame& in, size_t maxBytes, AudioFrame& pcm)
{
    if (!decoderReady_ || maxBytes == 0) return kInvalidArgument;
    // Decoding a packet again for each of its frames would advance the decoder's history several
    // times. A bitInfo of 0 never matches, so such a frame is always decoded afresh.
    const bool cached = in.bitInfo != 0 && (in.bitInfo & 0xffffff00u) == cachedPacketKey_ && decodedBytes_ > 0;
    if (!cached) {
        cachedPacketKey_ = in.bitInfo & 0xffffff00u;
        // An empty payload leaves 0 here, and the call then ends in kCodecFailed.
        cachedSamplesPerFrame_ = in.bytes.empty()
                                     ? 0
                                     : opus_packet_get_samples_per_frame(in.bytes.data(), static_cast<opus_int32>(clockRate_));
        const int decoded = opus_decode(decoder_, in.bytes.data(), static_cast<opus_int32>(in.bytes.size()),
                                        decodeBuffer_.data(), static_cast<int>(decodeBuffer_.size()), 0);
        ++packetDecodes_;
        if (decoded <= 0) {
            LUM_LOG_RAW(Level::Info, "Failed to decode frame (err=%d)", decoded);
            decodedBytes_ = 0;
            // Together with the cleared byte count this keeps the packet's other frames from being
            // cut out of a failed decode.
            cachedPacketKey_ = 0;
            pcm.bytes.clear();
            pcm.type = FrameType::None;
            return kCodecFailed;
        }
        decodedBytes_ = static_cast<int64_t>(decoded) * bytesPerSample_;
    }
    const size_t frameBytes = static_cast<size_t>(bytesPerSample_) * cachedSamplesPerFrame_;
    // The decoded packet stays cached, so a retry with a larger limit can take the frame without
    // decoding again, provided its bitInfo is not 0.
    if (maxBytes < frameBytes) return kTooSmall;
    // For 20 ms frames at 16 kHz each slice is 640 bytes, so frame 2 starts at byte 1280 and ends
    // at 1920, exactly the length of a 60 ms packet.
    const size_t offset = static_cast<size_t>(in.bitInfo & 15u) * frameBytes;
    if (frameBytes == 0 || offset + frameBytes > static_cast<size_t>(decodedBytes_)) {
        // A frame index beyond what the packet held: never read past the buffer.
        pcm.bytes.clear();
        pcm.type = FrameType::None;
        return kCodecFailed;
    }
    const auto* start = reinterpret_cast<const uint8_t*>(decodeBuffer_.data()) + offset;
    pcm.bytes.assign(start, start + frameBytes);
    pcm.type = FrameType::Audio;
    pcm.timestamp = in.timestamp;
    return kSuccess;
}

// Conceals a gap. The length asked for follows maxBytes, up to the decode buffer's size: 640 bytes
// ask for 320 samples. The timestamp is left for the caller to set.
int OpusCodec::recover(size_t maxBytes, AudioFrame& pcm)
{
    if (!decoderReady_) return kInvalidArgument;
    const int wanted = static_cast<int>(std::min<size_t>(maxBytes / bytesPerSample_, decodeBuffer_.size()));
    // A separate buffer, so frames of the last packet still waiting in decodeBuffer_ are not
    // overwritten.
    std::vector<int16_t> samples(wanted);
    // A null packet of length 0 asks libopus to continue the signal from its history.
    const int count = opus_decode(decoder_, nullptr, 0, samples.data(), wanted, 0);
    if (count < 0) {
        LUM_LOG_RAW(Level::Error, "Failed to recover opus frame %d", count);
        return kInvalidArgument;
    }
    if (count == 0) {
        pcm.bytes.clear();
        pcm.type = FrameType::None;
        return kSuccess;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    pcm.bytes.assign(bytes, bytes + static_cast<size_t>(count) * bytesPerSample_);
    pcm.type = FrameType::Audio;
    return kSuccess;
}

// Asks the encoder itself, so the values are those in force after open() applied its own
// overrides. Without an encoder the defaults are returned.
OpusEncoderSettings OpusCodec::encoderSettings() const
{
    OpusEncoderSettings settings;
    if (!encoder_) return settings;
    opus_int32 value = 0;
    opus_encoder_ctl(encoder_, OPUS_GET_INBAND_FEC(&value));
    settings.inbandFec = value != 0;
    opus_encoder_ctl(encoder_, OPUS_GET_PACKET_LOSS_PERC(&value));
    settings.packetLossPercent = value;
    opus_encoder_ctl(encoder_, OPUS_GET_BITRATE(&value));
    settings.bitrate = value;
    opus_encoder_ctl(encoder_, OPUS_GET_MAX_BANDWIDTH(&value));
    settings.maxBandwidth = value;
    opus_encoder_ctl(encoder_, OPUS_GET_DTX(&value));
    settings.dtx = value != 0;
    opus_encoder_ctl(encoder_, OPUS_GET_COMPLEXITY(&value));
    settings.complexity = value;
    return settings;
}

// Affects later enumerate() and defaultParams() calls; a codec already open keeps its rate.
// Setting 0 brings back the default of 48000.
void OpusCodecFactory::setInternalClockRate(unsigned rate) { gInternalClockRate = rate; }

unsigned OpusCodecFactory::internalClockRate()
{
    // Read once, so the test and the returned value agree even if another thread changes the rate.
    const unsigned rate = gInternalClockRate;
    return rate ? rate : 48000;
}

int OpusCodecFactory::testAlloc(const CodecInfo& info) const
{
    if (!equalsIgnoreCase(info.encodingName, "opus")) return kCodecUnsupported;
    // The five sampling rates libopus can run at.
    switch (info.clockRate) {
    case 8000:
    case 12000:
    case 16000:
    case 24000:
    case 48000: return kSuccess;
    default: return kCodecUnsupported;
    }
}

CodecParams OpusCodecFactory::defaultParams(const CodecInfo& info) const
{
    CodecParams params;
    // The caller's info is not used: the result is mono at the internal clock rate.
    params.info = {"opus", internalClockRate(), 1, kOpusPayloadType};
    params.avgBitrate = 24000;
    params.maxBitrate = 32000;
    params.frameMs = 20;
    params.pcmBits = 16;
    params.framesPerPacket = 1;
    params.vad = false;
    params.plc = true;
    params.decoderFmtp.emplace_back("useinbandfec", params.plc ? "1" : "0");
    LUM_LOG_RAW(Level::Debug, "Init opus param useinbandfec: %d", params.plc ? 1 : 0);
    if (params.vad) params.decoderFmtp.emplace_back("usedtx", "1");
    if (params.info.channels == 2) params.decoderFmtp.emplace_back("stereo", "1");
    // Left out at 48000, which is what the format assumes without it; at 16000 it reads "16000".
    if (params.info.clockRate < 48000) params.decoderFmtp.emplace_back("maxplaybackrate", std::to_string(params.info.clockRate));
    return params;
}

std::vector<CodecInfo> OpusCodecFactory::enumerate() const
{
    LUM_LOG_RAW(Level::Debug, "opus enum codecs");
    return {{"opus", internalClockRate(), 1, kOpusPayloadType}};
}

std::unique_ptr<AudioCodec> OpusCodecFactory::allocate(const CodecInfo& info)
{
    // The new codec still needs open(); until then encode(), decode() and recover() return
    // kInvalidArgument.
    if (testAlloc(info) != kSuccess) return nullptr;
    return std::make_unique<OpusCodec>();
}

std::shared_ptr<CodecFactory> makeOpusFactory()
{
    // A rate set before the factory is made is kept; only an unset one becomes 48000.
    if (gInternalClockRate == 0) gInternalClockRate = 48000;
    LUM_LOG_RAW(Level::Trace, "Init opus");
    auto factory = std::make_shared<OpusCodecFactory>();
    LUM_LOG_RAW(Level::Debug, "Init opus > DONE");
    return factory;
}

}  // namespace lumoro::media
