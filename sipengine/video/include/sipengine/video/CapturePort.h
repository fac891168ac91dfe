#pragma once
// The capture side of a camera: the device, the latest picture it gave and
// the port's own thread ("vidcapport") that hands each new picture to every
// destination (streams sending it, the preview window), at most 37 of them.
// One port per camera is shared by all calls (CapturePort::forCamera).

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "sipengine/video/CaptureDevice.h"
#include "sipengine/video/VideoTee.h"

namespace lumoro::video {

inline constexpr size_t kMaxCaptureDestinations = kMaxTeeDestinations;

class CapturePort {
public:
    using Destination = std::function<void(const VideoFrame& frame)>;

    CapturePort(CameraInfo camera, CaptureFormat format);
    ~CapturePort();
    CapturePort(const CapturePort&) = delete;
    CapturePort& operator=(const CapturePort&) = delete;

    // The shared port of a camera (made and started on first use), null
    // with a reason when the camera cannot be opened.
    static std::shared_ptr<CapturePort> forCamera(int cameraId, const CaptureFormat& format, std::string& error);

    bool start(std::string& error);
    void stop();
    // Adds a destination; 0 when the port has no room (37 taken).
    int addDestination(Destination destination);
    void removeDestination(int token);
    size_t destinationCount() const;
    const CameraInfo& camera() const { return device_.camera(); }
    uint64_t framesDelivered() const { return device_.framesDelivered(); }
    std::optional<VideoFrame> latest() const;

private:
    void onFrame(VideoFrame&& frame);
    void run();

    CaptureDevice device_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<VideoFrame> latest_;
    bool fresh_ = false;
    bool running_ = false;
    VideoTee destinations_;
    std::thread thread_;
};

}  // namespace lumoro::video
