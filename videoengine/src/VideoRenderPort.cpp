/*
 * Shows composed pictures in a window at a steady rate. put copies the newest canvas into one
 * buffer, and the clock's tick swaps it with the other and draws that, so a slow drawing never
 * holds up put. Pictures that arrive between two ticks replace each other.
 */
#include "videoengine/VideoRenderPort.h"

#include <cstring>

#include "videoengine/ConferenceStream.h"
#include "videoengine/Status.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {

std::shared_ptr<VideoRenderPort> VideoRenderPort::create(VideoWindowFactory& factory, const VideoWindowParams& params,
                                                         int fpsNum, int fpsDen, int& status)
{
    const PortRate rate = portClockRate(kRenderDirection, fpsNum, fpsDen);
    vtrace(3, "Opening device %s for %s: format=%s, size=%dx%d @%d:%d fps",
           VideoWindowFactory::deviceName(params.device).c_str(), "rendering",
           params.format == WindowPixelFormat::RGBA ? "RGBA" : "I420", params.width, params.height, rate.num, rate.den);
    std::shared_ptr<VideoWindowStream> device;
    status = factory.open(params, device);
    if (status != 0) return nullptr;
    std::shared_ptr<VideoRenderPort> port(new VideoRenderPort(factory, std::move(device), rate));
    return port;
}

VideoRenderPort::VideoRenderPort(VideoWindowFactory& factory, std::shared_ptr<VideoWindowStream> device, PortRate rate)
    : factory_(factory), device_(std::move(device)), rate_(rate)
{
    const size_t frameBytes = I420Picture::bytes(1920, 1080);
    frame_ = blackFrameBuffer(1920, 1080, frameBytes);
    // Both buffers have the same size, so the size check in put holds whichever one is in front.
    drawing_.assign(frame_.size(), 0);
    length_ = frameBytes;
}

VideoRenderPort::~VideoRenderPort()
{
    vtrace(3, "Closing %s..", "SDL renderer");
    // The clock thread uses the device, so it must have ended before the window is released.
    stop();
    factory_.release(device_);
    vtrace(3, "end pjmedia_vid_port_destroy");
}

void VideoRenderPort::start()
{
    stopping_ = false;
    device_->start();
    clock_.start(rate_, [this] { tick(); });
}

void VideoRenderPort::stop()
{
    // Set before joining the clock; otherwise a stop on the main thread would wait for a tick that
    // is itself waiting for the main thread.
    stopping_ = true;  // a tick waiting for the main thread gives up
    clock_.stop();
    device_->stop();
}

void VideoRenderPort::put(const I420Picture& canvas)
{
    const size_t bytes = I420Picture::bytes(canvas.width, canvas.height);
    if (!canvas.data || bytes > frame_.size()) return;
    std::lock_guard guard(frameLock_);
    std::memcpy(frame_.data(), canvas.data, bytes);
    length_ = bytes;
    fresh_ = true;
}

void VideoRenderPort::tick()
{
    size_t length = 0;
    {
        // The newest picture's buffer becomes the one drawn; the next picture is put into the other.
        std::lock_guard guard(frameLock_);
        // With no new picture the window keeps its last one.
        if (!fresh_) return;
        fresh_ = false;
        length = length_;
        frame_.swap(drawing_);
    }
    // Drawn outside frameLock_; only the tick touches drawing_ while the clock runs.
    device_->putFrame(drawing_.data(), length, &stopping_);
    ++put_;
}

int pjmedia_vid_stream_set_dec_vid_port(ConferenceStream* stream, std::shared_ptr<VideoRenderPort> port)
{
    if (!stream) return kInvalidArgument;
    stream->setDecodingPort(std::move(port));
    return kSuccess;
}

}  // namespace lumoro::videoengine
