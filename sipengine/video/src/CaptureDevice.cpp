/*
 * Reads a camera through libav, decodes and scales its pictures to I420 and hands them to a
 * handler on a thread of its own. Opening happens in the caller's `start`, so its errors come back
 * there; after that the thread works on the libav contexts until `stop` has joined it and frees
 * them. Virtual cameras are lavfi sources, which can be paced by their timestamps and ended after
 * a set number of pictures.
 */
#include "sipengine/video/CaptureDevice.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/ThreadName.h"
#include "sipengine/video/H264Encoder.h"

namespace lumoro::video {
namespace {

void registerDevices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        quietCodecLog();
        avdevice_register_all();
    });
}

}  // namespace

// Owns the libav contexts of one opened camera. The free functions accept null, so the destructor
// also clears up after an `open` that failed halfway.
struct CaptureDevice::Source {
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};

    ~Source()
    {
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }

    bool open(const CameraInfo& camera, const CaptureFormat& format, std::string& error)
    {
        registerDevices();
        const AVInputFormat* kind = av_find_input_format(camera.isVirtual ? "lavfi" : "video4linux2");
        if (!kind) {
            error = camera.isVirtual ? "lavfi input not available" : "V4L2 input not available";
            return false;
        }
        AVDictionary* options = nullptr;
        if (!camera.isVirtual) {
            av_dict_set(&options, "framerate", std::to_string(format.fps).c_str(), 0);
            if (format.width > 0 && format.height > 0)
                av_dict_set(&options, "video_size",
                            (std::to_string(format.width) + "x" + std::to_string(format.height)).c_str(), 0);
        }
        const int status = avformat_open_input(&input, camera.source.c_str(), kind, &options);
        // Opening leaves the options it did not take in the dictionary, which is still ours to
        // free whether it succeeded or not.
        av_dict_free(&options);
        if (status < 0) {
            error = "cannot open camera \"" + camera.name + "\" (" + camera.source + ")";
            return false;
        }
        if (avformat_find_stream_info(input, nullptr) < 0) {
            error = "camera \"" + camera.name + "\" gives no stream";
            return false;
        }
        stream = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) {
            error = "camera \"" + camera.name + "\" has no video";
            return false;
        }
        const AVCodecParameters* params = input->streams[stream]->codecpar;
        timeBase = input->streams[stream]->time_base;
        const AVCodec* codec = avcodec_find_decoder(params->codec_id);
        if (!codec) {
            error = "no decoder for camera \"" + camera.name + "\"";
            return false;
        }
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, params);
        // Frame threading would hold back about one picture for each extra thread; a single thread
        // keeps the delay low.
        decoder->thread_count = 1;
        if (avcodec_open2(decoder, codec, nullptr) < 0) {
            error = "cannot decode camera \"" + camera.name + "\"";
            return false;
        }
        packet = av_packet_alloc();
        picture = av_frame_alloc();
        return true;
    }

    // Scales the decoded picture to the wanted size; a width or height of 0 keeps the picture's
    // own.
    bool convert(const CaptureFormat& format, VideoFrame& out)
    {
        const int w = format.width > 0 ? format.width : picture->width;
        const int h = format.height > 0 ? format.height : picture->height;
        // Gives the same scaler back while sizes and pixel format stay the same, else frees it and
        // makes another, so the result must replace the old pointer.
        scaler = sws_getCachedContext(scaler, picture->width, picture->height, AVPixelFormat(picture->format), w, h,
                                      AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return false;
        out = VideoFrame::make(w, h);
        uint8_t* planes[4] = {out.y(), out.u(), out.v(), nullptr};
        int strides[4] = {w, w / 2, w / 2, 0};
        sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes, strides);
        return true;
    }
};

CaptureDevice::CaptureDevice(CameraInfo camera, CaptureFormat format) : camera_(std::move(camera)), format_(format) {}

CaptureDevice::~CaptureDevice() { stop(); }

bool CaptureDevice::start(FrameHandler handler, std::string& error)
{
    // Stays set when the thread ends by itself (camera gone, picture limit reached), so starting
    // again takes a `stop` first.
    if (running_) return true;
    auto source = std::make_unique<Source>();
    if (!source->open(camera_, format_, error)) return false;
    LUM_LOG_INFO("camera \"%s\" opened for capture at %dx%d", camera_.name.c_str(), format_.width, format_.height);
    source_ = std::move(source);
    handler_ = std::move(handler);
    finished_ = false;
    // Set before the thread exists, as `run` leaves its loop at once when it finds this false.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void CaptureDevice::stop()
{
    // The order matters: the flag ends the loop, the join waits for a read or a handler call in
    // progress, and then the contexts can go. The handler must not call this, since the thread
    // cannot join itself.
    running_ = false;
    if (thread_.joinable()) thread_.join();
    source_.reset();
}

void CaptureDevice::run()
{
    plat::setCurrentThreadName("vidcapture");
    Source& s = *source_;
    const auto started = std::chrono::steady_clock::now();
    int64_t firstPts = AV_NOPTS_VALUE;
    while (running_) {
        const int got = av_read_frame(s.input, s.packet);
        if (got < 0) {
            // EAGAIN means no picture yet; any other error, the end of the input included, ends
            // the capture.
            if (got != AVERROR(EAGAIN)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (s.packet->stream_index != s.stream || avcodec_send_packet(s.decoder, s.packet) < 0) {
            av_packet_unref(s.packet);
            continue;
        }
        av_packet_unref(s.packet);
        // One packet can give no picture or several, so the decoder is emptied before the next
        // read.
        while (running_ && avcodec_receive_frame(s.decoder, s.picture) == 0) {
            const int64_t pts = s.picture->best_effort_timestamp;
            if (camera_.isVirtual && format_.paced && pts != AV_NOPTS_VALUE) {
                if (firstPts == AV_NOPTS_VALUE) firstPts = pts;
                // lavfi makes pictures as fast as they are read, so each waits for its time
                // counted from the first one. With a time base of 1/25, a picture 10 ticks after
                // the first is due 400 ms after the start; one already late goes out at once.
                const auto due = started + std::chrono::microseconds(av_rescale_q(pts - firstPts, s.timeBase, {1, 1000000}));
                // Sleeps at most 20 ms at a time, so that `stop` does not wait for a distant due
                // time.
                while (running_ && std::chrono::steady_clock::now() < due)
                    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                        due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
            }
            VideoFrame frame;
            const bool converted = s.convert(format_, frame);
            // `frame` holds its own scaled copy, so the decoder's buffers go back here, before the
            // branch that skips the picture.
            av_frame_unref(s.picture);
            if (!converted || !running_) continue;
            frame.timestampMs = steadyMs();
            handler_(std::move(frame));
            // With a limit of 3 the third picture is still delivered, then the thread ends without
            // the warning below. Without a limit this condition stops at its first half and the
            // count is made further down.
            if (format_.maxFrames > 0 && int(++delivered_) >= format_.maxFrames) {
                finished_ = true;
                return;
            }
            if (format_.maxFrames <= 0) ++delivered_;
        }
    }
    if (running_) LUM_LOG_WARN("camera \"%s\" ended", camera_.name.c_str());
    finished_ = true;
}

}  // namespace lumoro::video
