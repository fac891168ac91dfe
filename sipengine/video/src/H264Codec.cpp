#include "sipengine/video/H264Codec.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <mutex>

#include "platform/core/Log.h"
#include "sipengine/video/H264ParameterSets.h"
#include "sipengine/video/VideoFrame.h"

namespace lumoro::video {
namespace {

std::mutex hooksLock;
HardwareDecoderHooks installedHooks;

constexpr int kClampWidth = 1920;
constexpr int kClampHeight = 1080;
constexpr int kClampAbove = 1929;

bool mapsToI420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

// 00 00 01 27 / 00 00 01 67 / 00 00 00 01 27 / 00 00 00 01 67: a parameter set opens the picture.
int gateForm(const uint8_t* b, size_t n)
{
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 1 && (b[3] == 0x27 || b[3] == 0x67)) return b[3] == 0x27 ? 1 : 2;
    if (n >= 5 && b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 1 && (b[4] == 0x27 || b[4] == 0x67)) return 2;
    return 0;
}

}  // namespace

void setHardwareDecoderHooks(HardwareDecoderHooks hooks)
{
    std::lock_guard lock(hooksLock);
    installedHooks = std::move(hooks);
}

const HardwareDecoderHooks& hardwareDecoderHooks() { return installedHooks; }

H264Codec::H264Codec() = default;

H264Codec::~H264Codec()
{
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    avcodec_free_context(&decoder_);
}

bool H264Codec::openDecoder(int width, int height, std::string& error)
{
    quietCodecLog();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) {
        error = "no H.264 decoder";
        return false;
    }
    avcodec_free_context(&decoder_);
    decoder_ = avcodec_alloc_context3(codec);
    decoder_->thread_count = 1;
    decoder_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(decoder_, codec, nullptr) < 0) {
        avcodec_free_context(&decoder_);
        error = "cannot open the H.264 decoder";
        return false;
    }
    if (!picture_) picture_ = av_frame_alloc();
    if (!packet_) packet_ = av_packet_alloc();
    decodeWidth_ = width;
    decodeHeight_ = height;
    expectedFormat_ = AV_PIX_FMT_YUV420P;
    // A fresh decoder knows no parameter sets: the kept ones go before its first picture.
    parameterSets_.decoderNeedsSets();
    return true;
}

bool H264Codec::openEncoder(const H264EncoderSettings& settings, std::string& error)
{
    return encoder_.open(settings, error);
}

void H264Codec::setHooks(FrameHook encoded, FrameHook received)
{
    encodedHook_ = std::move(encoded);
    receivedHook_ = std::move(received);
}

void H264Codec::publish(const DecoderEvent& event)
{
    if (events_) events_(event);
}

bool H264Codec::encode(const uint8_t* i420, int64_t ptsMs, bool forceKey, std::vector<EncodedPicture>& out)
{
    const size_t before = out.size();
    const bool ok = encoder_.encode(i420, ptsMs, forceKey, out);
    if (encodedHook_) {
        for (size_t i = before; i < out.size(); ++i) encodedHook_(out[i].annexB.data(), int32_t(out[i].annexB.size()));
    }
    return ok;
}

void H264Codec::decodeSpsPps(const uint8_t* bytes, size_t length)
{
    h264_scan_t scan;
    if (!bytes || h264get_sps_and_pps(&scan, bytes, int32_t(length)) < 0) {
        LUM_LOG_DEBUG("Cann't find sps and pps , over!");
        return;
    }
    sps_.assign(bytes + scan.sps_start, bytes + scan.sps_start + scan.sps_length);
    LUM_LOG_DEBUG("decode_sps_pps, 1.0");
    LUM_LOG_DEBUG("decode_sps_pps, 1.1");
    // The payload starts after the start code and the unit header.
    const size_t header = (sps_.size() > 3 && sps_[2] == 1) ? 4 : 5;
    if (sps_.size() > header) {
        BitReader reader;
        h264_sps_t sps;
        if (reader.load(sps_.data() + header, sps_.size() - header) && h264dec_seq_parameter_set(&reader, &sps) == 0)
            LUM_LOG_DEBUG("Pic width : %d, Pic height: %d", h264_get_width(&sps), h264_get_height(&sps));
    }
    pps_.assign(bytes + scan.pps_start, bytes + scan.pps_start + scan.pps_length);
    LUM_LOG_DEBUG("decode_sps_pps, 1.2");
}

int H264Codec::decodeReassembled(const uint8_t* bytes, size_t length, int firstPacketType, DecodeOutput& out)
{
    lastUnit_ = bytes ? parameterSets_.learn({bytes, length}) : H264ParameterSetKeeper::UnitInfo{};
    unitLearnt_ = true;
    if (out.type == kFrameKeyRequired || out.type == kFrameLost) {
        const int form = bytes ? gateForm(bytes, length) : 0;
        if (form == 0 && !parameterSets_.canStartFrom(lastUnit_)) {
            unitLearnt_ = false;
            out.type = kFrameNone;
            out.size = 0;
            return kCodecInvalid;
        }
        if (form == 1) {
            LUM_LOG_DEBUG("decode_frame, is keyframe, 1.0");
            keyFrameSeen_ = true;
            const auto& hooks = hardwareDecoderHooks();
            if (!sps_.empty() && hooks.init) {
                hooks.init(decoderIndex_, int(sps_.size()), sps_.data(), int(pps_.size()), pps_.data());
                hardwareReady_ = true;
            }
        }
        // After a loss too the stream goes on from this key frame.
        LUM_LOG_DEBUG("decode_frame, is keyframe");
    }
    if (firstPacketType == kFrameHardware || firstPacketType == kFrameSenderMarked) out.type = firstPacketType;
    if (receivedHook_ && bytes) receivedHook_(bytes, int32_t(length));
    return decodeWhole(bytes, length, out);
}

int H264Codec::checkFormat(const AVFrame* picture)
{
    if (!mapsToI420(picture->format)) return kCodecNotSupported;
    const int oldW = decodeWidth_, oldH = decodeHeight_;
    LUM_LOG_DEBUG("check_decode_result, first check, old_w: %d, old_h: %d, new_w: %d, new_h: %d", oldW, oldH,
                  picture->width, picture->height);
    const bool clamped = picture->width > kClampAbove;
    const int newW = clamped ? kClampWidth : picture->width;
    const int newH = clamped ? kClampHeight : picture->height;
    expectedFormat_ = picture->format;
    decodeWidth_ = newW;
    decodeHeight_ = newH;
    const bool exceeds = picture->width > newW || picture->height > newH;
    if (exceeds || oldW == oldH || firstCheck_) {
        DecoderEvent event;
        event.kind = DecoderEvent::Kind::FormatChanged;
        event.width = newW;
        event.height = newH;
        if ((newW < oldW || newH < oldH) && oldW != 976 && oldW != 1456 && oldW != oldH) {
            LUM_LOG_DEBUG("check_decode_result, set to old size: w: %d, h: %d", oldW, oldH);
            event.width = oldW;
            event.height = oldH;
        }
        if (decoder_->framerate.num > 0) {
            event.fpsNum = decoder_->framerate.num;
            event.fpsDen = decoder_->framerate.den > 0 ? decoder_->framerate.den : 1;
        }
        if (event.fpsNum <= 29) event.fpsNum = 30;
        firstCheck_ = 0;
        publish(event);
    }
    return kCodecOk;
}

int H264Codec::decodeWhole(const uint8_t* bytes, size_t length, DecodeOutput& out)
{
    out.bitInfo = 0;
    const bool learnt = unitLearnt_;
    unitLearnt_ = false;
    if (!decoder_) return kCodecInvalidOperation;
    const auto& hooks = hardwareDecoderHooks();
    if (out.type == kFrameHardware && hardwareReady_ && hooks.decode) {
        size_t produced = 0;
        hooks.decode(decoderIndex_, bytes, int(length), out.buffer, &produced);
        out.size = 0;
        out.type = kFrameNone;
        return kCodecOk;
    }
    const std::span<const uint8_t> unit(bytes, bytes ? length : 0);
    const auto info = learnt ? lastUnit_ : parameterSets_.learn(unit);
    // The kept parameter sets go in front where the decoder needs them.
    const auto feed = parameterSets_.prepare(unit, info);
    // The decoder reads past the end in steps: the input is copied with zero padding.
    input_.assign(feed.begin(), feed.end());
    input_.resize(feed.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet_->data = input_.data();
    packet_->size = int(feed.size());
    packet_->pts = out.timestamp;
    int status = avcodec_send_packet(decoder_, packet_);
    if (status == 0) {
        status = avcodec_receive_frame(decoder_, picture_);
        if (status == AVERROR(EAGAIN)) return kCodecOk;  // no picture yet
    }
    if (status < 0) {
        parameterSets_.decoderNeedsSets();
        out.type = kFrameNone;
        out.size = 0;
        LUM_LOG_DEBUG("ffmpeg_codec_decode_whole H264 decode error");
        return kCodecBadBitstream;
    }
    struct Unref {
        AVFrame* f;
        ~Unref() { av_frame_unref(f); }
    } unref{picture_};
    if (!outputFlag_) {
        out.type = kFrameNone;
        out.size = 0;
        return kCodecOk;
    }
    if (picture_->format > expectedFormat_ || picture_->width != decodeWidth_ || picture_->height != decodeHeight_ ||
        firstCheck_) {
        const int checked = checkFormat(picture_);
        if (checked != kCodecOk) {
            out.type = kFrameNone;
            out.size = 0;
            return checked;
        }
    }
    if (picture_->key_frame) {
        sawKeyPicture_ = true;
        lastKeyMs_ = steadyMs();
        publish({DecoderEvent::Kind::KeyFrameFound, picture_->width, picture_->height});
    } else if (!sawKeyPicture_) {
        publish({DecoderEvent::Kind::KeyFrameMissing, picture_->width, picture_->height});
    }
    // What is copied: the whole picture, or its top-left 1920 x 1080 when wider.
    const int w = std::min(picture_->width, decodeWidth_);
    const int h = std::min(picture_->height, decodeHeight_);
    const size_t need = VideoFrame::byteSize(w, h);
    if (out.capacity < need || !out.buffer) {
        LUM_LOG_DEBUG("ffmpeg_codec_decode_whole too small, framebytes: %zu, buf_len: %zu", need, out.capacity);
        out.type = kFrameNone;
        out.size = need;
        return kCodecTooSmall;
    }
    uint8_t* dst = out.buffer;
    const int widths[3] = {w, w / 2, w / 2};
    const int heights[3] = {h, h / 2, h / 2};
    for (int plane = 0; plane < 3; ++plane) {
        const uint8_t* src = picture_->data[plane];
        for (int row = 0; row < heights[plane]; ++row) {
            std::memcpy(dst, src + size_t(row) * picture_->linesize[plane], size_t(widths[plane]));
            dst += widths[plane];
        }
    }
    out.type = kFrameVideo;
    out.width = w;
    out.height = h;
    out.size = need;
    out.timestamp = picture_->pts;
    return kCodecOk;
}

}  // namespace lumoro::video
