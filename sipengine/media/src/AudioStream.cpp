#include "sipengine/media/AudioStream.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/Log.h"
#include "sipengine/media/AudioStreamControls.h"

namespace lumoro::media {
namespace {

constexpr size_t kMaxEncodedBytes = 1500;
constexpr size_t kMaxPcmBytes = 5760 * 2;
constexpr unsigned kDtmfFrames = 5;       // 100 ms per digit
constexpr unsigned kDtmfEndPackets = 3;   // the end packet goes out three times
constexpr unsigned kConcealFadeFrames = 5;

const char* const kDtmfDigits = "0123456789*#ABCD";

int dtmfCode(char digit)
{
    const char* at = std::strchr(kDtmfDigits, std::toupper(static_cast<unsigned char>(digit)));
    return digit && at ? static_cast<int>(at - kDtmfDigits) : -1;
}

}  // namespace

std::shared_ptr<AudioStream> AudioStream::create(const CodecRegistry& registry, unsigned bridgeRate, AudioStreamConfig config,
                                                 std::shared_ptr<RtpSession> rtp, std::string& error)
{
    if (!rtp) {
        error = "no RTP session";
        return nullptr;
    }
    std::shared_ptr<AudioStream> stream(new AudioStream());
    CodecParams params = registry.defaultParams(config.codec);
    params.info.payloadType = config.codec.payloadType;
    params.encoderFmtp = config.remoteFmtp;
    params.plc = config.plc;
    int status = kSuccess;
    stream->encoder_ = registry.create(config.codec, &status);
    stream->decoder_ = registry.create(config.codec, &status);
    if (!stream->encoder_ || !stream->decoder_) {
        error = "no codec for " + config.codec.encodingName + "/" + std::to_string(config.codec.clockRate);
        return nullptr;
    }
    if ((status = stream->encoder_->open(params)) != kSuccess || (status = stream->decoder_->open(params)) != kSuccess) {
        error = "codec " + config.codec.encodingName + " failed to open (" + std::to_string(status) + ")";
        return nullptr;
    }
    stream->config_ = std::move(config);
    stream->bridgeRate_ = bridgeRate;
    stream->rtp_ = std::move(rtp);
    stream->toCodec_ = std::make_unique<Resampler>(bridgeRate, stream->encoder_->pcmRate());
    stream->toBridge_ = std::make_unique<Resampler>(stream->decoder_->pcmRate(), bridgeRate);
    stream->jitter_ = std::make_unique<JitterBuffer>(stream->config_.jitter);
    stream->sending_ = stream->config_.send;
    stream->receiving_ = stream->config_.receive;
    stream->rtp_->setClockRate(stream->config_.codec.clockRate == 8000 && stream->encoder_->pcmRate() == 16000
                                   ? 8000
                                   : stream->encoder_->rtpTimestampStep() * 50);
    std::weak_ptr<AudioStream> weak = stream;
    stream->rtp_->setPacketHandler([weak](const RtpPacket& packet) {
        if (auto self = weak.lock()) self->onPacket(packet);
    });
    return stream;
}

// The session's packet handler holds only a weak reference, and a newer
// stream may already have replaced it, so it is left alone here.
AudioStream::~AudioStream()
{
    if (rtp_ && rtp_->stats().expected > 0) setLastCallAverageLoss(rtp_->stats().averageLossPercent);
}

int AudioStream::sendEncodedFrame(const std::vector<uint8_t>& encoded)
{
    std::lock_guard lock(encodeMutex_);
    const unsigned step = encoder_->rtpTimestampStep();
    if (encoded.empty()) {
        if (secondaryTalking_) LUM_LOG_RAW(plat::log::Level::Trace, "Starting silence");
        secondaryTalking_ = false;
        timestamp_ += step;
        return kSuccess;
    }
    const bool marker = !secondaryTalking_;
    if (marker) LUM_LOG_RAW(plat::log::Level::Trace, "Start talksprut..");
    secondaryTalking_ = true;
    static std::atomic<unsigned> failures{0};
    if (!rtp_->send(static_cast<uint8_t>(config_.codec.payloadType), marker, timestamp_, encoded)) {
        // Logged once every 20 failures so a dead path does not flood the log.
        if (failures.fetch_add(1) % 20 == 19) {
            LUM_LOG_RAW(plat::log::Level::Debug, "Error sending RTP123, size: %d", static_cast<int>(encoded.size()));
        }
        return kInvalidOperation;
    }
    ++secondarySent_;
    timestamp_ += step;
    return kSuccess;
}

void AudioStream::sendApplicationPcm(const uint8_t* bytes, size_t size)
{
    const size_t frameBytes = static_cast<size_t>(bridgeRate_ / 50) * 2;
    PcmBuffer frame(bridgeRate_ / 50, 0);
    std::memcpy(frame.data(), bytes, std::min(size, frameBytes) & ~size_t(1));
    putFrame(frame);
}

void AudioStream::setDataHooks(DataHook capture, DataHook playback)
{
    std::lock_guard lock(encodeMutex_);
    captureHook_ = std::move(capture);
    playbackHook_ = std::move(playback);
}

void AudioStream::setDirection(bool send, bool receive)
{
    sending_ = send;
    receiving_ = receive;
    if (!receive) jitter_->reset();
}

void AudioStream::onPacket(const RtpPacket& packet)
{
    if (!receiving_) return;
    if (config_.dtmfPayloadType >= 0 && packet.payloadType == config_.dtmfPayloadType) {
        onDtmfPacket(packet);
        return;
    }
    if (packet.payloadType != config_.codec.payloadType) return;
    std::vector<AudioFrame> frames;
    {
        std::lock_guard lock(decodeMutex_);
        if (decoder_->parse(packet.payload, packet.timestamp, 16, frames) != kSuccess) {
            ++decodeErrors_;
            return;
        }
        for (auto& frame : frames) jitter_->put(decoder_->frameIndexOf(frame), std::move(frame));
    }
}

void AudioStream::onDtmfPacket(const RtpPacket& packet)
{
    if (packet.payload.size() < 4) return;
    const uint8_t code = packet.payload[0];
    const bool end = packet.payload[1] & 0x80;
    std::function<void(char)> handler;
    {
        std::lock_guard lock(dtmfMutex_);
        // One digit per event start timestamp, however often it is repeated.
        if (!end || code >= 16 || (haveDtmfTimestamp_ && packet.timestamp == lastDtmfTimestamp_)) return;
        haveDtmfTimestamp_ = true;
        lastDtmfTimestamp_ = packet.timestamp;
        handler = dtmfHandler_;
    }
    if (handler) handler(kDtmfDigits[code]);
}

void AudioStream::conceal(PcmBuffer& frame)
{
    ++framesConcealed_;
    if (!config_.plc || lastGood_.empty()) {
        frame.assign(bridgeRate_ / 50, 0);
        return;
    }
    {
        std::lock_guard lock(decodeMutex_);
        AudioFrame recovered;
        if (decoder_->recover(kMaxPcmBytes, recovered) == kSuccess && recovered.type == FrameType::Audio) {
            const auto* samples = reinterpret_cast<const int16_t*>(recovered.bytes.data());
            frame = toBridge_->process(samples, recovered.bytes.size() / 2);
            frame.resize(bridgeRate_ / 50, 0);
            return;
        }
    }
    // Codecs without their own concealment: repeat the last good frame,
    // fading out over a few frames so a long gap goes quiet.
    ++concealedRun_;
    const float gain = concealedRun_ >= kConcealFadeFrames ? 0.0f : 1.0f - static_cast<float>(concealedRun_) / kConcealFadeFrames;
    frame = lastGood_;
    for (auto& s : frame) s = static_cast<int16_t>(s * gain);
}

bool AudioStream::getFrame(PcmBuffer& frame)
{
    const size_t samples = bridgeRate_ / 50;
    AudioFrame encoded;
    const JitterResult result = jitter_->get(encoded);
    if (result == JitterResult::Buffering) {
        lastJitterType_ = FrameType::None;
        frame.assign(samples, 0);
        return false;
    }
    if (result == JitterResult::Lost) {
        lastJitterType_ = FrameType::None;
        conceal(frame);
        return true;
    }
    lastJitterType_ = FrameType::Audio;
    AudioFrame pcm;
    int status;
    {
        std::lock_guard lock(decodeMutex_);
        status = decoder_->decode(encoded, kMaxPcmBytes, pcm);
    }
    if (status != kSuccess || pcm.type != FrameType::Audio) {
        ++decodeErrors_;
        conceal(frame);
        return true;
    }
    frame = toBridge_->process(reinterpret_cast<const int16_t*>(pcm.bytes.data()), pcm.bytes.size() / 2);
    frame.resize(samples, 0);
    lastGood_ = frame;
    concealedRun_ = 0;
    ++framesPlayed_;
    return true;
}

bool AudioStream::sendPendingDtmf()
{
    std::lock_guard lock(dtmfMutex_);
    if (!dtmfActive_ && !dtmfQueue_.empty()) {
        dtmfActive_ = DtmfEvent{dtmfQueue_.front(), timestamp_, 0, 0};
        dtmfQueue_.pop_front();
    }
    if (!dtmfActive_) return false;
    DtmfEvent& event = *dtmfActive_;
    const unsigned step = encoder_->rtpTimestampStep();
    ++event.sentFrames;
    const bool end = event.sentFrames > kDtmfFrames;
    const unsigned duration = std::min(event.sentFrames, kDtmfFrames) * step;
    std::vector<uint8_t> payload = {event.code, static_cast<uint8_t>((end ? 0x80 : 0) | 10),
                                    static_cast<uint8_t>(duration >> 8), static_cast<uint8_t>(duration)};
    rtp_->send(static_cast<uint8_t>(config_.dtmfPayloadType), event.sentFrames == 1, event.startTimestamp, payload);
    if (end && ++event.endPackets >= kDtmfEndPackets) dtmfActive_.reset();
    return true;
}

void AudioStream::putFrame(const PcmBuffer& frame)
{
    std::lock_guard lock(encodeMutex_);
    const unsigned step = encoder_->rtpTimestampStep();
    if (!sending_) {
        timestamp_ += step;
        return;
    }
    if (config_.dtmfPayloadType >= 0 && sendPendingDtmf()) {
        timestamp_ += step;
        return;
    }
    AudioFrame pcm;
    pcm.type = FrameType::Audio;
    const PcmBuffer converted = toCodec_->process(frame.data(), frame.size());
    pcm.bytes.assign(reinterpret_cast<const uint8_t*>(converted.data()),
                     reinterpret_cast<const uint8_t*>(converted.data()) + converted.size() * 2);
    pcm.timestamp = timestamp_;
    AudioFrame encoded;
    const int status = encoder_->encode(pcm, kMaxEncodedBytes, encoded);
    if (status == kSuccess && !encoded.bytes.empty()) {
        rtp_->send(static_cast<uint8_t>(config_.codec.payloadType), firstPacket_, timestamp_, encoded.bytes);
        firstPacket_ = false;
    }
    timestamp_ += step;
}

bool AudioStream::sendDtmf(const std::string& digits)
{
    if (config_.dtmfPayloadType < 0) return false;
    std::vector<uint8_t> codes;
    for (char digit : digits) {
        const int code = dtmfCode(digit);
        if (code < 0) return false;
        codes.push_back(static_cast<uint8_t>(code));
    }
    std::lock_guard lock(dtmfMutex_);
    dtmfQueue_.insert(dtmfQueue_.end(), codes.begin(), codes.end());
    return true;
}

void AudioStream::setDtmfHandler(std::function<void(char)> handler)
{
    std::lock_guard lock(dtmfMutex_);
    dtmfHandler_ = std::move(handler);
}

AudioStreamStats AudioStream::stats() const
{
    return {rtp_->stats(), jitter_->stats(), framesPlayed_, framesConcealed_, decodeErrors_};
}

}  // namespace lumoro::media
