/*
 * Opens a video file with FFmpeg and returns its first decodable frame as an image, or null on
 * failure. Packets of the best video stream are fed to the decoder until it gives out a frame,
 * which rgbaOf() converts to BGRA. The unique_ptr deleters release the FFmpeg objects on each way
 * out.
 */
#include "media/viewer/PreviewFrames.h"

#include <memory>

#include "platform/core/Log.h"
#include "platform/ui/PixelImages.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace lumoro::PreviewFrames {

namespace {

constexpr int kMostPacketsRead = 600;  // a first frame comes long before this

// The FFmpeg free functions take the address of a pointer so they can null it; here they get the
// deleter's own copy.
struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

plat::ImagePtr rgbaOf(const AVFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return nullptr;
    SwsContext* scaler = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                        frame.width, frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr);
    if (!scaler) return nullptr;
    // The cast comes first so the product is computed in size_t, not int: 1920 x 1080 x 4 is
    // 8,294,400 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(frame.width) * frame.height * 4);
    uint8_t* planes[1] = {pixels.data()};
    int strides[1] = {frame.width * 4};
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    // Opaque video: BGRA with alpha 255 is already premultiplied.
    return plat::imageFromPremultipliedBgra(pixels.data(), frame.width, frame.height, frame.width * 4);
}

}  // namespace

plat::ImagePtr firstVideoFrame(const std::filesystem::path& path) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        LUM_LOG_WARN("video not readable for its preview");
        return nullptr;
    }
    // Ownership is taken only after success, since avformat_open_input frees the context itself
    // when it fails.
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return nullptr;
    std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    // Packets of other streams count towards the limit too, which bounds the work on a file
    // without usable video.
    for (int read = 0; read < kMostPacketsRead && av_read_frame(format.get(), packet.get()) >= 0; ++read) {
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(codec.get(), packet.get()) : 0;
        // The decoder keeps its own reference to the data, so the packet can be released at once,
        // also when it belongs to another stream.
        av_packet_unref(packet.get());
        if (!ours || sent < 0) continue;
        // One packet need not yield a frame: a decoder that reorders frames asks for more input
        // first, and the loop reads on.
        if (avcodec_receive_frame(codec.get(), frame.get()) == 0) return rgbaOf(*frame);
    }
    // The decoder may still hold a frame at the end of a short file.
    avcodec_send_packet(codec.get(), nullptr);
    if (avcodec_receive_frame(codec.get(), frame.get()) == 0) return rgbaOf(*frame);
    return nullptr;
}

}  // namespace lumoro::PreviewFrames
