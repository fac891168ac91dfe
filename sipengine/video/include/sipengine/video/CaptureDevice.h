#pragma once
// One capture interface for V4L2 cameras and for virtual cameras playing
// an FFmpeg lavfi pattern, both read through libavdevice on a thread of
// their own ("vidcapture"). Pictures come out as I420 of the asked size;
// virtual cameras are paced to their own frame times unless told not to.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "sipengine/video/CameraCatalog.h"
#include "sipengine/video/VideoFrame.h"

namespace lumoro::video {

struct CaptureFormat {
    int width = 0;   // 0: the device's own size
    int height = 0;
    int fps = 15;
    bool paced = true;    // virtual cameras: deliver at their frame rate
    int maxFrames = 0;    // 0: until stopped
};

class CaptureDevice {
public:
    using FrameHandler = std::function<void(VideoFrame&& frame)>;
    CaptureDevice(CameraInfo camera, CaptureFormat format);
    ~CaptureDevice();
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    // Opens the device and starts its thread; false with a reason when it cannot.
    bool start(FrameHandler handler, std::string& error);
    void stop();
    bool running() const { return running_; }
    // True once the thread has ended (device closed, error, or frame limit).
    bool finished() const { return finished_; }
    const CameraInfo& camera() const { return camera_; }
    const CaptureFormat& format() const { return format_; }
    uint64_t framesDelivered() const { return delivered_; }

private:
    struct Source;
    void run();

    CameraInfo camera_;
    CaptureFormat format_;
    FrameHandler handler_;
    std::unique_ptr<Source> source_;
    std::atomic<bool> running_{false};
    std::atomic<bool> finished_{false};
    std::atomic<uint64_t> delivered_{0};
    std::thread thread_;
};

}  // namespace lumoro::video
