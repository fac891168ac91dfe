#pragma once
// The render port of a stream: it opens the conference window's shared
// stream (the window device of the factory), runs its own clock at 45
// frames a second at least, and keeps the newest picture the display put
// in its frame buffer (black until the first arrives); each tick puts a new
// picture to the window. So the capture thread that composes never waits
// for the main thread that draws. Destroying the port stops its clock and
// lets go of its opening of the window (the last opener closes it).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "videoengine/I420Picture.h"
#include "videoengine/VideoPortClock.h"
#include "videoengine/VideoWindow.h"

namespace lumoro::videoengine {

class ConferenceStream;

class VideoRenderPort {
public:
    // pjmedia_vid_port_create for rendering at `fpsNum`/`fpsDen`; null with `status` set on failure.
    static std::shared_ptr<VideoRenderPort> create(VideoWindowFactory& factory, const VideoWindowParams& params,
                                                   int fpsNum, int fpsDen, int& status);
    ~VideoRenderPort();
    VideoRenderPort(const VideoRenderPort&) = delete;
    VideoRenderPort& operator=(const VideoRenderPort&) = delete;

    void start();
    void stop();
    // The display's canvas: copied into the frame buffer under its lock, shown on the next tick, which
    // takes that buffer to draw from and leaves it its other one for the next picture.
    void put(const I420Picture& canvas);
    const std::shared_ptr<VideoWindowStream>& device() const { return device_; }
    PortRate rate() const { return rate_; }
    uint64_t ticks() const { return clock_.ticks(); }
    uint64_t picturesPut() const { return put_; }

private:
    VideoRenderPort(VideoWindowFactory& factory, std::shared_ptr<VideoWindowStream> device, PortRate rate);
    void tick();

    VideoWindowFactory& factory_;
    std::shared_ptr<VideoWindowStream> device_;
    PortRate rate_;
    VideoPortClock clock_;
    std::atomic<bool> stopping_{false};
    std::mutex frameLock_;
    std::vector<uint8_t> frame_;
    size_t length_ = 0;
    bool fresh_ = false;
    std::vector<uint8_t> drawing_;  // the clock thread's alone between ticks
    std::atomic<uint64_t> put_{0};
};

// pjmedia_vid_stream_set_dec_vid_port: the stream's display goes to this port (null: nowhere).
int pjmedia_vid_stream_set_dec_vid_port(ConferenceStream* stream, std::shared_ptr<VideoRenderPort> port);

}  // namespace lumoro::videoengine
