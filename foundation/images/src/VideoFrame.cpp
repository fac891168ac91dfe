// The first frame of a video file through FFmpeg's demuxers and decoders.

#include <memory>

#include "QtImageBridge.h"
#include "foundation/images/DocumentPreview.h"
#include "platform/core/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace lumoro {
namespace {

struct FormatCloser {
    // FFmpeg wants the address of a pointer and nulls it; here that is only this by-value copy,
    // which the unique_ptr has already given up.
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Converts at the frame's own size to tightly packed BGRA, four bytes a pixel, so a 1920-pixel row
// takes 7680 bytes. The caller has already checked that both dimensions are positive.
plat::ImagePtr toImage(const AVFrame& frame) {
    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width, frame.height,
                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return nullptr;
    qtbridge::Pixels pixels;
    pixels.width = frame.width;
    pixels.height = frame.height;
    pixels.rowBytes = std::size_t(frame.width) * 4;
    pixels.bytes.assign(pixels.rowBytes * std::size_t(frame.height), 0);
    // BGRA is a packed format, so only plane 0 is used. The buffer must have its final size before
    // its address is taken here.
    uint8_t* planes[4] = {pixels.bytes.data(), nullptr, nullptr, nullptr};
    int strides[4] = {int(pixels.rowBytes), 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return qtbridge::imageOf(pixels, 1.0);
}

}  // namespace

// Asks the decoder for a picture first and feeds it a packet only when it wants input, so the loop
// stops at the first decoded frame.
plat::ImagePtr firstVideoFrame(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return nullptr;
    // Ownership starts after a successful open, because a failed one has already freed the
    // context.
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
    const AVCodec* codec = nullptr;
    int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return nullptr;
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        LUM_LOG_ERROR("cannot open the video decoder for %s", path.filename().c_str());
        return nullptr;
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    bool draining = false;
    while (true) {
        int got = avcodec_receive_frame(decoder.get(), frame.get());
        if (got == 0) return frame->width > 0 && frame->height > 0 ? toImage(*frame) : nullptr;
        // EAGAIN means the decoder needs more input. Once draining, there is none left to give, so
        // the search ends without a frame.
        if (got != AVERROR(EAGAIN) || draining) return nullptr;
        if (av_read_frame(format.get(), packet.get()) < 0) {
            draining = true;
            // A null packet flushes the decoder, so a frame it held back in a very short file can
            // still come out.
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == stream) avcodec_send_packet(decoder.get(), packet.get());
        // Each packet read holds a reference, including those of other streams, and must be
        // released before the next read.
        av_packet_unref(packet.get());
    }
}

}  // namespace lumoro
