#pragma once
// The capture side of the video window table: one window per capture
// device, made of the installed video ports (VideoPorts): the camera's
// capture port, connected to a tee, and a passive render port added to the
// tee (the hidden preview's renderer, which opens no window). A call's
// sending line and the camera preview ask for the device's window and get
// the same one back, so the camera is opened once and fanned out; each adds
// its destination to the tee. The window's uses are counted: the last
// release stops, disconnects and destroys its ports, and the camera closes.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sipengine/video/CaptureDevice.h"
#include "sipengine/video/VideoPorts.h"
#include "sipengine/video/VideoTee.h"

namespace lumoro::video {

class CaptureWindow {
public:
    CaptureWindow(VideoPorts& ports, int cameraId, VideoPortHandle* capture, VideoPortHandle* render,
                  std::shared_ptr<VideoTee> tee);
    ~CaptureWindow();
    CaptureWindow(const CaptureWindow&) = delete;
    CaptureWindow& operator=(const CaptureWindow&) = delete;

    int cameraId() const { return cameraId_; }
    VideoTee& tee() { return *tee_; }
    VideoPortHandle* capturePort() const { return capture_; }
    VideoPortHandle* renderPort() const { return render_; }
    PassiveVideoPort* passivePort() const;

private:
    VideoPorts& ports_;
    int cameraId_;
    VideoPortHandle* capture_;
    VideoPortHandle* render_;
    std::shared_ptr<VideoTee> tee_;
    int rendererToken_ = 0;
};

class CaptureWindows {
public:
    static CaptureWindows& shared();
    // The device's window (-1: the default camera), made on first use; null with a reason when the
    // ports are not installed or the camera cannot be opened.
    std::shared_ptr<CaptureWindow> acquire(int cameraId, const CaptureFormat& format, int subType, std::string& error);
    // One use less; the last one tears the window down.
    void release(const std::shared_ptr<CaptureWindow>& window);
    // The device's window while it is in use, else null.
    std::shared_ptr<CaptureWindow> find(int cameraId) const;

private:
    struct Entry {
        std::shared_ptr<CaptureWindow> window;
        int uses = 0;
    };
    mutable std::mutex lock_;
    std::map<int, Entry> windows_;
};

}  // namespace lumoro::video
