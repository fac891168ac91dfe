#include "sipengine/video/H264Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/core/Log.h"

namespace lumoro::video {
namespace {

}  // namespace

void quietCodecLog()
{
    // libavcodec and libx264 report progress on standard error; only errors stay.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

namespace {

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

H264Encoder::H264Encoder() = default;
H264Encoder::~H264Encoder() { close(); }

std::string H264Encoder::x264Params(const H264EncoderSettings& settings)
{
    return "keyint=" + std::to_string(settings.keyInterval) +
           ":bframes=0:rc-lookahead=0:sync-lookahead=0:slices=1:threads=1:sliced-threads=0:repeat-headers=1:force-cfr=1:mbtree=0";
}

bool H264Encoder::open(const H264EncoderSettings& settings, std::string& error)
{
    quietCodecLog();
    close();
    settings_ = settings;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        error = "libx264 encoder not available";
        return false;
    }
    context_ = avcodec_alloc_context3(codec);
    context_->width = settings.width;
    context_->height = settings.height;
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    context_->time_base = {1, 1000};
    context_->framerate = {std::max(settings.frameRate, 1), 1};
    context_->bit_rate = settings.bitRate;
    context_->gop_size = settings.keyInterval;
    context_->max_b_frames = 0;
    context_->profile = FF_PROFILE_H264_HIGH;
    context_->level = 52;
    context_->thread_count = 1;
    av_opt_set(context_->priv_data, "preset", settings.preset.c_str(), 0);
    av_opt_set(context_->priv_data, "profile", "high", 0);
    av_opt_set(context_->priv_data, "forced-idr", "1", 0);
    av_opt_set(context_->priv_data, "x264-params", x264Params(settings).c_str(), 0);
    const int status = avcodec_open2(context_, codec, nullptr);
    if (status < 0) {
        error = "cannot open libx264: " + avError(status);
        avcodec_free_context(&context_);
        return false;
    }
    frame_ = av_frame_alloc();
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = settings.width;
    frame_->height = settings.height;
    packet_ = av_packet_alloc();
    lastPts_ = -1;
    return true;
}

void H264Encoder::close()
{
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

void H264Encoder::setBitRate(int64_t bitRate)
{
    if (context_ && bitRate > 0) context_->bit_rate = bitRate;
}

int64_t H264Encoder::bitRate() const { return context_ ? context_->bit_rate : 0; }

void H264Encoder::drain(std::vector<EncodedPicture>& out)
{
    while (avcodec_receive_packet(context_, packet_) == 0) {
        EncodedPicture picture;
        picture.annexB.assign(packet_->data, packet_->data + packet_->size);
        picture.key = packet_->flags & AV_PKT_FLAG_KEY;
        picture.pts = packet_->pts;
        out.push_back(std::move(picture));
        av_packet_unref(packet_);
    }
}

bool H264Encoder::encode(const uint8_t* i420, int64_t ptsMs, bool forceKey, std::vector<EncodedPicture>& out)
{
    if (!context_ || !i420) return false;
    // The encoder refuses stamps that do not grow.
    if (ptsMs <= lastPts_) ptsMs = lastPts_ + 1;
    lastPts_ = ptsMs;
    const int w = settings_.width, h = settings_.height;
    // The caller's planes are used in place: the encoder copies what it keeps.
    frame_->data[0] = const_cast<uint8_t*>(i420);
    frame_->data[1] = frame_->data[0] + size_t(w) * h;
    frame_->data[2] = frame_->data[1] + size_t(w / 2) * (h / 2);
    frame_->linesize[0] = w;
    frame_->linesize[1] = frame_->linesize[2] = w / 2;
    frame_->pts = ptsMs;
    frame_->pict_type = forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame_->key_frame = forceKey ? 1 : 0;
    const int status = avcodec_send_frame(context_, frame_);
    if (status < 0) {
        LUM_LOG_WARN("H.264 encode failed: %s", avError(status).c_str());
        return false;
    }
    drain(out);
    return true;
}

void H264Encoder::flush(std::vector<EncodedPicture>& out)
{
    if (!context_) return;
    if (avcodec_send_frame(context_, nullptr) == 0) drain(out);
}

}  // namespace lumoro::video
